/*
 * Checks the two request-signing schemes against outside digest tools and against the fake
 * service. For the business scheme, the signature must equal the SHA-1 hex of the MD5 hex of id,
 * time stamp and key, both computed here by md5sum, sha1sum and openssl through QProcess. For the
 * account scheme, it must equal the SHA-1 of a sorted key=value text that includes the app key,
 * while the sent body leaves that key out. The tests also pin which keys each map holds and in
 * what order. The wire tests post through a FakeBackend and read back the recorded body order and
 * the service's verdict on the signature.
 */
#include "await_task.h"
#include "fake_backend.h"

#include <QProcess>
#include <QTest>

#include <model/remote/business_request_map.h>
#include <model/remote/varrow_request_map.h>

using namespace tessivane;
using namespace tessivane::test;

// Registered so that QTest data columns can hold a RequestMap.
Q_DECLARE_METATYPE(tessivane::RequestMap)

namespace {

// Fixed credentials keep every row's expected digest reproducible; the wire tests instead call the
// create overloads that take no credentials or time.
const QString appId = QStringLiteral("ab12cd34-ef56-7890-ab12-cd34ef567890");
const QString secret = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const QString accountAppId = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString accountKey = QStringLiteral("9b2c7d4e-1a3f-4e5b-8c6d-7e8f9a0b1c2d");

// Hex digest of `input` from a command-line tool (md5sum, sha1sum, openssl dgst ...), which
// prints the digest as the first or the last word of its line.
QString toolDigest(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    // The digest is computed from stdin: the input is written, then closeWriteChannel sends end of
    // file, without which the tool would wait until the 30 s limit and report failure.
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        // A failure yields a marker that is neither 32 nor 40 characters, so the caller's
        // comparison fails with the tool's name in the message instead of passing on two empty
        // strings.
        return QStringLiteral("<%1 failed>").arg(program);
    }
    // Splitting on single spaces with SkipEmptyParts copes with md5sum's double space; trimmed
    // drops the trailing newline from whichever word ends the line.
    const QStringList words = QString::fromLatin1(process.readAllStandardOutput())
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString w = word.trimmed();
        // 32 hex characters is an MD5 digest and 40 a SHA-1 digest; the first word of either
        // length wins, so the digest may come first or last on the line.
        if (w.size() == 32 || w.size() == 40) {
            return w;
        }
    }
    return QStringLiteral("<no digest>");
}

// With no arguments, md5sum and sha1sum read stdin and print the digest first.
QString md5(const QByteArray &input)
{
    return toolDigest(QStringLiteral("md5sum"), {}, input);
}

QString sha1(const QByteArray &input)
{
    return toolDigest(QStringLiteral("sha1sum"), {}, input);
}

} // namespace

class RequestSigningTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Edge rows: second 0 gives the time stamp text "0"; empty credentials leave only the time
    // stamp digits to hash; the non-ASCII secret checks that the text is hashed as UTF-8.
    void businessSignatureAgreesWithDigestTools_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("typical") << appId << secret << qint64(1717171717);
        QTest::newRow("epoch second 0") << appId << secret << qint64(0);
        QTest::newRow("empty credentials") << QString() << QString() << qint64(1700000000);
        QTest::newRow("non-ASCII secret") << appId << QStringLiteral("密钥-ü") << qint64(42);
    }

    void businessSignatureAgreesWithDigestTools()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(qint64, seconds);
        // The overload with an explicit second makes the time stamp, and with it the signature,
        // fixed for each row.
        const RequestMap signedMap = BusinessRequestMap::create({}, id, key, seconds);
        const QString timeStamp = QString::number(seconds);
        QCOMPARE(signedMap.value("time_stamp").toString(), timeStamp);
        // First stage, e.g. for the empty-credentials row the MD5 of just "1700000000".
        const QString md5Hex = md5((id + timeStamp + key).toUtf8());
        // The MD5 step once more through openssl, so that no one tool decides the vector.
        QCOMPARE(toolDigest(QStringLiteral("openssl"),
                            {QStringLiteral("dgst"), QStringLiteral("-md5")},
                            (id + timeStamp + key).toUtf8()),
                 md5Hex);
        // The second stage hashes the 32-character hex text of the MD5, not its 16 raw bytes.
        QCOMPARE(signedMap.value("signature").toString(), sha1(md5Hex.toLatin1()));
    }

    // Each row lists the keys in the order the signed map holds them: caller fields mixed in
    // sorted order with appid, is_overseas and time_stamp, then signature last.
    void businessBodyKeysAndValues_data()
    {
        QTest::addColumn<RequestMap>("fields");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("sentAppId");

        QTest::newRow("no fields")
            << RequestMap{} << QStringList{"appid", "is_overseas", "time_stamp", "signature"}
            << appId;
        QTest::newRow("name and user id")
            << RequestMap{{"user_id", "7"}, {"name", "Box"}}
            << QStringList{"appid", "is_overseas", "name", "time_stamp", "user_id", "signature"}
            << appId;
        // Upper case sorts before "_", "_" before lower case; a prefix before the longer key.
        QTest::newRow("code-unit order")
            << RequestMap{{"b", 1}, {"_b", 1}, {"B", 1}, {"ab", 1}, {"a", 1}}
            << QStringList{"B",
                           "_b",
                           "a",
                           "ab",
                           "appid",
                           "b",
                           "is_overseas",
                           "time_stamp",
                           "signature"}
            << appId;
        // A caller's appid replaces the configured value in the body but adds no second key.
        QTest::newRow("caller replaces appid")
            << RequestMap{{"appid", "mine"}}
            << QStringList{"appid", "is_overseas", "time_stamp", "signature"}
            << QStringLiteral("mine");
    }

    void businessBodyKeysAndValues()
    {
        QFETCH(RequestMap, fields);
        QFETCH(QStringList, keys);
        QFETCH(QString, sentAppId);
        // Kept to show afterwards that create leaves the caller's map as it was.
        const RequestMap before = fields;
        const RequestMap signedMap = BusinessRequestMap::create(fields, appId, secret, 1700000001);
        QCOMPARE(signedMap.keys(), keys);
        QCOMPARE(fields, before); // the caller's map is not changed
        // is_overseas is always added as the text "1", not a number.
        QCOMPARE(signedMap.value("is_overseas"), QJsonValue("1"));
        QCOMPARE(signedMap.value("appid").toString(), sentAppId);
        // Whatever the caller sent as appid, the signature is over the configured one.
        QCOMPARE(signedMap.value("signature").toString(),
                 BusinessRequestMap::signature(appId, "1700000001", secret));
    }

    // The business signature depends only on id, time stamp and key: different fields at the same
    // second sign alike, and one second later they do not. forgedSignatureIsRefusedByTheService
    // relies on this.
    void businessSignatureCoversOnlyTheSecond()
    {
        const RequestMap a = BusinessRequestMap::create({{"name", "A"}}, appId, secret, 100);
        const RequestMap b = BusinessRequestMap::create({{"user_id", "9"}}, appId, secret, 100);
        const RequestMap c = BusinessRequestMap::create({{"name", "A"}}, appId, secret, 101);
        QCOMPARE(a.value("signature"), b.value("signature"));
        QVERIFY(a.value("signature") != c.value("signature"));
    }

    // The account signed text is every pair, appId and appKey included, joined by & in key order;
    // fun, is_overseas, requestType (default User) and timestamp are added. Numbers appear as
    // digits, JSON null as null, and values go in without escaping.
    void accountSignedTextAndBody_data()
    {
        QTest::addColumn<QString>("fun");
        QTest::addColumn<RequestMap>("fields");
        QTest::addColumn<QString>("signedText");
        QTest::addColumn<QStringList>("bodyKeys");

        const QString base = QStringLiteral("appId=%1&appKey=%2").arg(accountAppId, accountKey);
        QTest::newRow("industry list, no fields")
            << "getTrade" << RequestMap{}
            << base + "&fun=getTrade&is_overseas=1&requestType=User&timestamp=1700000000"
            << QStringList{"appId", "fun", "is_overseas", "requestType", "timestamp", "signature"};
        QTest::newRow("numbers and an absent value")
            << "newSmsValidate"
            << RequestMap{{"smsType", 3}, {"session_id", QJsonValue::Null}, {"phone", "13800000000"}}
            << base
                   + "&fun=newSmsValidate&is_overseas=1&phone=13800000000&requestType=User"
                     "&session_id=null&smsType=3&timestamp=1700000000"
            << QStringList{"appId",
                           "fun",
                           "is_overseas",
                           "phone",
                           "requestType",
                           "session_id",
                           "smsType",
                           "timestamp",
                           "signature"};
        // The value's & and = appear unchanged in the signed text.
        QTest::newRow("& and = go in unescaped")
            << "newLogin" << RequestMap{{"password", "a&b=c"}}
            << base
                   + "&fun=newLogin&is_overseas=1&password=a&b=c&requestType=User"
                     "&timestamp=1700000000"
            << QStringList{"appId",
                           "fun",
                           "is_overseas",
                           "password",
                           "requestType",
                           "timestamp",
                           "signature"};
        // A caller's requestType replaces the default User in both the signed text and the body.
        QTest::newRow("caller's request type kept")
            << "newFeedback" << RequestMap{{"requestType", "Operation"}}
            << base + "&fun=newFeedback&is_overseas=1&requestType=Operation&timestamp=1700000000"
            << QStringList{"appId", "fun", "is_overseas", "requestType", "timestamp", "signature"};
    }

    void accountSignedTextAndBody()
    {
        QFETCH(QString, fun);
        QFETCH(RequestMap, fields);
        QFETCH(QString, signedText);
        QFETCH(QStringList, bodyKeys);
        // The explicit time makes timestamp=1700000000 in the signed text.
        const RequestMap signedMap
            = VarrowRequestMap::create(fun, fields, accountAppId, accountKey, 1700000000);
        QCOMPARE(signedMap.keys(), bodyKeys);
        // The app key is signed over but never sent.
        QVERIFY(!signedMap.contains("appKey"));
        // One SHA-1 stage over the UTF-8 text, unlike the two stages of the business scheme.
        QCOMPARE(signedMap.value("signature").toString(), sha1(signedText.toUtf8()));
        if (fields.contains("session_id")) {
            QVERIFY(signedMap.value("session_id").isNull()); // sent as JSON null
        }
    }

    // What reaches the service: the order of the JSON members, `signature` last, and signatures
    // that a server holding the same keys accepts.
    void signedBodiesOnTheWire_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<RequestMap>("fields");
        // The & in the business value checks that the JSON body, unlike the account text, carries
        // it through.
        QTest::newRow("business") << false << RequestMap{{"user_id", "12"}, {"name", "Box&1"}};
        QTest::newRow("account") << true
                                 << RequestMap{{"phone", "13800000000"},
                                               {"code", "1234"},
                                               {"event", QJsonValue::Null}};
    }

    void signedBodiesOnTheWire()
    {
        QFETCH(bool, account);
        QFETCH(RequestMap, fields);
        FakeBackend backend;
        // The account scheme posts to the fake service's shared account path, the business one to
        // a sample route.
        const QString path = account ? fake::FakeService::accountPath
                                     : QStringLiteral("api/tem.app_public/getUserClassList");
        // These overloads take the backend's configured credentials and the current time; the
        // service checks the signature with the same keys.
        const RequestMap signedMap = account ? VarrowRequestMap::create("codeLogin", fields)
                                             : BusinessRequestMap::create(fields);
        if (account) {
            // Account replies are queued by the fun name, business ones by path.
            backend.service().queueAccountReply("codeLogin", fake::FakeReply::envelope(200, "ok"));
        } else {
            backend.service().queueReply(path, fake::FakeReply::envelope(200, "ok"));
        }
        await(backend.client().postJson(backend.service().url(path), signedMap.toJson()));

        const auto received = backend.service().requestsTo(path);
        QCOMPARE(received.size(), 1);
        // The JSON members reach the service in the same order as the map's keys.
        QCOMPARE(received[0].bodyKeys, signedMap.keys());
        QCOMPARE(received[0].bodyKeys.last(), QStringLiteral("signature"));
        QCOMPARE(received[0].signature, fake::RecordedRequest::Signature::Valid);
        QCOMPARE(received[0].header("Content-Type"), QByteArray("application/json"));
    }

    void forgedSignatureIsRefusedByTheService()
    {
        FakeBackend backend;
        RequestMap signedMap = BusinessRequestMap::create({{"user_id", "12"}});
        // The business signature does not cover user_id, so this change alone would still pass;
        // the zeroed signature is what the service must refuse.
        signedMap.insert("user_id", "13"); // harmless for the business scheme ...
        signedMap.insert("signature", QString(40, QLatin1Char('0'))); // ... this is not
        const QString path = QStringLiteral("api/tem.app_public/getUserClassList");
        await(backend.client().postJson(backend.service().url(path), signedMap.toJson()));
        // value(0) avoids indexing past the end if no request was recorded.
        QCOMPARE(backend.service().requestsTo(path).value(0).signature,
                 fake::RecordedRequest::Signature::Invalid);
    }
};

// No widgets are needed, so a QCoreApplication runs the tests.
QTEST_GUILESS_MAIN(RequestSigningTest)
#include "tst_request_signing.moc"
