// Declares tessivane::test, which every test of this folder opens.
#include <await_task.h>

#include <QJsonDocument>
#include <QTest>

#include <exception/api_response_exception.h>
#include <exception/app_exception.h>
#include <model/remote/business_response.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Expected result of one envelope row: data present, no data, a ParseException, or an
// ApiResponseException carrying the service's code and message.
enum class Outcome {
    Data,
    NoData,
    TypeError,
    ServiceError
};

// Arrays stay arrays and everything else goes through QJsonDocument::object(), so the "not an
// object" row reaches the parser as a real array and is rejected there.
QJsonValue parse(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Element converter shared by the object and list converter tests; a missing or non-text "name"
// raises the parse error that the "list element missing a member" row expects.
QString nameOf(const QJsonObject &object)
{
    return JsonRead::requiredText(object, QStringLiteral("name"));
}

} // namespace

// Registers Outcome so QTest::addColumn and QFETCH can carry it as a row value.
Q_DECLARE_METATYPE(Outcome)

class BusinessResponseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The code and message columns are only checked for Data, NoData and ServiceError rows;
    // TypeError rows fill them with 0 and "" as placeholders that envelope() never reads.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("200 with data")
            << QByteArray(R"({"code":200,"message":"ok","data":{"name":"A"}})") << Outcome::Data
            << 200 << "ok";
        QTest::newRow("200 without data")
            << QByteArray(R"({"code":200,"message":"ok"})") << Outcome::NoData << 200 << "ok";
        QTest::newRow("200 with null data")
            << QByteArray(R"({"code":200,"message":"","data":null})") << Outcome::NoData << 200
            << "";
        // The code has to be a JSON number with no fraction; the text "200" is refused rather than
        // converted.
        QTest::newRow("code as text")
            << QByteArray(R"({"code":"200","message":"ok"})") << Outcome::TypeError << 0 << "";
        QTest::newRow("fractional code")
            << QByteArray(R"({"code":200.5,"message":"ok"})") << Outcome::TypeError << 0 << "";
        QTest::newRow("no message")
            << QByteArray(R"({"code":200,"data":{"name":"A"}})") << Outcome::TypeError << 0 << "";
        QTest::newRow("message not a text")
            << QByteArray(R"({"code":200,"message":5})") << Outcome::TypeError << 0 << "";
        // Codes that an int would wrap around to 200: 2^32 + 200 and 200 - 2^32.
        QTest::newRow("code past the integer range")
            << QByteArray(R"({"code":4294967496,"message":"ok","data":{"name":"A"}})")
            << Outcome::TypeError << 0 << "";
        QTest::newRow("code below the integer range")
            << QByteArray(R"({"code":-4294967096,"message":"ok","data":{"name":"A"}})")
            << Outcome::TypeError << 0 << "";
        // 2147483647 still parses to an int, which shows that the range check is exact at the
        // upper edge.
        QTest::newRow("largest integer code")
            << QByteArray(R"({"code":2147483647,"message":"no"})") << Outcome::ServiceError
            << 2147483647 << "no";
        // When count is present it must be a number, so "3" as text fails even with a 200 code.
        QTest::newRow("count as text") << QByteArray(R"({"code":200,"message":"ok","count":"3"})")
                                       << Outcome::TypeError << 0 << "";
        QTest::newRow("not an object")
            << QByteArray(R"([200,"ok"])") << Outcome::TypeError << 0 << "";
        // The data of a failure is not read: a malformed one does not hide the service's code.
        QTest::newRow("405 with data the converter refuses")
            << QByteArray(R"({"code":405,"message":"exists","data":{"id":1}})")
            << Outcome::ServiceError << 405 << "exists";
        // Any code other than 200 is expected to raise, even when the message is empty.
        QTest::newRow("500 with an empty message")
            << QByteArray(R"({"code":500,"message":""})") << Outcome::ServiceError << 500 << "";
        QTest::newRow("501 sign-in expired") << QByteArray(R"({"code":501,"message":"expired"})")
                                             << Outcome::ServiceError << 501 << "expired";
    }

    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The object converter applies nameOf to the data object, so {"name":"A"} yields "A".
        const auto convert = ReplyConverter::object(nameOf);
        try {
            const auto response = BusinessResponse<QString>::fromJson(parse(body), convert);
            // Both fromJson and dispatchData sit inside the try, so a row passes whichever of them
            // raises the expected exception.
            const std::optional<QString> data = response.dispatchData();
            QCOMPARE(outcome, data ? Outcome::Data : Outcome::NoData);
            QCOMPARE(response.code, code);
            QCOMPARE(response.message, message);
            if (data) {
                QCOMPARE(*data, QStringLiteral("A"));
            }
        } catch (const ApiResponseException &e) {
            QCOMPARE(outcome, Outcome::ServiceError);
            QCOMPARE(e.statusCode(), code);
            QCOMPARE(e.message(), message);
            // what() combines both fields, so the 405 row must print
            // "ApiResponseException{message: exists, statusCode: 405}".
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("ApiResponseException{message: %1, statusCode: %2}")
                         .arg(message)
                         .arg(code));
        } catch (const ParseException &) {
            QCOMPARE(outcome, Outcome::TypeError);
        }
    }

    // An absent count is expected to come out as nullopt, and a present one as a qint64.
    void countIsOptional()
    {
        const auto noCount
            = BusinessResponse<QJsonValue>::fromJson(parse(R"({"code":200,"message":"ok"})"),
                                                     ReplyConverter::untyped);
        QCOMPARE(noCount.count, std::nullopt);
        const auto withCount = BusinessResponse<QJsonValue>::fromJson(
            parse(R"({"code":200,"message":"ok","count":31})"), ReplyConverter::untyped);
        QCOMPARE(withCount.count, std::optional<qint64>(31));
    }

    void converters_data()
    {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("typeError");

        // Each row names a converter, gives the raw data member and lists the expected strings; a
        // single-value converter's result is wrapped into a one-element list.
        QTest::newRow("list of objects") << "list" << QByteArray(R"([{"name":"a"},{"name":"b"}])")
                                         << QStringList{"a", "b"} << false;
        // A list converter given a non-array value is expected to return an empty list instead of
        // failing.
        QTest::newRow("list given an object")
            << "list" << QByteArray(R"({"name":"a"})") << QStringList{} << false;
        QTest::newRow("list given a text")
            << "list" << QByteArray(R"("a")") << QStringList{} << false;
        // One non-object element makes the whole list fail, not just that element.
        QTest::newRow("list holding a number")
            << "list" << QByteArray(R"([{"name":"a"},3])") << QStringList{} << true;
        QTest::newRow("list element missing a member")
            << "list" << QByteArray(R"([{"id":1}])") << QStringList{} << true;
        // The object converter does not accept an array, even one holding a valid object.
        QTest::newRow("object given a list")
            << "object" << QByteArray(R"([{"name":"a"}])") << QStringList{} << true;
        QTest::newRow("text") << "text" << QByteArray(R"("done")") << QStringList{"done"} << false;
        QTest::newRow("text given a number") << "text" << QByteArray("7") << QStringList{} << true;
    }

    void converters()
    {
        QFETCH(QString, converter);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, result);
        QFETCH(bool, typeError);
        // Wraps the data in a 200 envelope so that only the converter decides the outcome; each
        // row supplies data, so dereferencing dispatchData() relies on it being present.
        const QByteArray body = R"({"code":200,"message":"ok","data":)" + data + "}";
        try {
            QStringList got;
            if (converter == "list") {
                got = *BusinessResponse<QList<QString>>::fromJson(parse(body),
                                                                  ReplyConverter::list(nameOf))
                           .dispatchData();
            } else if (converter == "object") {
                got = {*BusinessResponse<QString>::fromJson(parse(body),
                                                            ReplyConverter::object(nameOf))
                            .dispatchData()};
            } else {
                got = {*BusinessResponse<QString>::fromJson(parse(body), ReplyConverter::text)
                            .dispatchData()};
            }
            // Reached only when no ParseException was thrown, so a row that expects a type error
            // fails here.
            QVERIFY(!typeError);
            QCOMPARE(got, result);
        } catch (const ParseException &) {
            QVERIFY(typeError);
        }
    }

    void requiredDataIsMissing()
    {
        // requireData throws MissingValueException for an empty optional and otherwise returns the
        // value it holds.
        QVERIFY_THROWS_EXCEPTION(MissingValueException, requireData(std::optional<QString>()));
        QCOMPARE(requireData(std::optional<QString>("x")), QStringLiteral("x"));
    }
};

// Runs the tests without a GUI application object, since the code under test only parses JSON.
QTEST_GUILESS_MAIN(BusinessResponseTest)
#include "tst_business_response.moc"
