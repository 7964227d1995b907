/*
 * Tests ClientRepository against a fake account service and a real local store in a temporary
 * folder. Each account call runs in a coroutine that turns its result into a short string, and the
 * request the fake service recorded is then checked field by field. The checks cover JSON types,
 * key order and signature state. A second table checks how reply codes and missing data become
 * results or exception names. Further tests cover the feedback request and how saved sign-ins are
 * kept locally. Every test builds its own AccountFixture, so queued replies and recorded requests
 * never carry over between rows.
 */
#include "await_task.h"
#include "fake_backend.h"
#include "local_store_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

#include <algorithm>

#include <exception/api_response_exception.h>
#include <exception/app_exception.h>
#include <model/local/credential_store.h>
#include <model/local/local_client_store.h>
#include <model/repository/client_repository.h>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

using ClientCall = std::function<QCoro::Task<QString>(ClientRepository &)>;

// Keys the repository adds to every account request besides the call's own fields.
// everyAccountCall strips their values from the received JSON because the timestamp changes on
// every run. It still counts these keys when it checks the body's key order.
const QStringList accountBase{"appId", "is_overseas", "timestamp"};

// The user record the fake service returns. "id" and "userid" are both 1001, so describeUser
// prints "1001 1001" followed by the username. The record mixes texts, numbers and a null e-mail,
// which exercises ClientEntity::fromJson. replyCodesAndData removes the "token" entry to make
// decoding fail.
QJsonObject userObject()
{
    return {{"id", 1001},
            {"userid", 1001},
            {"username", "ann"},
            {"usertype", "2"},
            {"score", 7},
            {"registertime", 1700000000},
            {"thirdtype", 0},
            {"email", QJsonValue::Null},
            {"head_pic", "http://h/a.png"},
            {"province", 11},
            {"city", 1101},
            {"phone", "13800000000"},
            {"token", "tok-xyz"}};
}

// Joins clientId, userId and username with spaces. The second arg call fills both %2 and %3 at
// once.
QString describeUser(const ClientEntity &user)
{
    return QStringLiteral("%1 %2 %3").arg(user.clientId).arg(user.userId, user.username);
}

// Overload for calls that may return no user. An empty optional becomes "none", which the rows
// whose reply carries no data expect.
QString describeUser(const std::optional<ClientEntity> &user)
{
    return user ? describeUser(*user) : QStringLiteral("none");
}

// The fake service and a real local store in a temporary folder, with tokens kept in memory.
struct AccountFixture
{
    FakeBackend backend;
    LocalStoreFixture folder;
    // Built from the folder's store and the backend's business service. It is declared after
    // backend and folder, so both already exist when it is constructed, and it is destroyed before
    // them.
    ClientRepository
        repository{std::make_shared<LocalClientStore>(folder.openStore(),
                                                      std::make_shared<MemoryCredentialStore>()),
                   backend.businessService()};
};

// Varies only the id and username of the shared record. Every saved user therefore keeps the token
// "tok-xyz" that storedSignIns checks.
ClientEntity user(qint64 clientId, const QString &name)
{
    QJsonObject json = userObject();
    json.insert("id", clientId);
    json.insert("username", name);
    return ClientEntity::fromJson(json);
}

} // namespace

// Lets ClientCall be used as a QTest data column.
Q_DECLARE_METATYPE(ClientCall)

class ClientRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs one repository call with the `fun` the service must see, the exact fields it
    // must carry, the reply to queue and the expected result string. Rows built with
    // done<ClientRepository> expect the result "done".
    void everyAccountCall_data()
    {
        QTest::addColumn<ClientCall>("invoke");
        QTest::addColumn<QString>("fun");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("result");

        // `user` answers with the full user record as data; `empty` answers with code 200 and no
        // data.
        const FakeReply user = FakeReply::envelope(200, "ok", userObject());
        const FakeReply empty = FakeReply::envelope(200, "ok");

        // A text of digits goes to "phone" with "email" left empty and accountType as the text
        // "1". The '&' and '=' in the password check that it reaches the JSON body unchanged.
        QTest::newRow("password sign-in, phone")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.passwordLogin("13800000000", "pw&=1");
                   const ClientEntity u = co_await call;
                   co_return describeUser(u);
               })
            << "newLogin"
            << QJsonObject{{"phone", "13800000000"},
                           {"email", ""},
                           {"password", "pw&=1"},
                           {"accountType", "1"}}
            << user << "1001 1001 ann";
        // With the same call, a text containing '@' goes to "email" instead, and accountType
        // becomes the text "2".
        QTest::newRow("password sign-in, e-mail")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.passwordLogin("ann@example.com", "pw");
                   const ClientEntity u = co_await call;
                   co_return describeUser(u);
               })
            << "newLogin"
            << QJsonObject{{"phone", ""},
                           {"email", "ann@example.com"},
                           {"password", "pw"},
                           {"accountType", "2"}}
            << user << "1001 1001 ann";
        // Code sign-in sends the code under "code" and picks the e-mail field the same way
        // password sign-in does.
        QTest::newRow("code sign-in") << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.codeLogin("ann@example.com", "1234");
            const ClientEntity u = co_await call;
            co_return describeUser(u);
        }) << "codeLogin"
                                      << QJsonObject{{"phone", ""},
                                                     {"email", "ann@example.com"},
                                                     {"code", "1234"},
                                                     {"accountType", "2"}}
                                      << user << "1001 1001 ann";
        // The expected body mixes types on purpose: userType, thirdType and source are numbers,
        // while accountType stays the text "2".
        QTest::newRow("registration by e-mail") << ClientCall([](ClientRepository &r)
                                                              -> QCoro::Task<QString> {
            auto call = r.registerLogin("ann@example.com", AccountType::Email, "5678", "pw", "Ann");
            const ClientEntity u = co_await call;
            co_return describeUser(u);
        }) << "registerLogin"
                                                << QJsonObject{{"userName", "Ann"},
                                                               {"password", "pw"},
                                                               {"userType", 1},
                                                               {"phone", ""},
                                                               {"email", "ann@example.com"},
                                                               {"thirdType", 1},
                                                               {"code", "5678"},
                                                               {"accountType", "2"},
                                                               {"source", 7}}
                                                << user << "1001 1001 ann";
        // A phone target goes to newSmsValidate, and CodeType::Login is sent as smsType 3. The
        // image-check answer goes into verify_code and session_id. The reply has no data, so the
        // optional result is empty.
        QTest::newRow("code by SMS") << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
            auto call
                = r.sendCode(CodeType::Login,
                             {.phone = "13800000000", .verifyCode = "x7Kq", .sessionId = "s-1"});
            const std::optional<ClientEntity> u = co_await call;
            co_return describeUser(u);
        }) << "newSmsValidate"
                                     << QJsonObject{{"phone", "13800000000"},
                                                    {"email", ""},
                                                    {"smsType", 3},
                                                    {"event", ""},
                                                    {"verify_code", "x7Kq"},
                                                    {"session_id", "s-1"}}
                                     << empty << "none";
        // Without an image-check answer, verify_code and session_id are sent as JSON null rather
        // than empty text, and CodeType::Reset becomes smsType 2. Because this reply carries a
        // user, the optional result holds it.
        QTest::newRow("code by SMS without the image check")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.sendCode(CodeType::Reset, {.phone = "13800000000"});
                   const std::optional<ClientEntity> u = co_await call;
                   co_return describeUser(u);
               })
            << "newSmsValidate"
            << QJsonObject{{"phone", "13800000000"},
                           {"email", ""},
                           {"smsType", 2},
                           {"event", ""},
                           {"verify_code", QJsonValue::Null},
                           {"session_id", QJsonValue::Null}}
            << user << "1001 1001 ann";
        // An e-mail target goes to sendEmail instead. smsType is empty text and event is 5 for
        // Bind. verify_code is empty text even though "ignored" was passed.
        QTest::newRow("code by e-mail") << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.sendCode(CodeType::Bind,
                                   {.email = "ann@example.com", .verifyCode = "ignored"});
            const std::optional<ClientEntity> u = co_await call;
            co_return describeUser(u);
        }) << "sendEmail"
                                        << QJsonObject{{"phone", ""},
                                                       {"email", "ann@example.com"},
                                                       {"smsType", ""},
                                                       {"event", 5},
                                                       {"verify_code", ""},
                                                       {"session_id", ""}}
                                        << empty << "none";
        // The request sends only smsType, 1 for Register. The result joins the decoded image and
        // session_id with a space.
        QTest::newRow("image check")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getSmsCodeVerifyImg(CodeType::Register);
                   const SmsCodeVerifyData check = co_await call;
                   co_return check.image + " " + check.sessionId;
               })
            << "getCodeVerify" << QJsonObject{{"smsType", 1}}
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonObject{{"image", "data:image/png;base64,iVBO"},
                                               {"session_id", "s-9"}})
            << "data:image/png;base64,iVBO s-9";
        // For password reset, accountType is the number 2, unlike the text form used by the
        // sign-in rows.
        QTest::newRow("password reset by e-mail")
            << done<ClientRepository>([](ClientRepository &r) {
                   return r.forgetPassword("ann@example.com", AccountType::Email, "4321", "new");
               })
            << "newEditUserPwd"
            << QJsonObject{{"accountType", 2},
                           {"phone", ""},
                           {"email", "ann@example.com"},
                           {"newPwd", "new"},
                           {"code", "4321"}}
            << user << "done";
        // Binding maps ThirdPartyLoginType::Apple to third_type 5 and sends source 2. accountType
        // is again a number here.
        QTest::newRow("binding an e-mail account")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.bindThirdAccount("ann@example.com",
                                                  "1111",
                                                  ThirdPartyLoginType::Apple,
                                                  "oid");
                   const ClientEntity u = co_await call;
                   co_return describeUser(u);
               })
            << "bindThirdAccount"
            << QJsonObject{{"source", 2},
                           {"code", "1111"},
                           {"openid", "oid"},
                           {"third_type", 5},
                           {"email", "ann@example.com"},
                           {"accountType", 2}}
            << user << "1001 1001 ann";
        // External sign-in maps ThirdPartyLoginType::Qq to third_type 2 and sends only that and
        // the openid.
        QTest::newRow("external sign-in")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.thirdPartyLogin(ThirdPartyLoginType::Qq, "oid-q");
                   const ClientEntity u = co_await call;
                   co_return describeUser(u);
               })
            << "thirdLogin" << QJsonObject{{"third_type", 2}, {"openid", "oid-q"}} << user
            << "1001 1001 ann";
        // Cancellation by phone sends accountType as the number 1. An empty reply gives "none".
        QTest::newRow("account cancellation, phone")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.accountLogout("13800000000", "2222");
                   const std::optional<ClientEntity> u = co_await call;
                   co_return describeUser(u);
               })
            << "accountLogout"
            << QJsonObject{{"code", "2222"}, {"phone", "13800000000"}, {"accountType", 1}} << empty
            << "none";
        // Only nickname, head_pic, trade and custom_trade feed the result. The other profile
        // fields only need to decode.
        QTest::newRow("profile") << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.getQvUserInfo("1001");
            const UserInfoData info = co_await call;
            co_return QStringLiteral("%1 %2 %3 %4")
                .arg(info.nickname, info.headPic)
                .arg(info.trade)
                .arg(info.customTrade);
        }) << "qvUserInfo" << QJsonObject{{"userId", "1001"}}
                                 << FakeReply::envelope(200,
                                                        "ok",
                                                        QJsonObject{{"username", "ann"},
                                                                    {"head_pic", "http://h/a.png"},
                                                                    {"birthday", 0},
                                                                    {"nickname", "Annie"},
                                                                    {"sex", 2},
                                                                    {"autograph", ""},
                                                                    {"trade", 0},
                                                                    {"custom_trade", "Bakery"}})
                                 << "Annie http://h/a.png 0 Bakery";
        // Changing the picture sends just userId and head_pic to editQvUserInfo.
        QTest::newRow("picture") << done<ClientRepository>([](ClientRepository &r) {
            return r.editAvatar("http://cdn/p.png", "1001");
        }) << "editQvUserInfo" << QJsonObject{{"userId", "1001"}, {"head_pic", "http://cdn/p.png"}}
                                 << empty << "done";
        // The industry edit sends the custom text in custom_trade and the numeric choice in trade.
        QTest::newRow("industry") << done<ClientRepository>([](ClientRepository &r) {
            return r.editTrade("Bakery", 0, "1001");
        }) << "editQvUserInfo"
                                  << QJsonObject{{"userId", "1001"},
                                                 {"trade", 0},
                                                 {"custom_trade", "Bakery"}}
                                  << empty << "done";
        // The nickname edit ignores the user record in its reply and still yields "done".
        QTest::newRow("nickname") << done<ClientRepository>([](ClientRepository &r) {
            return r.editQvUserInfo("Annie", "1001");
        }) << "editQvUserInfo" << QJsonObject{{"userId", "1001"}, {"nickname", "Annie"}}
                                  << user << "done";
        // value(1) picks the second entry, giving "Retail 2". If the list were shorter, value()
        // would return a default entry instead of reading out of range.
        QTest::newRow("industry list")
            << ClientCall([](ClientRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getTradeList();
                   const QList<TradeData> trades = co_await call;
                   co_return trades.value(1).name + " " + QString::number(trades.value(1).id);
               })
            << "getTrade" << QJsonObject{}
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonArray{QJsonObject{{"id", 1}, {"name", "Food"}},
                                              QJsonObject{{"id", 2}, {"name", "Retail"}}})
            << "Retail 2";
    }

    // Each account call once: its `fun`, its fields with their JSON types (texts and numbers as
    // the service wants them), `requestType` "User", no `appKey`, a signature the service
    // accepts, and the decoding of the reply.
    void everyAccountCall()
    {
        QFETCH(ClientCall, invoke);
        QFETCH(QString, fun);
        QFETCH(QJsonObject, fields);
        QFETCH(FakeReply, reply);
        QFETCH(QString, result);
        // A fresh fixture per row, so the service holds only this row's reply and request.
        AccountFixture fixture;
        FakeBackend &backend = fixture.backend;
        ClientRepository &repository = fixture.repository;
        // The reply is queued under `fun` before the call, so the fake service has it ready when
        // the request arrives.
        backend.service().queueAccountReply(fun, reply);
        QCOMPARE(await(invoke(repository)), result);

        const auto received = backend.service().requestsTo(fake::FakeService::accountPath);
        // Exactly one request may reach the account path: no retry and no extra call.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].fun, fun);
        QCOMPARE(received[0].signature, fake::RecordedRequest::Signature::Valid);
        QVERIFY(!received[0].bodyKeys.contains("appKey"));
        // The expected body is the row's fields plus the two keys every account call adds.
        QJsonObject expected = fields;
        expected.insert("fun", fun);
        expected.insert("requestType", "User");
        QJsonObject got = received[0].json;
        // "signature" is removed along with the base keys, because its value depends on the
        // timestamp.
        for (const QString &key : accountBase + QStringList{"signature"}) {
            got.remove(key);
        }
        QCOMPARE(got, expected);
        // Body keys must be sorted, with "signature" appended last. QJsonObject::keys() is already
        // sorted, and the base keys are merged in by std::sort. For code sign-in the order runs
        // from accountType, appId and code through requestType and timestamp, then signature.
        QStringList order = expected.keys() + accountBase;
        std::sort(order.begin(), order.end());
        QCOMPARE(received[0].bodyKeys, order + QStringList{"signature"});
    }

    // Feedback goes to the same account path but as an "Operation" request. The image list is
    // joined by commas, the e-mail text travels as contactsPhone, and productType is fixed at 7.
    void feedbackIsAnOperationRequest()
    {
        AccountFixture fixture;
        FakeBackend &backend = fixture.backend;
        ClientRepository &repository = fixture.repository;
        backend.service().queueAccountReply("newFeedback", FakeReply::envelope(200, "ok"));
        // The clock is read before and after the call, so feedbackTime can be checked as a range
        // without fixing the time.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        await(repository.feedback("ann",
                                  "ann@example.com",
                                  "Paper jams",
                                  {"http://c/1.png", "http://c/2.png"},
                                  3,
                                  "1001"));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const auto request = backend.service().requestsTo(fake::FakeService::accountPath).value(0);
        QCOMPARE(request.signature, fake::RecordedRequest::Signature::Valid);
        QCOMPARE(request.json.value("requestType"), QJsonValue("Operation"));
        QVERIFY(!request.bodyKeys.contains("appKey"));
        QCOMPARE(request.json.value("feedbackImg"), QJsonValue("http://c/1.png,http://c/2.png"));
        QCOMPARE(request.json.value("feedbackType"), QJsonValue(3));
        QCOMPARE(request.json.value("productType"), QJsonValue(7));
        QCOMPARE(request.json.value("contacts"), QJsonValue("ann"));
        QCOMPARE(request.json.value("contactsPhone"), QJsonValue("ann@example.com"));
        QCOMPARE(request.json.value("feedbackContent"), QJsonValue("Paper jams"));
        QCOMPARE(request.json.value("userId"), QJsonValue("1001"));
        const QJsonValue time = request.json.value("feedbackTime");
        // QJsonValue stores every JSON number as a double, so isDouble means the time was sent as
        // a number, not text.
        QVERIFY(time.isDouble());
        QVERIFY(time.toInteger() >= before && time.toInteger() <= after);
    }

    // outcome is either the call's result string or an exception class name, followed by the code
    // and message for API errors.
    void replyCodesAndData_data()
    {
        QTest::addColumn<ClientCall>("invoke");
        QTest::addColumn<QString>("fun");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("outcome");

        // Reports only the number of decoded trades, so a missing list must fail rather than count
        // as zero.
        const ClientCall trades = [](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.getTradeList();
            const QList<TradeData> list = co_await call;
            co_return QString::number(list.size());
        };
        // editTrade with empty custom text and code 4.
        const ClientCall trade = done<ClientRepository>(
            [](ClientRepository &r) { return r.editTrade("", 4, "1"); });
        const ClientCall external = [](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.thirdPartyLogin(ThirdPartyLoginType::Wechat, "oid");
            const ClientEntity u = co_await call;
            co_return describeUser(u);
        };
        const ClientCall cancel = [](ClientRepository &r) -> QCoro::Task<QString> {
            auto call = r.accountLogout("ann@example.com", "1");
            const std::optional<ClientEntity> u = co_await call;
            co_return describeUser(u);
        };
        // A user record without its token, used to make thirdPartyLogin fail while decoding.
        QJsonObject noToken = userObject();
        noToken.remove("token");

        // getTrade needs its list, so a reply with no data ends in MissingValueException.
        QTest::newRow("required list absent")
            << trades << "getTrade" << FakeReply::envelope(200, "ok") << "MissingValueException";
        // editQvUserInfo needs no data, so the same empty reply succeeds.
        QTest::newRow("no result needed")
            << trade << "editQvUserInfo" << FakeReply::envelope(200, "ok") << "done";
        // A code other than 200 becomes ApiResponseException carrying the reply's code and
        // message.
        QTest::newRow("no account bound")
            << external << "thirdLogin" << FakeReply::envelope(401, "unbound")
            << "ApiResponseException 401 unbound";
        // A user without a token is rejected as a ParseException, even though the code is 200.
        QTest::newRow("user without token")
            << external << "thirdLogin" << FakeReply::envelope(200, "ok", noToken)
            << "ParseException";
        // Cancellation returns the user when the reply carries one.
        QTest::newRow("cancellation with a record")
            << cancel << "accountLogout" << FakeReply::envelope(200, "ok", userObject())
            << "1001 1001 ann";
        // An expired sign-in (code 501) surfaces as an API error, not as an empty result.
        QTest::newRow("sign-in expired")
            << cancel << "accountLogout" << FakeReply::envelope(501, "expired")
            << "ApiResponseException 501 expired";
    }

    void replyCodesAndData()
    {
        QFETCH(ClientCall, invoke);
        QFETCH(QString, fun);
        QFETCH(FakeReply, reply);
        QFETCH(QString, outcome);
        AccountFixture fixture;
        FakeBackend &backend = fixture.backend;
        ClientRepository &repository = fixture.repository;
        backend.service().queueAccountReply(fun, reply);
        // outcomeOf turns the call's result or exception into text comparable with the row.
        QCOMPARE(outcomeOf(invoke(repository)), outcome);
    }

    // One record per account; the most recent reply first; no password kept.
    void storedSignIns()
    {
        AccountFixture fixture;
        ClientEntity first = user(1, "ann");
        // A password set on the first save must not appear in what is stored.
        first.password = "typed-secret";
        await(fixture.repository.saveClient(first));
        QTest::qWait(5); // a later reply is a later moment
        await(fixture.repository.saveClient(user(2, "bob")));
        QTest::qWait(5);
        // Same clientId 1 as the first save, so this replaces that record instead of adding a
        // third one.
        await(fixture.repository.saveClient(user(1, "ann again")));

        const QList<ClientEntity> stored = await(fixture.repository.getLocalClientList());
        QCOMPARE(stored.size(), 2);
        // Newest save first: the replaced record moves ahead of the one for client 2.
        QCOMPARE(stored[0].username, QStringLiteral("ann again"));
        QCOMPARE(stored[1].username, QStringLiteral("bob"));
        // The token from the user record is still returned, from the in-memory credential store.
        QCOMPARE(stored[0].token, QStringLiteral("tok-xyz"));
        for (const ClientEntity &u : stored) {
            QCOMPARE(u.password, QString());
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ClientRepositoryTest)
#include "tst_client_repository.moc"
