/*
 * Drives PortalBloc against a fake backend and checks what it changes: its own state, the shared
 * font list, the saved sign-in and its effects (toasts, the loading indicator, the installer step
 * and the link opener). Each test queues canned replies on the fake service, builds a fresh bloc
 * with make(), adds events and then waits with QTRY macros for the outcome. init gives every test
 * its own data folder, settings store and backend, and installs a link opener that records
 * addresses instead of opening them. cleanup removes that opener before tearing the rest down.
 * Data-driven tests pair a _data function that lists rows with a test that fetches them.
 */
#include "portal_test_util.h"
#include "await_task.h"
#include "fake_backend.h"
#include "local_store_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <exception/app_exception.h>
#include <feature/portal/portal_bloc.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>
#include <model/remote/service_settings.h>
#include <model/repository/client_repository.h>
#include <model/repository/resource_repository.h>
#include <util/launch_url_util.h>
#include <model/data/singleton.h>

// Registered so that QTest columns and QFETCH can carry a signed-in user; an empty pointer stands
// for nobody signed in.
Q_DECLARE_METATYPE(std::shared_ptr<const tessivane::ClientEntity>)

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;
using fake::FakeReply;

namespace {

// Path on the fake service for the font list request; tests queue replies on it and count the
// requests made to it.
const QString fontPath = QStringLiteral("api/tem.app_shared/getNewFontList");
// A 24-byte text repeated 4000 times gives 96000 bytes, so a reply cut into 16000-byte pieces
// arrives in six parts and progress can be reported more than once.
const QByteArray packageBytes = QByteArray("installer package bytes ").repeated(4000);

// toHex yields lower-case hexadecimal; the capital-letter row upper-cases this value to show that
// the digest check ignores case.
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// One font entry with every field the service sends; only the name varies, because the tests look
// only at the names that end up in the list.
QJsonObject font(const QString &name)
{
    return {{"name", name},
            {"url", "http://fonts.example/" + name},
            {"md", ""},
            {"img_url", ""},
            {"install_name", name},
            {"is_me_sp", 0},
            {"sort", 1}};
}

// Update payload; "2.0.0" is the version updateCheckResult expects after a successful check, and
// is_force travels as the string "false" by default.
QJsonObject updateData(const QString &fileUrl, const QString &md5, const QString &isForce = "false")
{
    return {{"version", "2.0.0"},
            {"refresh_point_msg", "New things"},
            {"file_url", fileUrl},
            {"is_force", isForce},
            {"md5", md5}};
}

// code and msg sit at the top level; data is added only when given, so updateReply(500) has no
// data key at all.
FakeReply updateReply(int code, const QJsonValue &data = QJsonValue::Undefined, const QString &msg = "ok")
{
    QJsonObject body{{"code", code}, {"msg", msg}};
    if (!data.isUndefined()) {
        body.insert("data", data);
    }
    return FakeReply::json(body);
}

// The fixed user id and token are the values shopKeyCarriesTheSignIn expects inside its key. A
// null phone or email leaves that field unset, while an empty string sets it empty, so rows can
// tell "no phone" apart from "empty phone".
std::shared_ptr<const ClientEntity> user(const QString &phone, const QString &email)
{
    auto entity = std::make_shared<ClientEntity>();
    entity->clientId = 7;
    entity->userId = QStringLiteral("u7");
    entity->token = QStringLiteral("tok/en+7");
    if (!phone.isNull()) {
        entity->phone = phone;
    }
    if (!email.isNull()) {
        entity->email = email;
    }
    return entity;
}

/// What the state machine did outside its state. The loading indicator's texts are listed,
/// "(none)" for taking it away; the installer step fails with `installFailure` when it is set.
struct Effects
{
    QStringList toasts;
    QStringList loading;
    // Each path the installer step was asked to open, recorded before any failure is thrown, so a
    // failed install still shows what was tried.
    QStringList installed;
    std::optional<QString> installFailure;

    // The lambdas capture this, so whichever bloc receives these effects writes into this object;
    // make() binds a fresh copy for each bloc.
    PortalEffects bind()
    {
        return PortalEffects{
            .toast = [this](const QString &text) { toasts.append(text); },
            .showLoading = [this](const std::optional<QString> &text) { loading.append(text.value_or("(none)")); },
            .installApp = [this](QString path) -> QCoro::Task<> {
                installed.append(path);
                if (installFailure) {
                    // Thrown inside the coroutine, so the failure reaches the bloc when it awaits
                    // the task; aPackageThatCannotBeOpenedIsShownWhereItLies finds this text in
                    // the error message.
                    throw AppException(*installFailure);
                }
                co_return;
            },
        };
    }
};

} // namespace

// Every fixture member is rebuilt in init and dropped in cleanup, so no test sees replies, files
// or effects left over from another.
class PortalBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Local settings store; pageChangesAndSignOut writes the saved client id through it.
    std::unique_ptr<LocalStoreFixture> m_settings;
    // Temporary folder used as XDG_DATA_HOME for the test; it is removed again in cleanup.
    std::unique_ptr<QTemporaryDir> m_data;
    Effects m_effects;
    // Addresses handed to the link opener in place of a browser, in the order they were opened.
    QStringList m_opened;

    // Both repositories share the backend's single business service, so every request made by the
    // bloc lands on the one fake service; ClientRepository gets nullptr as its first argument.
    std::shared_ptr<PortalBloc> make()
    {
        auto service = m_backend->businessService();
        return makeBloc<PortalBloc>(std::make_shared<ClientRepository>(nullptr, service),
                                    std::make_shared<ResourceRepository>(service),
                                    m_effects.bind());
    }

    fake::FakeService &service() { return m_backend->service(); }

    /// Runs the check that puts an update into the state.
    void receiveUpdate(PortalBloc &bloc, const QJsonObject &data)
    {
        // Queued before the event is added, so the reply is waiting when the request goes out; the
        // check counts as a user action, and the wait ends once the state holds the update that
        // the download tests start from.
        service().queueReply(updatePath, updateReply(200, data));
        bloc.add(portal::PortalEvent::checkUpdate(true));
        QTRY_VERIFY(bloc.state().upgradeAppData);
    }

private Q_SLOTS:
    // English strings, so toast and error texts can be compared with English literals.
    void initTestCase() { S::load(intl::Locale("en")); }

    void init()
    {
        // Created and exported before the store and backend are built, so anything they put under
        // the data home goes into this folder.
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        m_settings = std::make_unique<LocalStoreFixture>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->showFirstScreen();
        // Clears what the previous test recorded.
        m_effects = {};
        m_opened.clear();
        // Returning true reports every open as successful to the code under test.
        LaunchUrlUtil::setOpenerForTesting([this](const QString &link) {
            m_opened.append(link);
            return true;
        });
    }

    void cleanup()
    {
        // The opener goes first so nothing records into this object after the test; the backend is
        // then dropped before the settings and the data folder it may use.
        LaunchUrlUtil::setOpenerForTesting({});
        m_backend.reset();
        m_settings.reset();
        m_data.reset();
    }

    void fontListJoinsGroupsBehindTheDefaultFont_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("expected");
        const QString fallback = QStringLiteral("kept from before");
        // The default font name always comes first, followed by each group's fonts in the order
        // received: default, A, B, C.
        QTest::newRow("two groups")
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonArray{QJsonObject{{"name", "g1"},
                                                          {"list", QJsonArray{font("A"), font("B")}}},
                                              QJsonObject{{"name", "g2"}, {"list", QJsonArray{font("C")}}}})
            << QStringList{"\u963F\u91CC\u5DF4\u5DF4\u666E\u60E0\u4F53", "A", "B", "C"};
        // An empty name and one other listed name are left out; only D follows the default font
        // name.
        QTest::newRow("unusable names dropped")
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonArray{QJsonObject{{"name", "g1"},
                                                          {"list",
                                                           QJsonArray{font(""),
                                                                      font("\u88C5\u7532\u660E\u671D\u4F53"),
                                                                      font("D")}}}})
            << QStringList{"\u963F\u91CC\u5DF4\u5DF4\u666E\u60E0\u4F53", "D"};
        // A group without a list still produces the default font name on its own.
        QTest::newRow("empty group") << FakeReply::envelope(200, "ok", QJsonArray{QJsonObject{{"name", "g"}}})
                                     << QStringList{"\u963F\u91CC\u5DF4\u5DF4\u666E\u60E0\u4F53"};
        // A service error (500 in the envelope) and a bare 502 status both leave the list seeded
        // before the event untouched.
        QTest::newRow("service error keeps the list")
            << FakeReply::envelope(500, "busy") << QStringList{fallback};
        QTest::newRow("network error keeps the list") << FakeReply::statusOnly(502) << QStringList{fallback};
    }
    void fontListJoinsGroupsBehindTheDefaultFont()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, expected);
        // Seeds the shared list with a known entry so the error rows can show it survives.
        Singleton::instance().fontList = {FontModel{QStringLiteral("kept from before"), QString()}};
        service().queueReply(fontPath, reply);
        auto bloc = make();
        bloc->add(portal::PortalEvent::getFontList());
        // Waiting for exactly one request proves the event reached the network once and only once.
        QTRY_COMPARE(service().requestsTo(fontPath).size(), 1);
        QStringList names;
        // The lambda rebuilds names on each try, because QTRY_VERIFY re-evaluates the expression
        // until it holds or times out.
        QTRY_VERIFY([&] {
            names.clear();
            for (const FontModel &f : Singleton::instance().fontList) {
                names.append(f.name);
            }
            return names == expected;
        }());
        // Nothing reaches the screen either way.
        QCOMPARE(bloc->state(), portal::PortalState{});
    }

    void updateCheckResult_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("isUserAction");
        QTest::addColumn<bool>("updateKept");
        QTest::addColumn<QStringList>("toasts");
        const QJsonObject data = updateData("https://dl.example/p.dmg", "abc");
        QTest::newRow("new version, automatic") << updateReply(200, data) << false << true << QStringList{};
        QTest::newRow("new version, asked") << updateReply(200, data) << true << true << QStringList{};
        // Code 500 means no newer version: a toast says so only when the user asked, and the
        // automatic row below stays silent.
        QTest::newRow("latest, asked") << updateReply(500, QJsonValue::Undefined, "none")
                                       << true << false << QStringList{"This is the latest version"};
        QTest::newRow("latest, automatic") << updateReply(500) << false << false << QStringList{};
        // Any other code shows the service's own msg as a toast, again only when asked.
        QTest::newRow("other code, asked") << updateReply(403, QJsonValue::Undefined, "Not for this platform")
                                           << true << false << QStringList{"Not for this platform"};
        QTest::newRow("other code, automatic") << updateReply(403) << false << false << QStringList{};
        // A 200 reply whose data lacks the expected fields keeps no update and shows no toast,
        // even when asked.
        QTest::newRow("unreadable data, asked")
            << updateReply(200, QJsonObject{{"version", "2"}}) << true << false << QStringList{};
        // With no usable reply at all, a check the user asked for still shows no toast.
        QTest::newRow("no reply, asked") << FakeReply::statusOnly(502) << true << false << QStringList{};
    }
    void updateCheckResult()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, isUserAction);
        QFETCH(bool, updateKept);
        QFETCH(QStringList, toasts);
        service().queueReply(updatePath, reply);
        auto bloc = make();
        // Counts state changes, so the rows that keep nothing can prove the state was never
        // touched.
        QSignalSpy changes(bloc.get(), &BlocBase::stateChanged);
        bloc->add(portal::PortalEvent::checkUpdate(isUserAction));
        QTRY_COMPARE(service().requestsTo(updatePath).size(), 1);
        if (updateKept) {
            QTRY_VERIFY(bloc->state().upgradeAppData);
            QCOMPARE(bloc->state().upgradeAppData->version, QStringLiteral("2.0.0"));
            QCOMPARE(bloc->state().isUserAction, isUserAction);
        } else {
            // For rows expecting no toasts this passes at once; the 50 ms wait then gives a late
            // toast or a late state change time to appear.
            QTRY_COMPARE(m_effects.toasts, toasts);
            QTest::qWait(50);
            QCOMPARE(changes.size(), 0);
        }
        QCOMPARE(m_effects.toasts, toasts);
        QVERIFY(!bloc->state().errorMsg);
    }

    void downloadedPackageIsCheckedWhenComplete_data()
    {
        QTest::addColumn<FakeReply>("file");
        QTest::addColumn<bool>("upperCaseDigest");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("progressShown");
        QTest::addColumn<QString>("error");
        // 96000 bytes delivered in one go; the two copies below change only how the body arrives.
        const FakeReply whole = FakeReply::bytes(packageBytes, "application/octet-stream");
        FakeReply inPieces = whole;
        // Six pieces, 5 ms apart, so the download reports progress several times before it
        // completes.
        inPieces.pieceSize = 16000;
        inPieces.piecePause = std::chrono::milliseconds(5);
        FakeReply noLength = whole;
        noLength.withoutContentLength = true;
        const QString good = md5Hex(packageBytes);
        QTest::newRow("matching digest") << inPieces << false << good << true << true << QString();
        QTest::newRow("digest in capitals") << whole << true << good << true << true << QString();
        // Without a length there is no progress at all: the package is still checked and opened.
        QTest::newRow("no length") << noLength << false << good << true << false << QString();
        // A wrong digest and an empty digest fail alike with the same message, and nothing is
        // opened.
        QTest::newRow("digest mismatch") << whole << false << md5Hex("other") << false << true
                                         << "Download failed (MD5 mismatch)";
        QTest::newRow("no digest") << whole << false << QString("") << false << true
                                   << "Download failed (MD5 mismatch)";
        // The error text embeds the HTTP client's own message for the 404 status.
        QTest::newRow("not found") << FakeReply::statusOnly(404) << false << good << false << false
                                   << "Download failed (HttpClientException [badResponse]: Http status error [404])";
    }
    void downloadedPackageIsCheckedWhenComplete()
    {
        QFETCH(FakeReply, file);
        QFETCH(bool, upperCaseDigest);
        QFETCH(QString, digest);
        QFETCH(bool, opened);
        QFETCH(bool, progressShown);
        QFETCH(QString, error);
        service().queueReply("files/p.dmg", file);
        auto bloc = make();
        QStringList loadTexts;
        QObject context;
        // Records each new non-empty loadMsg, which is the progress text shown in the state; the
        // loading effect in m_effects is tracked separately.
        bloc->listen(&context, [&](const portal::PortalState &previous, const portal::PortalState &current) {
            if (current.loadMsg != previous.loadMsg && current.loadMsg) {
                loadTexts.append(*current.loadMsg);
            }
        });
        receiveUpdate(*bloc,
                      updateData(service().url("files/p.dmg").toString(),
                                 upperCaseDigest ? digest.toUpper() : digest));
        bloc->add(portal::PortalEvent::downloadUpdate());
        // The same update cannot be downloaded (or announced) twice.
        QVERIFY(!bloc->state().upgradeAppData);
        // Finds no update left in the state and does nothing, which the single request counted at
        // the end confirms.
        bloc->add(portal::PortalEvent::downloadUpdate());

        const QString path = PortalBloc::packagePath();
        if (opened) {
            QTRY_COMPARE(m_effects.installed, QStringList{path});
            // On success the loading effect shows "Download successful" once and is not taken away
            // afterwards.
            QCOMPARE(m_effects.loading, QStringList{"Download successful"});
            QFile stored(path);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), packageBytes);
            QVERIFY(!bloc->state().errorMsg);
        } else {
            QTRY_VERIFY(bloc->state().errorMsg);
            QCOMPARE(*bloc->state().errorMsg, error);
            // A download that fails leaves no file at the package path.
            QVERIFY(!QFile::exists(path));
            QVERIFY(m_effects.installed.isEmpty());
            QVERIFY(m_effects.loading.isEmpty());
        }
        // Whatever the outcome, the progress text is cleared by the end.
        QVERIFY(!bloc->state().loadMsg);
        QCOMPARE(service().requestsTo("files/p.dmg").size(), 1);
        // Progress appears exactly when the reply declares a length and the body arrives; the 404
        // and no-length rows show none.
        QCOMPARE(!loadTexts.isEmpty(), progressShown);
        for (const QString &text : loadTexts) {
            QVERIFY2(text.startsWith("Downloading ("), qPrintable(text));
        }
        if (progressShown) {
            // The last progress text reports the whole file.
            QCOMPARE(loadTexts.last(), QStringLiteral("Downloading (100%)"));
        }
    }

    void aPackageThatCannotBeOpenedIsShownWhereItLies()
    {
        service().queueReply("files/p.dmg", FakeReply::bytes(packageBytes, "application/octet-stream"));
        // The package downloads and passes its check; only the installer step fails, with this
        // text.
        m_effects.installFailure = QStringLiteral("xdg-open ended with code 3");
        auto bloc = make();
        receiveUpdate(*bloc, updateData(service().url("files/p.dmg").toString(), md5Hex(packageBytes)));
        bloc->add(portal::PortalEvent::downloadUpdate());
        QTRY_VERIFY(bloc->state().errorMsg);
        // The folder is shown with native separators, computed here the same way the expected
        // message is built.
        const QString folder = QDir::toNativeSeparators(QFileInfo(PortalBloc::packagePath()).absolutePath());
        QCOMPARE(*bloc->state().errorMsg,
                 QStringLiteral("The update was downloaded but could not be opened (xdg-open ended with code 3). "
                                "It is in the folder %1: open it from there.")
                     .arg(folder));
        // The busy box went away again; the package stays for the user to open.
        QCOMPARE(m_effects.loading, (QStringList{"Download successful", "(none)"}));
        QCOMPARE(m_effects.installed, QStringList{PortalBloc::packagePath()});
        QVERIFY(QFile::exists(PortalBloc::packagePath()));
        QVERIFY(!bloc->state().loadMsg);
    }

    void packageAddressMustBeEncrypted_data()
    {
        QTest::addColumn<QString>("address");
        // Any address that is not https is refused before a download starts, an empty one
        // included.
        QTest::newRow("plain http elsewhere") << "http://dl.example/p.dmg";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://dl.example/p.dmg";
        QTest::newRow("no address") << "";
    }
    void packageAddressMustBeEncrypted()
    {
        QFETCH(QString, address);
        auto bloc = make();
        receiveUpdate(*bloc, updateData(address, md5Hex(packageBytes)));
        bloc->add(portal::PortalEvent::downloadUpdate());
        // Each refused address gives the same message, and neither the installer nor the package
        // file is touched.
        QTRY_COMPARE(bloc->state().errorMsg,
                     std::optional(QStringLiteral("Download failed (Not an https address)")));
        QVERIFY(m_effects.installed.isEmpty());
        QVERIFY(!QFile::exists(PortalBloc::packagePath()));
    }

    void aFailedDownloadLeavesAnOlderPackageNowhere()
    {
        // A package of an earlier run is replaced, also when the new one fails its check.
        QFile old(PortalBloc::packagePath());
        // A leftover package from an earlier run sits at the path before the download starts.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old package");
        old.close();
        service().queueReply("files/p.dmg", FakeReply::bytes(packageBytes, "application/octet-stream"));
        auto bloc = make();
        // The digest belongs to the old contents, so the new body fails its check; the old file
        // must be gone as well.
        receiveUpdate(*bloc, updateData(service().url("files/p.dmg").toString(), md5Hex("old package")));
        bloc->add(portal::PortalEvent::downloadUpdate());
        QTRY_VERIFY(bloc->state().errorMsg);
        QVERIFY(!QFile::exists(PortalBloc::packagePath()));
    }

    void shopAndMakerPages_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<std::shared_ptr<const ClientEntity>>("signedIn");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("expected");
        const QString site = "https://www.maker.example";
        const QString shop = "https://shop.maker.example/";
        const std::shared_ptr<const ClientEntity> nobody;
        QTest::newRow("help") << site << shop << nobody << "help"
                              << "https://www.maker.example/helpDetail?";
        // A trailing slash on the site is not doubled when the page path is appended.
        QTest::newRow("download") << site + "/" << shop << nobody << "download"
                                  << "https://www.maker.example/download?";
        QTest::newRow("shop, nobody signed in") << site << shop << nobody << "shop"
                                                << "https://shop.maker.example/";
        // A shop address without a slash is opened with one added.
        QTest::newRow("shop, without slash") << site << "https://shop.maker.example" << nobody
                                             << "shop" << "https://shop.maker.example/";
        // An empty site and one that is not a web address both open nothing at all.
        QTest::newRow("no web site set") << "" << shop << nobody << "help" << "";
        QTest::newRow("web site not a web address") << "javascript:alert(1)//" << shop << nobody
                                                    << "help" << "";
    }
    void shopAndMakerPages()
    {
        QFETCH(QString, website);
        QFETCH(QString, shop);
        QFETCH(std::shared_ptr<const ClientEntity>, signedIn);
        QFETCH(QString, event);
        QFETCH(QString, expected);
        ServiceSettings settings = ServiceSettings::current();
        settings.websiteUrl = website;
        settings.shopUrl = shop;
        ServiceSettings::setCurrent(settings);
        auto bloc = make();
        // Picks the event for the row's name; any name other than help or download opens the shop.
        bloc->add(event == "help"       ? portal::PortalEvent::helpCenter()
                  : event == "download" ? portal::PortalEvent::downloadCenter()
                                        : portal::PortalEvent::openStore());
        // Opening happens synchronously: exactly one address, or none when the row expects
        // nothing.
        QCOMPARE(m_opened, expected.isEmpty() ? QStringList{} : QStringList{expected});
        QCOMPARE(bloc->state(), portal::PortalState{});
    }

    void shopKeyCarriesTheSignIn_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("json");
        // The phone is used as the account when it is non-empty.
        QTest::newRow("phone") << "13800000000" << "a@b.example"
                               << QByteArray("{\"account\":\"13800000000\",\"auth_token\":\"tok/en+7\",\"user_id\":\"u7\",\"appid\":\"app-1\"}");
        // An empty phone and a missing phone both fall back to the e-mail address.
        QTest::newRow("empty phone: e-mail") << "" << "a@b.example"
                                             << QByteArray("{\"account\":\"a@b.example\",\"auth_token\":\"tok/en+7\",\"user_id\":\"u7\",\"appid\":\"app-1\"}");
        // A quote in the address is escaped as JSON inside the key.
        QTest::newRow("no phone: e-mail") << QString() << "a\"b@c.example"
                                          << QByteArray("{\"account\":\"a\\\"b@c.example\",\"auth_token\":\"tok/en+7\",\"user_id\":\"u7\",\"appid\":\"app-1\"}");
        // With neither set, the account is an empty string and the other fields stay.
        QTest::newRow("neither") << QString() << QString()
                                 << QByteArray("{\"account\":\"\",\"auth_token\":\"tok/en+7\",\"user_id\":\"u7\",\"appid\":\"app-1\"}");
    }
    void shopKeyCarriesTheSignIn()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QByteArray, json);
        ServiceSettings settings = ServiceSettings::current();
        settings.shopUrl = "https://shop.maker.example/";
        settings.accountAppId = "app-1";
        ServiceSettings::setCurrent(settings);
        // Setting the user triggers a profile request; a queued error reply answers it so it does
        // not affect the shop key.
        service().queueAccountReply("qvUserInfo", FakeReply::envelope(500, "later"));
        auto bloc = make();
        bloc->add(portal::PortalEvent::clientEntityChange(user(phone, email)));
        bloc->add(portal::PortalEvent::openStore());
        QCOMPARE(m_opened.size(), 1);
        const QString prefix = "https://shop.maker.example/?key=";
        QVERIFY(m_opened.first().startsWith(prefix));
        const QByteArray key = m_opened.first().mid(prefix.size()).toLatin1();
        // The key is the compact JSON encoded as Base64; AbortOnBase64DecodingErrors stops
        // decoding at any character outside the alphabet, so a wrongly encoded key fails the
        // comparison.
        QCOMPARE(QByteArray::fromBase64(key, QByteArray::AbortOnBase64DecodingErrors), json);
    }

    void userInfoFollowsTheUser_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<std::optional<QString>>("error");
        // A successful reply fills the profile, and the test reads its nickname.
        QTest::newRow("profile") << FakeReply::envelope(200,
                                                       "ok",
                                                       QJsonObject{{"username", "ann"},
                                                                   {"head_pic", "https://h.example/a.png"},
                                                                   {"birthday", 0},
                                                                   {"nickname", "Annie"},
                                                                   {"sex", 2},
                                                                   {"autograph", ""},
                                                                   {"trade", 0},
                                                                   {"custom_trade", ""}})
                                 << "Annie" << std::optional<QString>();
        // Code 500 turns the service's msg into the state's error.
        QTest::newRow("service error") << FakeReply::envelope(500, "No such user") << QString()
                                       << std::optional<QString>("No such user");
        // Code 501 sets no error at all.
        QTest::newRow("expired sign-in says nothing") << FakeReply::envelope(501, "expired") << QString()
                                                      << std::optional<QString>();
    }
    void userInfoFollowsTheUser()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, nickname);
        QFETCH(std::optional<QString>, error);
        service().queueAccountReply("qvUserInfo", reply);
        auto bloc = make();
        const auto signedIn = user("1", QString());
        bloc->add(portal::PortalEvent::clientEntityChange(signedIn));
        QCOMPARE(bloc->state().clientEntity, signedIn);
        // One request to the account path, carrying the user id "u7" set by user().
        QTRY_COMPARE(service().requestsTo(fake::FakeService::accountPath).size(), 1);
        QCOMPARE(service().requestsTo(fake::FakeService::accountPath).first().json.value("userId").toString(),
                 QStringLiteral("u7"));
        if (!nickname.isEmpty()) {
            QTRY_VERIFY(bloc->state().userInfoData);
            QCOMPARE(bloc->state().userInfoData->nickname, nickname);
        }
        QTRY_COMPARE(bloc->state().errorMsg, error);
        // Waits again and re-checks, so an error that arrives late still fails the test.
        QTest::qWait(50);
        QCOMPARE(bloc->state().errorMsg, error);
    }

    void pageChangesAndSignOut()
    {
        // A saved client id of 7 gives the sign-out something to clear.
        m_settings->setRawSetting("login_client_id", 7);
        auto bloc = make();
        bloc->add(portal::PortalEvent::changePortalType(PortalType::CloudData));
        // Compared as strings, so a failure prints readable page names.
        QCOMPARE(toString(bloc->state().portalType), toString(PortalType::CloudData));
        const portal::PortalState before = bloc->state();
        bloc->add(portal::PortalEvent::logout());
        QVERIFY(!CacheUtil::getLoginClientId());
        // Sign-out clears the saved client id but leaves the state exactly as it was before.
        QCOMPARE(bloc->state(), before);
    }
};

// Creates the application object and runs every private slot in declaration order, each between
// init and cleanup.
QTEST_MAIN(PortalBlocTest)
#include "tst_portal_bloc.moc"
