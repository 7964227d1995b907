// The account page's state machine against the fake web service: the profile and the
// industries in either order, the industry match, the saves, the avatar chain, the password
// change and the failures that show no notice.

#include "account_fixture.h"
#include "await_task.h"

#include <feature/account/user/account_user_bloc.h>
#include <generated/l10n.h>
#include <model/repository/resource_repository.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

// queueGrant replies with these two values; an avatar's saved address is grantUrl followed by the
// upload key.
const QString grantUrl = QStringLiteral("https://cdn.example.com/");
const QString grantToken = QStringLiteral("upload-token-7");

/// The sample user of the fake service as a sign-in returns it.
std::shared_ptr<const ClientEntity> sampleUser(AccountFixture &f)
{
    // Built from the first sample user, with userId as the decimal form of the id. thirdType is
    // set to 1 so that startRace can check that this value never turns into the industry.
    const fake::AccountSamples::User &sample = f.accounts().users().first();
    auto user = std::make_shared<ClientEntity>();
    user->clientId = sample.id;
    user->userId = QString::number(sample.id);
    user->username = sample.username;
    user->phone = sample.phone;
    user->email = sample.email;
    user->token = sample.token;
    user->thirdType = 1;
    return user;
}

std::shared_ptr<AccountUserBloc> makeUserBloc(AccountFixture &f)
{
    // Each call also builds a new ResourceRepository on the fixture's business service.
    return makeBloc<AccountUserBloc>(sampleUser(f), f.repository,
                                     std::make_shared<ResourceRepository>(f.backend.businessService()), f.hooks());
}

/// An industry list reply: "id:name" entries.
FakeReply trades(const QStringList &entries)
{
    // Each entry is split at its colon, e.g. "2:Logistics" becomes {"id": 2, "name": "Logistics"},
    // and the list is wrapped in an ok envelope.
    QJsonArray list;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        list.append(QJsonObject{{"id", parts.at(0).toInt()}, {"name", parts.at(1)}});
    }
    return FakeReply::envelope(200, "ok", list);
}

void queueGrant(AccountFixture &f)
{
    f.backend.service().queueReply(QStringLiteral("api/tem.app_shared/getToken"),
                                   FakeReply::envelope(200, "ok", QJsonObject{{"url", grantUrl}, {"data", grantToken}}));
}

/// Waits until the state machine has nothing on screen any more.
bool settled(const AccountUserBloc &bloc)
{
    // Polls for up to 5000 ms; it returns false on timeout, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&bloc] { return !bloc.state().loadingMsg.has_value(); }, 5000);
}

} // namespace

class AccountUserBlocTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }

    // The page sends its three start events at once; whichever of the profile and the list
    // comes first, the user's industry is found, no tip opens, and the record's external
    // sign-in type never stands in for the industry.
    void startRace_data()
    {
        // A 400 ms delay holds the profile reply back so the industry list arrives first.
        QTest::addColumn<int>("profileDelayMs");
        QTest::newRow("profile first") << 0;
        QTest::newRow("list first") << 400;
    }
    void startRace()
    {
        QFETCH(int, profileDelayMs);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        if (profileDelayMs > 0) {
            // The delayed profile carries trade 2, so the list-first row expects "Logistics"; the
            // undelayed default profile is expected to give "Retail" with id 1.
            FakeReply late = FakeReply::envelope(200, "ok", QJsonObject{{"username", "Sample user"}, {"head_pic", ""},
                                                                      {"birthday", 0}, {"nickname", "Label Fan"},
                                                                      {"sex", 0}, {"autograph", ""}, {"trade", 2},
                                                                      {"custom_trade", ""}});
            late.delay = std::chrono::milliseconds(profileDelayMs);
            f.backend.service().queueAccountReply("qvUserInfo", late);
        }
        bloc->add(AccountUserEvent::clientEntityChange(sampleUser(f)));
        // clientEntityChange fills the account and nickname synchronously but leaves tradeId
        // empty, even though the entity's thirdType is 1.
        QCOMPARE(bloc->state().tradeId, std::nullopt);
        QCOMPARE(bloc->state().account, QStringLiteral("13800000000"));
        QCOMPARE(bloc->state().nickname, QStringLiteral("Sample user"));
        bloc->add(AccountUserEvent::getUserInfo());
        bloc->add(AccountUserEvent::getTradeList());
        if (profileDelayMs > 0) {
            // While the profile is still pending, the list alone sets no industry name or id.
            QTRY_VERIFY(!bloc->state().tradeDataList.isEmpty());
            QVERIFY(!bloc->state().userInfoData);
            QCOMPARE(bloc->state().tradeName, QString());
            QCOMPARE(bloc->state().tradeId, std::nullopt);
        }
        const QString expected = profileDelayMs > 0 ? "Logistics" : "Retail";
        QTRY_COMPARE(bloc->state().tradeName, expected);
        QVERIFY(settled(*bloc));
        QCOMPARE(bloc->state().tradeId, std::optional<qint64>(profileDelayMs > 0 ? 2 : 1));
        // No errorMsg and no notice: the tip never opens in either order.
        QCOMPARE(bloc->state().errorMsg, std::nullopt);
        QCOMPARE(f.notices, QStringList());
    }

    // The walk through the industry list: every entry with the profile's id is taken, so the
    // last one wins; no match keeps what was there; id 0 brings the user's own text.
    void tradeMatch_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("profileTrade");
        QTest::addColumn<QString>("tradeName");
        QTest::addColumn<int>("tradeId");
        QTest::addColumn<int>("selectIndex");
        QTest::addColumn<QString>("customTrade");
        QTest::newRow("one match") << QStringList{"1:Retail", "2:Logistics"} << 2 << "Logistics" << 2 << 1 << "";
        // The profile id 3 matches indexes 0 and 2; the later one wins: "Print shop", index 2.
        QTest::newRow("two entries, the last wins") << QStringList{"3:Print", "1:Retail", "3:Print shop"} << 3
                                                    << "Print shop" << 3 << 2 << "";
        // The profile id 1 is not in the list, so "Retail"/1 from the first load stays.
        QTest::newRow("no match keeps the last match") << QStringList{"7:Mining"} << 1 << "Retail" << 1 << 0 << "";
        QTest::newRow("own industry") << QStringList{"1:Retail", "0:Other"} << 0 << "Other" << 0 << 1 << "Bakery";
    }
    void tradeMatch()
    {
        QFETCH(QStringList, list);
        QFETCH(int, profileTrade);
        QFETCH(QString, tradeName);
        QFETCH(int, tradeId);
        QFETCH(int, selectIndex);
        QFETCH(QString, customTrade);
        AccountFixture f;
        // The first load fixes "Retail" as the current match. The sample record is then changed
        // and a custom list queued, and a second load runs the match against them.
        auto bloc = makeUserBloc(f);
        bloc->add(AccountUserEvent::getUserInfo());
        QTRY_COMPARE(bloc->state().tradeName, QStringLiteral("Retail"));
        QVERIFY(settled(*bloc));
        fake::AccountSamples::User *user = f.accounts().findById(sampleUser(f)->userId);
        // Editing the fake service's record makes the next profile reply carry the row's trade and
        // custom text.
        user->trade = profileTrade;
        user->customTrade = customTrade;
        f.backend.service().queueAccountReply("getTrade", trades(list));
        bloc->add(AccountUserEvent::getUserInfo());
        // Both the profile and the list must have arrived before comparing, since they can come in
        // either order.
        QTRY_VERIFY(bloc->state().userInfoData && bloc->state().userInfoData->trade == profileTrade);
        QTRY_COMPARE(bloc->state().tradeDataList.size(), list.size());
        QVERIFY(settled(*bloc));
        QCOMPARE(bloc->state().tradeName, tradeName);
        QCOMPARE(bloc->state().tradeId, std::optional<qint64>(tradeId));
        QCOMPARE(bloc->state().selectTradeIndex, selectIndex);
        QCOMPARE(bloc->state().customTrade, customTrade);
    }

    // Saving an industry: the entry with id 0 sends the typed text, any other an empty own
    // text; a list without the chosen row sends nothing.
    void saveTrade_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sentTrade");
        QTest::addColumn<QString>("sentCustom");
        QTest::newRow("own industry") << 5 << "Bakery" << 0 << "Bakery";
        QTest::newRow("listed industry") << 1 << "Bakery" << 2 << "";
        QTest::newRow("no such row") << 9 << "Bakery" << -1 << "";
    }
    void saveTrade()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(int, sentTrade);
        QFETCH(QString, sentCustom);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        bloc->add(AccountUserEvent::getUserInfo());
        // The default list has 6 entries. Row 5 has id 0 and sends the typed text, row 1 sends id
        // 2 with an empty custom text, and row 9 is past the end and sends nothing.
        QTRY_COMPARE(bloc->state().tradeDataList.size(), 6);
        QVERIFY(settled(*bloc));
        bloc->add(AccountUserEvent::tradeChanged(row));
        bloc->add(AccountUserEvent::saveTrade(typed));
        if (sentTrade < 0) {
            QTest::qWait(100);
            QVERIFY(f.calls("editQvUserInfo").isEmpty());
            return;
        }
        QTRY_COMPARE(f.calls("editQvUserInfo").size(), 1);
        const QJsonObject sent = f.calls("editQvUserInfo").first().json;
        // trade must be a JSON number, not a string.
        QVERIFY(sent.value("trade").isDouble());
        QCOMPARE(sent.value("trade").toInt(), sentTrade);
        QCOMPARE(sent.value("custom_trade").toString(), sentCustom);
        QCOMPARE(sent.value("userId").toString(), sampleUser(f)->userId);
        // The reload after the save shows the saved industry.
        QTRY_COMPARE(bloc->state().tradeId, std::optional<qint64>(sentTrade));
        QVERIFY(settled(*bloc));
        QCOMPARE(f.notices, QStringList{"success: Modify successfully"});
    }

    // An empty nickname warns and sends nothing; any other is sent exactly as typed, also one
    // past the page's 16 characters.
    void saveNickname_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::newRow("empty") << QString();
        // Twenty characters, four more than the page's limit, still go out unchanged.
        QTest::newRow("20 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        QTest::newRow("blanks kept") << QStringLiteral(" Label  Fan ");
    }
    void saveNickname()
    {
        QFETCH(QString, nickname);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        bloc->add(AccountUserEvent::nicknameChanged(nickname));
        bloc->add(AccountUserEvent::saveNickname());
        // The empty-nickname warning is raised synchronously.
        if (nickname.isEmpty()) {
            QCOMPARE(f.notices, QStringList{"warn: Please enter your nickname"});
            QTest::qWait(100);
            QVERIFY(f.calls("editQvUserInfo").isEmpty());
            return;
        }
        // A non-empty nickname sets "Saving" synchronously. The later notice is of the plain kind,
        // unlike the success notice of an industry save.
        QCOMPARE(bloc->state().loadingMsg, std::optional<QString>("Saving"));
        QTRY_COMPARE(f.calls("editQvUserInfo").size(), 1);
        QCOMPARE(f.calls("editQvUserInfo").first().json.value("nickname").toString(), nickname);
        QTRY_VERIFY(bloc->state().userInfoData && bloc->state().userInfoData->nickname == nickname);
        QVERIFY(settled(*bloc));
        QCOMPARE(f.notices, QStringList{"plain: Modify successfully"});
    }

    void avatarKey_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        // The key is the name up to its first dot, an underscore, the millisecond stamp, then the
        // text after the last dot. For example, "a.b.jpg" gives "a" + "_1700000000123" + ".jpg".
        // With no dot, the whole name is used both before the stamp and as the suffix.
        QTest::newRow("me.png") << "me.png" << "me_1700000000123.png";
        QTest::newRow("a.b.jpg") << "a.b.jpg" << "a_1700000000123.jpg";
        QTest::newRow("no dot") << "avatar" << "avatar_1700000000123.avatar";
        // A leading dot leaves the part before the stamp empty.
        QTest::newRow("leading dot") << ".hidden.PNG" << "_1700000000123.PNG";
    }
    void avatarKey()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QCOMPARE(AccountUserBloc::avatarKey(file, 1700000000123), key);
    }

    // A click on the avatar: the picture picked, a grant, the upload under the picture's key
    // with the grant's token, the address (grant prefix + stored key) saved as the picture, and
    // the profile reloaded with it. A cancelled pick does nothing.
    void avatarChain()
    {
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        // With no pick queued, the picker yields nothing; after 50 ms no request has been made.
        bloc->add(AccountUserEvent::clickAvatarChanged());
        QTest::qWait(50);
        QVERIFY(f.backend.service().requests().isEmpty());

        f.picks = QStringList{QStringLiteral("/pictures/me.png")};
        queueGrant(f);
        // Taken before the click so the stamp inside the key can be bounded on both sides.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        bloc->add(AccountUserEvent::clickAvatarChanged());
        QTRY_COMPARE(f.calls("editQvUserInfo").size(), 1);
        QCOMPARE(f.uploads.size(), 1);
        const auto upload = f.uploads.first();
        QCOMPARE(upload.file, QStringLiteral("/pictures/me.png"));
        QCOMPARE(upload.token, grantToken);
        QVERIFY(upload.key.startsWith("me_") && upload.key.endsWith(".png"));
        // mid drops "me_" (3 characters) and ".png" (4), e.g. "me_1700000000123.png" (20
        // characters) gives mid(3, 13) = "1700000000123".
        const qint64 stamp = upload.key.mid(3, upload.key.size() - 7).toLongLong();
        QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(f.calls("editQvUserInfo").first().json.value("head_pic").toString(), grantUrl + upload.key);
        QTRY_VERIFY(bloc->state().userInfoData && bloc->state().userInfoData->headPic == grantUrl + upload.key);
        QVERIFY(settled(*bloc));
        QCOMPARE(f.notices, QStringList{"success: Modify successfully"});
        // The upload token appears nowhere whereIs looks.
        QCOMPARE(f.whereIs(grantToken), QString());
    }

    // A pipe picked as the avatar is refused at once with its text; nothing is asked for.
    void avatarThatIsAPipe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("me.png"));
        // Creates a named pipe with mode 0600 at the picked path; 0 means mkfifo succeeded.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        f.picks = QStringList{path};
        bloc->add(AccountUserEvent::clickAvatarChanged());
        // The refusal text is the localized pdf_not_a_file string, and no grant or upload is asked
        // for.
        QTRY_COMPARE(bloc->state().errorMsg, std::optional(S::current().pdf_not_a_file()));
        QTest::qWait(50);
        QVERIFY(f.backend.service().requests().isEmpty());
        QVERIFY(f.uploads.isEmpty());
    }

    // A step of the avatar chain that fails ends it with its text; nothing is saved.
    void avatarChainFailures_data()
    {
        QTest::addColumn<bool>("grantRefused");
        QTest::addColumn<QString>("error");
        QTest::newRow("grant refused") << true << "No grant today";
        QTest::newRow("upload failed") << false << "Upload failed";
    }
    void avatarChainFailures()
    {
        QFETCH(bool, grantRefused);
        QFETCH(QString, error);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        f.picks = QStringList{QStringLiteral("/pictures/me.png")};
        // Either the grant itself is refused with the row's text, or the grant succeeds and the
        // fixture's uploads fail with "Upload failed".
        if (grantRefused) {
            f.backend.service().queueReply(QStringLiteral("api/tem.app_shared/getToken"),
                                           FakeReply::envelope(400, "No grant today"));
        } else {
            queueGrant(f);
            f.failUploads = true;
        }
        bloc->add(AccountUserEvent::clickAvatarChanged());
        QTRY_COMPARE(bloc->state().errorMsg, std::optional(error));
        // Whichever step fails, the loading text is cleared and no profile save is sent.
        QCOMPARE(bloc->state().loadingMsg, std::nullopt);
        QVERIFY(f.calls("editQvUserInfo").isEmpty());
    }

    // The password change checks its form in this order, each failure a warning that sends
    // nothing; a good form sends "newEditUserPwd" with a numeric account type, and the new
    // password is then in no database, settings file or log line.
    void passwordChange_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("withCode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("warning");
        const QString pw = QStringLiteral("New-Secret-42");
        QTest::newRow("no account") << "" << true << pw << pw << "Please enter your account";
        QTest::newRow("no code") << sampleEmail << false << pw << pw << "Please enter the verification code";
        QTest::newRow("no password") << sampleEmail << true << "" << pw << "Please set a new password";
        QTest::newRow("no repeat") << sampleEmail << true << pw << "" << "Please confirm your new password";
        // The passwords differ only in letter case and are still reported as inconsistent, so the
        // comparison is case-sensitive.
        QTest::newRow("letter case differs") << sampleEmail << true << pw << pw.toLower() << "Passwords are inconsistent";
        QTest::newRow("good form") << sampleEmail << true << pw << pw << "";
    }
    void passwordChange()
    {
        QFETCH(QString, account);
        QFETCH(bool, withCode);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, warning);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        // The setup requests a reset code for the sample e-mail, waits until the service has one
        // and the request is finished, and clears its notices. Only then is the row's form filled
        // in.
        bloc->add(AccountUserEvent::accountChanged(sampleEmail));
        bloc->add(AccountUserEvent::sendCode({}, {}, CodeType::Reset, f.route.get()));
        QTRY_VERIFY(f.accounts().lastCode(sampleEmail, 2).has_value());
        QTRY_VERIFY(!bloc->state().sendingCode);
        f.notices.clear();
        bloc->add(AccountUserEvent::accountChanged(account));
        bloc->add(AccountUserEvent::codeChanged(withCode ? *f.accounts().lastCode(sampleEmail, 2) : QString()));
        bloc->add(AccountUserEvent::newPasswordChanged(password));
        bloc->add(AccountUserEvent::configPasswordChanged(confirm));
        bloc->add(AccountUserEvent::savePassword());
        // Each failing row's warning is raised synchronously, and 100 ms without a request stands
        // for nothing sent.
        if (!warning.isEmpty()) {
            QCOMPARE(f.notices, QStringList{"warn: " + warning});
            QTest::qWait(100);
            QVERIFY(f.calls("newEditUserPwd").isEmpty());
            return;
        }
        QTRY_COMPARE(f.calls("newEditUserPwd").size(), 1);
        const QJsonObject sent = f.calls("newEditUserPwd").first().json;
        QVERIFY(sent.value("accountType").isDouble());
        // accountType goes out as the number 2 together with the e-mail and an empty phone.
        QCOMPARE(sent.value("accountType").toInt(), 2);
        QCOMPARE(sent.value("email").toString(), sampleEmail);
        QCOMPARE(sent.value("phone").toString(), QString());
        QTRY_COMPARE(f.notices, QStringList{"success: Reset password successfully"});
        // The fake service's first user now holds the new password, while the state's newPassword
        // field is cleared.
        QCOMPARE(f.accounts().users().first().password, password);
        QVERIFY(settled(*bloc));
        QCOMPARE(bloc->state().newPassword, QString());
        QCOMPARE(f.whereIs(password), QString());
    }

    // A refusal shows its text, an expired sign-in (501) shows nothing: as a notice for a code
    // request and a cancellation, in the tip for a save.
    void expiredSignInShowsNothing_data()
    {
        QTest::addColumn<QString>("fun");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("tip");
        QTest::newRow("code refused") << "sendEmail" << 400 << "error: Busy" << "";
        QTest::newRow("code, expired") << "sendEmail" << 501 << "" << "";
        QTest::newRow("cancellation refused") << "accountLogout" << 400 << "warn: Busy" << "";
        QTest::newRow("cancellation, expired") << "accountLogout" << 501 << "" << "";
        QTest::newRow("nickname refused") << "editQvUserInfo" << 400 << "" << "Busy";
        QTest::newRow("nickname, expired") << "editQvUserInfo" << 501 << "" << "";
    }
    void expiredSignInShowsNothing()
    {
        QFETCH(QString, fun);
        QFETCH(int, code);
        QFETCH(QString, notice);
        QFETCH(QString, tip);
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        // The queued reply carries the row's code and the text "Busy". The fields are filled so
        // that each of the three actions passes its own checks and reaches the service.
        f.backend.service().queueAccountReply(fun, FakeReply::envelope(code, "Busy"));
        bloc->add(AccountUserEvent::accountChanged(sampleEmail));
        bloc->add(AccountUserEvent::codeChanged("123456"));
        bloc->add(AccountUserEvent::nicknameChanged("Ann"));
        if (fun == "sendEmail") {
            bloc->add(AccountUserEvent::sendCode({}, {}, CodeType::Cancellation, f.route.get()));
        } else if (fun == "accountLogout") {
            // The cancellation is sent with a null argument.
            bloc->add(AccountUserEvent::logoutAccount(nullptr));
        } else {
            bloc->add(AccountUserEvent::saveNickname());
        }
        QTRY_COMPARE(f.calls(fun).size(), 1);
        QVERIFY(settled(*bloc));
        QTest::qWait(50);
        // Code 501 yields neither notice nor tip. A refusal yields an error notice for a code
        // request, a warning for a cancellation, and errorMsg text for a nickname save.
        QCOMPARE(f.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(bloc->state().errorMsg, tip.isEmpty() ? std::nullopt : std::optional(tip));
        // No row, not even a 501 reply, sets isLogout.
        QVERIFY(!bloc->state().isLogout);
    }

    // The same failure twice in a row is a change each time, so the page shows it again.
    void sameErrorShowsAgain()
    {
        AccountFixture f;
        auto bloc = makeUserBloc(f);
        QStringList errors;
        QObject context;
        // Records a text only when errorMsg is set and differs from the previous state's. The
        // second identical failure is counted only if errorMsg was cleared in between.
        bloc->listen(&context, [&errors](const AccountUserState &previous, const AccountUserState &current) {
            if (current.errorMsg && previous.errorMsg != current.errorMsg) {
                errors.append(*current.errorMsg);
            }
        });
        for (int i = 0; i < 2; ++i) {
            // A fresh refusal is queued for each round, so each profile load fails with the same
            // text.
            f.backend.service().queueAccountReply("qvUserInfo", FakeReply::envelope(400, "Profile unavailable"));
            bloc->add(AccountUserEvent::getUserInfo());
            QTRY_COMPARE(errors.size(), i + 1);
        }
        QCOMPARE(errors, QStringList({"Profile unavailable", "Profile unavailable"}));
    }
};

QTEST_MAIN(AccountUserBlocTest)
#include "tst_account_user_bloc.moc"
