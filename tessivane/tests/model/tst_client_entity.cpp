/*
 * Checks how ClientEntity::fromJson reads a user object. Each case starts from one complete reply
 * built by reply(), replaces or drops a few members, and compares the parsed fields. Data-driven
 * slots pair a _data table of changes, removed keys and expected values with a body that fetches
 * them, so a new case is one more row. Replies that must fail have to throw ParseException naming
 * the member in double quotes. toString must show the ids and email but not the token or password.
 */
#include "exception/app_exception.h"
#include "model/entity/client_entity.h"

#include <QJsonDocument>
#include <QTest>

using namespace tessivane;

namespace {

// JSON written with single quotes, which read better inside C++ strings.
QByteArray j(const char *json)
{
    // Every single quote becomes a double quote, so a single quote can never appear inside a
    // value; for example j("{'a':'b'}") gives {"a":"b"}.
    return QByteArray(json).replace('\'', '"');
}

// A realistic user object, with members replaced or removed per case.
QJsonObject reply(const QByteArray &changes, const QStringList &removed = {})
{
    // Base reply in which every member parses, so a case only states what differs from it.
    QJsonObject json
        = QJsonDocument::fromJson(
              j("{'id': 12, 'userid': '1001', 'username': 'ann', 'usertype': 1, 'address': 'Road "
                "1',"
                " 'score': 30, 'registertime': 1714550400, 'thirdtype': 0, 'email': "
                "'a@example.com',"
                " 'head_pic': 'https://x/h.png', 'province': 3, 'city': 4, 'outuserid': 'o-1',"
                " 'phone': '13800000000', 'token': 'tok-secret'}"))
              .object();
    // Patch members are inserted after parsing, so they replace base members of the same key and
    // add new keys such as the second spelling userType; a patch that is not a JSON object gives
    // an empty object and changes nothing.
    const QJsonObject patch = QJsonDocument::fromJson(changes).object();
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    // Removal runs after the patch, so a key both patched and removed ends up absent.
    for (const QString &key : removed) {
        json.remove(key);
    }
    return json;
}

} // namespace

class ClientEntityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Base values are usertype 1, score 30 and id 12, so each row's expectation differs only where
    // its change moved a value.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<qint64>("userType");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<qint64>("clientId");

        QTest::newRow("usertype as text")
            << j("{'usertype':'2'}") << QStringList{} << qint64(2) << qint64(30) << qint64(12);
        QTest::newRow("second spelling userType") << j("{'userType':2}") << QStringList{"usertype"}
                                                  << qint64(2) << qint64(30) << qint64(12);
        // A null under usertype counts as absent: the parser moves on to userType, whose text '5'
        // gives 5.
        QTest::newRow("null first spelling falls to the second")
            << j("{'usertype':null,'userType':'5'}") << QStringList{} << qint64(5) << qint64(30)
            << qint64(12);
        // With usertype removed and no userType added, the type falls back to 0.
        QTest::newRow("neither spelling")
            << QByteArray("{}") << QStringList{"usertype"} << qint64(0) << qint64(30) << qint64(12);
        // A fractional or boolean score is not refused but gives 0, unlike the text 'abc' in
        // errors_data, which throws.
        QTest::newRow("fractional score")
            << j("{'score':3.5}") << QStringList{} << qint64(1) << qint64(0) << qint64(12);
        QTest::newRow("boolean score")
            << j("{'score':true}") << QStringList{} << qint64(1) << qint64(0) << qint64(12);
        // A text id is read after trimming blanks, so ' 77 ' gives 77; a missing id gives 0.
        QTest::newRow("id as text")
            << j("{'id':' 77 '}") << QStringList{} << qint64(1) << qint64(30) << qint64(77);
        QTest::newRow("no id") << QByteArray("{}") << QStringList{"id"} << qint64(1) << qint64(30)
                               << qint64(0);
    }
    void numbers()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, removed);
        const ClientEntity client = ClientEntity::fromJson(reply(changes, removed));
        QTEST(client.userType, "userType");
        QTEST(client.score, "score");
        QTEST(client.clientId, "clientId");
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("hasEmail");

        // userId is always text: the number 1001 reads as "1001", and a missing userid reads as
        // the text "null" rather than an empty string.
        QTest::newRow("userid as text") << QByteArray("{}") << QStringList{} << "1001" << true;
        QTest::newRow("userid as number")
            << j("{'userid':1001}") << QStringList{} << "1001" << true;
        QTest::newRow("no userid") << QByteArray("{}") << QStringList{"userid"} << "null" << true;
        // email is optional: null and absence both leave it empty, while the number 5 throws (see
        // errors_data).
        QTest::newRow("null email") << j("{'email':null}") << QStringList{} << "1001" << false;
        QTest::newRow("no email") << QByteArray("{}") << QStringList{"email"} << "1001" << false;
    }
    void texts()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, removed);
        const ClientEntity client = ClientEntity::fromJson(reply(changes, removed));
        QTEST(client.userId, "userId");
        QTEST(client.email.has_value(), "hasEmail");
    }

    // A user without a name or a token cannot be signed in; the reply fails instead of storing an
    // account that every later call would reject.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("member");
        // member is the name the error text must quote; for a bad userType text the quoted name is
        // still usertype, the first spelling.
        QTest::newRow("no token") << QByteArray("{}") << QStringList{"token"} << "token";
        QTest::newRow("null token") << j("{'token':null}") << QStringList{} << "token";
        QTest::newRow("token a number") << j("{'token':5}") << QStringList{} << "token";
        QTest::newRow("no username") << QByteArray("{}") << QStringList{"username"} << "username";
        QTest::newRow("score not a number") << j("{'score':'abc'}") << QStringList{} << "score";
        QTest::newRow("userType text not a number")
            << j("{'userType':'x'}") << QStringList{"usertype"} << "usertype";
        QTest::newRow("email a number") << j("{'email':5}") << QStringList{} << "email";
    }
    void errors()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, removed);
        QFETCH(QString, member);
        try {
            ClientEntity::fromJson(reply(changes, removed));
            // Reached only when fromJson returns, so a reply that parses fails the row.
            QFAIL("no error");
        } catch (const ParseException &e) {
            // The surrounding quotes keep a shorter name from matching inside a longer one; the
            // message itself is printed when it does not match.
            QVERIFY2(e.message().contains(QLatin1Char('"') + member + QLatin1Char('"')),
                     qPrintable(e.message()));
        }
    }

    void fullReply()
    {
        // Taken before parsing, so the check below shows updateTime is set to the current time
        // during fromJson.
        const QDateTime before = QDateTime::currentDateTime();
        const ClientEntity client = ClientEntity::fromJson(reply("{}"));
        QCOMPARE(client.clientId, 12);
        QCOMPARE(client.username, QStringLiteral("ann"));
        QCOMPARE(client.address, QStringLiteral("Road 1"));
        QCOMPARE(client.registerTime, 1714550400);
        QCOMPARE(client.headPic, QStringLiteral("https://x/h.png"));
        QCOMPARE(client.province, 3);
        QCOMPARE(client.city, 4);
        QCOMPARE(client.outUserId, QStringLiteral("o-1"));
        QCOMPARE(client.phone, QStringLiteral("13800000000"));
        QCOMPARE(client.token, QStringLiteral("tok-secret"));
        // The reply carries no password, so it stays empty after parsing.
        QVERIFY(client.password.isEmpty());
        QVERIFY(client.updateTime >= before && client.updateTime <= QDateTime::currentDateTime());
    }

    // The diagnostic text goes to logs: the secrets must never be in it.
    void textFormHidesSecrets()
    {
        ClientEntity client = ClientEntity::fromJson(reply("{}"));
        // Set by hand because no reply carries a password; it must still stay out of the text.
        client.password = QStringLiteral("pw-typed");
        const QString text = client.toString();
        QVERIFY(text.startsWith(QStringLiteral("ClientEntity{clientId: 12, userid: 1001, ")));
        QVERIFY(text.contains(QStringLiteral("email: a@example.com")));
        QVERIFY(!text.contains(QStringLiteral("tok-secret")));
        QVERIFY(!text.contains(QStringLiteral("pw-typed")));
    }
};

QTEST_GUILESS_MAIN(ClientEntityTest)
#include "tst_client_entity.moc"
