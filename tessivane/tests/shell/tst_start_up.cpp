#include "await_task.h"
#include "common/navigator.h"
#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/splash/splash_bloc.h"
#include "feature/splash/splash_page.h"
#include "generated/l10n.h"
#include "local_store_fixture.h"
#include "main.h"
#include "model/entity/client_entity.h"
#include "model/local/cache_util.h"
#include "model/local/credential_store.h"
#include "model/local/local_client_store.h"
#include "model/remote/business_service.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"
#include "tessivane_app.h"
#include "util/dir_holder.h"
#include "util/string_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;

namespace {

ClientEntity user(qint64 id, const QString &token)
{
    ClientEntity entity;
    entity.clientId = id;
    entity.userId = QString::number(id);
    entity.username = QStringLiteral("user%1").arg(id);
    entity.token = token;
    return entity;
}

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }

    void init()
    {
        // Each case starts on an empty machine: own data folder and settings file.
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        CacheUtil::setSettingsFile(m_data->filePath("settings.ini"));
    }

    void cleanup()
    {
        CacheUtil::setSettingsFile(QString());
        m_data.reset();
    }

    void firstStartReachesTheMainWindow()
    {
        std::unique_ptr<TessivaneApp> app(test::await(tessivane::main()));
        QVERIFY(app);
        QVERIFY(!read<AppBloc>(app.get()).state().locale);
        QVERIFY(!read<AppBloc>(app.get()).state().colorTheme);
        // The start screen hands over to the main window with nobody signed in.
        QTRY_COMPARE(app->navigator()->currentRoute()->name(), QStringLiteral("/portal"));
        QCOMPARE(app->navigator()->routes().size(), 1);
        QVERIFY(!read<AppBloc>(app.get()).state().currentUser);
        // Route names are exact.
        QVERIFY_THROWS_EXCEPTION(RouteException, app->navigator()->pushRoute("/Portal"));
        QCOMPARE(app->navigator()->routes().size(), 1);
    }

    // What a run that ended badly left goes at the start: a preview's template file, in a folder
    // that no program holds any more. The saved templates beside it stay.
    void leftoversOfEndedRunsGoAtStart()
    {
        const QDir templates(DirHolder::getTemplateDic());
        const QString saved = templates.filePath(StringUtil::getTemplateName(true));
        const QString left = templates.filePath(QStringLiteral("preview-999999999-AbC123"));
        QVERIFY(QDir().mkdir(left));
        for (const QString &path : {saved, left + QStringLiteral("/.lock"),
                                    left + QLatin1Char('/') + StringUtil::getTemplateName(true)}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        std::unique_ptr<TessivaneApp> app(test::await(tessivane::main()));
        QVERIFY(app);
        QTRY_VERIFY(!QFileInfo::exists(left));
        QCOMPARE(templates.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QFileInfo(saved).fileName()});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    void savedChoicesAreRestored()
    {
        CacheUtil::setSelectLocale(intl::Locale("en"));
        QSettings(m_data->filePath("settings.ini"), QSettings::IniFormat).setValue("color_theme", "dart");
        std::unique_ptr<TessivaneApp> app(test::await(tessivane::main()));
        const app::AppState &state = read<AppBloc>(app.get()).state();
        QCOMPARE(state.locale, std::optional(intl::Locale("en")));
        QCOMPARE(state.colorTheme, std::optional(ColorTheme::Dark));
    }

    void unknownDatabaseVersionStopsStartUp_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("3") << QVariant(3) << "Unknown version: 3";
        QTest::newRow("0") << QVariant(0) << "Unknown version: 0";
    }
    void unknownDatabaseVersionStopsStartUp()
    {
        QFETCH(QVariant, version);
        QFETCH(QString, message);
        QSettings(m_data->filePath("settings.ini"), QSettings::IniFormat).setValue("db_version", version);
        try {
            test::await(tessivane::main());
            QFAIL("start-up went on");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        // The store was opened before the check; no screen was built.
        QVERIFY(QDir(m_data->path()).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size() > 0);
        QVERIFY(globalNavigatorKey().currentState() == nullptr);
    }

    void splashRestoresTheSavedUserAmongThree_data()
    {
        QTest::addColumn<std::optional<qint64>>("saved");
        QTest::addColumn<std::optional<qint64>>("restored");
        QTest::newRow("second of three") << std::optional<qint64>(2) << std::optional<qint64>(2);
        QTest::newRow("nothing saved") << std::optional<qint64>() << std::optional<qint64>();
        QTest::newRow("saved but not stored") << std::optional<qint64>(9) << std::optional<qint64>();
        QTest::newRow("stored without token") << std::optional<qint64>(3) << std::optional<qint64>();
    }
    void splashRestoresTheSavedUserAmongThree()
    {
        QFETCH(std::optional<qint64>, saved);
        QFETCH(std::optional<qint64>, restored);
        LocalStoreFixture fixture;
        auto credentials = std::make_shared<MemoryCredentialStore>();
        auto clients = std::make_shared<LocalClientStore>(fixture.openStore(), credentials);
        test::await(clients->saveClient(user(1, "t1")));
        test::await(clients->saveClient(user(2, "t2")));
        test::await(clients->saveClient(user(3, "")));
        CacheUtil::setLoginClientId(saved);

        auto service = std::make_shared<BusinessService>(QUrl("http://127.0.0.1:9/"));
        auto bloc = makeBloc<SplashBloc>(std::make_shared<ClientRepository>(clients, service),
                                         std::make_shared<ResourceRepository>(service));
        bloc->add(splash::GetPrepareDataEvent{});
        QTRY_VERIFY(bloc->state().prepareData != nullptr);
        QVERIFY(!bloc->state().errorMsg);
        const auto &got = bloc->state().prepareData->user;
        QCOMPARE(got ? std::optional(got->clientId) : std::nullopt, restored);
    }

    void failedStartUpSaysWhyAndEndsWithCodeOne()
    {
        QSettings(m_data->filePath("settings.ini"), QSettings::IniFormat).setValue("db_version", 3);
        QString shown;
        // The message waits for the user; read it and press its button.
        QTimer::singleShot(0, this, [&] { pressModalButton(shown); });
        startApplication();
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(shown, QStringLiteral("Unknown version: 3"));
    }

    void unreadableStoredUsersOfferToRetry()
    {
        LocalStoreFixture fixture;
        std::shared_ptr<LocalStore> store = fixture.openStore();
        auto clients = std::make_shared<LocalClientStore>(store, std::make_shared<MemoryCredentialStore>());
        // The users' collection is gone: reading them fails.
        test::await(store->run([](QSqlDatabase &db) {
            QSqlQuery(db).exec(QStringLiteral("DROP TABLE ClientEntity"));
        }));
        auto service = std::make_shared<BusinessService>(QUrl("http://127.0.0.1:9/"));
        auto bloc = makeBloc<SplashBloc>(std::make_shared<ClientRepository>(clients, service),
                                         std::make_shared<ResourceRepository>(service));
        // The start screen over that state machine offers to end or to try again.
        QWidget root;
        ProviderScope::attach(&root)->provideValue(
            makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}));
        auto *route = new PageRoute(QStringLiteral("/splash"), &root);
        route->scope()->provideValue(bloc);
        route->setPage(new SplashPage(QDateTime::currentDateTime(), route));
        root.show();
        QTRY_VERIFY(bloc->state().errorMsg.has_value());
        QVERIFY(!bloc->state().errorMsg->isEmpty());
        QVERIFY(!bloc->state().prepareData);
        const auto buttonTexts = [&root] {
            QStringList texts;
            for (const QAbstractButton *b : root.findChildren<QAbstractButton *>()) {
                if (b->isVisible()) {
                    texts << b->text();
                }
            }
            return texts;
        };
        QTRY_VERIFY(buttonTexts().contains(S::current().retry()));
        QVERIFY(buttonTexts().contains(S::current().exit()));
    }

private:
    void pressModalButton(QString &shown)
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(20, this, [this, &shown] { pressModalButton(shown); });
            return;
        }
        shown = box->text();
        box->buttons().first()->click();
    }

    std::unique_ptr<QTemporaryDir> m_data;
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
