#pragma once

#include "../widget/widget_test_util.h"
#include "fake_backend.h"
#include "local_store_fixture.h"
#include "portal_menu_util.h"

#include <QTemporaryDir>
#include <QTest>

#include <common/navigator.h>
#include <common/provider.h>
#include <fake_service/account_samples.h>
#include <feature/app/app_bloc.h>
#include <feature/portal/portal_page.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/portal/portal_user_box.h>
#include <model/entity/client_entity.h>
#include <model/local/credential_store.h>
#include <tessivane_app.h>
#include <util/launch_url_util.h>
#include <widget/network_image_loader.h>

/// The application started on the main window against a fake web service, in an empty data
/// folder and settings file of its own, with links recorded instead of opened.
class PortalAppFixture
{
public:
    PortalAppFixture()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_CACHE_HOME", m_data.filePath("cache").toUtf8());
        // The picture loader outlives the fixture: its cache moves into this one's folder.
        tessivane::NetworkImageLoader::instance().setCacheDirectory(m_data.filePath("cache/images"));
        m_backend.showFirstScreen();
        tessivane::LaunchUrlUtil::setOpenerForTesting([this](const QString &link) {
            opened.append(link);
            return true;
        });
    }

    ~PortalAppFixture()
    {
        widget_test::closeAllOverlays();
        app.reset();
        tessivane::LaunchUrlUtil::setOpenerForTesting({});
        tessivane::OverlayDialog::setHostWindow(nullptr);
    }

    tessivane::fake::FakeService &service() { return m_backend.service(); }
    tessivane::test::FakeBackend &backend() { return m_backend; }
    LocalStoreFixture &settings() { return m_settings; }

    /// Starts the application on "/portal" in English (or Chinese).
    void start(const QString &language = QStringLiteral("en"))
    {
        tessivane::TessivaneApp::Options options;
        options.startTime = QDateTime::currentDateTime();
        options.store = m_settings.openStore();
        options.credentials = credentials;
        options.savedLocale = tessivane::intl::Locale(language);
        options.initialRoute = QStringLiteral("/portal");
        app = std::make_unique<tessivane::TessivaneApp>(options);
        app->resize(tessivane::PortalPage::kWindowSize);
        app->move(30, 30);
        app->show();
        tessivane::OverlayDialog::setHostWindow(app.get());
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

    tessivane::AppBloc &appBloc() { return tessivane::read<tessivane::AppBloc>(app.get()); }

    /// The main window on top of the navigator (nullptr when another route is on top).
    tessivane::PortalPage *page() const
    {
        return qobject_cast<tessivane::PortalPage *>(app->navigator()->currentRoute()->page());
    }

    /// A press on row `row` of the main window's navigation.
    void pressNavigationRow(int row)
    {
        QWidget *widget = page()->navigation()->row(row);
        QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }

    /// Signs in as a person does: the user box, the account and password, the policy box, the
    /// button. Returns the sign-in dialog, which stays open while the sign-in is under way.
    QWidget *trySignIn(const QString &account, const QString &password)
    {
        QTest::mousePress(page()->userBox(), Qt::LeftButton, {}, page()->userBox()->rect().center());
        if (!QTest::qWaitFor([] {
                return widget_test::topView() != nullptr
                       && widget_test::topView()->objectName() == QStringLiteral("account_login_dialog");
            })) {
            return nullptr;
        }
        QWidget *login = widget_test::topView();
        widget_test::typeText(login, "account", account);
        widget_test::typeText(login, "secret", password);
        widget_test::click(login->findChild<QWidget *>(QStringLiteral("policy_box")));
        widget_test::click(login->findChild<QWidget *>(QStringLiteral("login")));
        return login;
    }

    /// Signs `user` in through the app state, as the sign-in dialog does.
    void signIn(std::shared_ptr<const tessivane::ClientEntity> user)
    {
        appBloc().add(tessivane::app::AppEvent::loginStatusChange(std::move(user)));
    }

    /// The sample user of the fake service's sample data, as a sign-in returns it (the
    /// service's sample routes must be added).
    std::shared_ptr<const tessivane::ClientEntity> sampleUser()
    {
        const tessivane::fake::AccountSamples *samples = tessivane::fake::AccountSamples::of(service());
        if (samples == nullptr || samples->users().isEmpty()) {
            qFatal("the fake service has no sample user: add its sample routes first");
        }
        const tessivane::fake::AccountSamples::User &sample = samples->users().first();
        auto entity = std::make_shared<tessivane::ClientEntity>();
        entity->clientId = sample.id;
        entity->userId = QString::number(sample.id);
        entity->username = sample.username;
        entity->phone = sample.phone;
        entity->email = sample.email;
        entity->token = sample.token;
        return entity;
    }

    static std::shared_ptr<const tessivane::ClientEntity> user(qint64 id = 5)
    {
        auto entity = std::make_shared<tessivane::ClientEntity>();
        entity->clientId = id;
        entity->userId = QStringLiteral("u%1").arg(id);
        entity->username = QStringLiteral("user%1").arg(id);
        entity->phone = QStringLiteral("1380000000%1").arg(id);
        entity->token = QStringLiteral("token%1").arg(id);
        return entity;
    }

    std::unique_ptr<tessivane::TessivaneApp> app;
    QStringList opened;
    /// Where the application keeps the sign-in tokens.
    std::shared_ptr<tessivane::CredentialStore> credentials = std::make_shared<tessivane::MemoryCredentialStore>();

private:
    QTemporaryDir m_data;
    tessivane::test::FakeBackend m_backend;
    LocalStoreFixture m_settings;
};
