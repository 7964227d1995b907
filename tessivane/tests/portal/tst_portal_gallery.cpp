// Renders the main window in its main states, in Chinese and in English, to PNG files under
// <build>/tessivane/tests/portal/gallery/ for looking at, and checks each scene for what a
// picture shows at once: a caption (navigation title, pop-up row, dialog header, button) that
// wraps or is cut, and a dialog that is not drawn inside the main window.

#include "portal_test_util.h"
#include "portal_app_fixture.h"

#include <QTest>

#include <caption_fit.h>
#include <feature/account/login/account_login_dialog.h>
#include <feature/account/login/account_login_bloc.h>
#include <feature/account/register/account_register_dialog.h>
#include <feature/account/reset/account_reset_dialog.h>
#include <feature/cloud/data/cloud_data_bloc.h>
#include <feature/cloud/template/cloud_template_main_bloc.h>
#include <feature/home/banner_widget.h>
#include <feature/home/home_page.h>
#include <feature/portal/portal_bloc.h>
#include <feature/portal/portal_menu_panel.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/portal/portal_user_box.h>
#include <feature/portal/update/introduce_dialog.h>
#include <feature/share/share_bloc.h>
#include <generated/l10n.h>
#include <model/remote/service_settings.h>
#include <overlay_capture.h>
#include <widget/no_service_notice.h>
#include <widget/progress_dialog.h>
#include <widget/template_list_widget.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;
using fake::FakeReply;

namespace {

} // namespace

class PortalGalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    QString m_language;

    PortalAppFixture &f() { return *m_fixture; }

    void save(const QString &scene)
    {
        QApplication::processEvents();
        QVERIFY(test::saveGalleryScene(f().app.get(), QStringLiteral(TEST_BUILD_DIR "/gallery"), scene,
                                       m_language));
    }

    /// The captions the main window paints itself: navigation titles and pop-up rows.
    QList<test::PaintedCaption> paintedCaptions()
    {
        QList<test::PaintedCaption> captions;
        PortalSelectItemWidget *navigation = f().page() != nullptr ? f().page()->navigation() : nullptr;
        for (int i = 0; navigation != nullptr && i < navigation->itemList().size(); ++i) {
            captions.append({QStringLiteral("navigation row %1").arg(i), navigation->itemList()[i].title,
                             navigation->row(i)->font(), navigation->titleRect(i).size()});
        }
        for (PortalMenuPanel *menu : openMenus()) {
            const QStringList names = menu->accessibleName().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (int row = 0; row < names.size(); ++row) {
                captions.append({QStringLiteral("pop-up row %1").arg(row), names[row], menu->font(), menu->nameRect(row).size()});
            }
        }
        return captions;
    }

    /// What every scene must show: each caption on one line, the pop-ups at their width, and the
    /// dialogs inside the main window (no window of their own).
    void checkScene()
    {
        VERIFY_CAPTIONS_ON_ONE_LINE(f().app.get(), paintedCaptions());
        for (PortalMenuPanel *menu : openMenus()) {
            QCOMPARE(menu->box().width(), PortalMenuPanel::kWidth);
        }
        QCOMPARE(widget_test::visibleWindows(), QList<QWidget *>{f().app.get()});
        for (const QString &tag : OverlayDialog::openTags()) {
            QCOMPARE(OverlayDialog::view(tag)->window(), f().app.get());
        }
    }

    void scene(const QString &name)
    {
        checkScene();
        save(name);
    }

    void start()
    {
        f().service().addSampleRoutes();
        f().start(m_language);
        QTest::qWait(300);
    }

    void pressRow(int row) { f().pressNavigationRow(row); }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup()
    {
        m_fixture.reset();
    }

    void scenes_data() { widget_test::addLanguageRows(); }
    void scenes()
    {
        QFETCH(QString, language);
        m_language = language;
        start();
        scene("home_guest");
        // A wide window keeps the whole header picture.
        f().app->resize(1900, 800);
        QTest::qWait(100);
        scene("home_guest_wide");
        f().app->resize(PortalPage::kWindowSize);

        pressRow(8);
        tapMenuRow(openMenus().first(), 0);
        scene("settings_language");
        widget_test::closeAllOverlays();

        pressRow(7);
        scene("help_menu");
        widget_test::closeAllOverlays();

        // Signing in as a person does: the user box, then the dialog.
        QTest::mousePress(f().page()->userBox(), Qt::LeftButton, {}, f().page()->userBox()->rect().center());
        QTRY_VERIFY(widget_test::topView() != nullptr && widget_test::topView()->objectName() == QStringLiteral("account_login_dialog"));
        QWidget *login = widget_test::topView();
        scene("sign_in");
        AccountRegisterDialog(OverlayDialog::newTag()).show(login);
        QTRY_VERIFY(widget_test::topView()->objectName() == QStringLiteral("account_register_dialog"));
        scene("register");
        widget_test::click(widget_test::topView()->findChild<QWidget *>(QStringLiteral("close")));
        QTRY_COMPARE(widget_test::topView(), login);
        AccountResetDialog(OverlayDialog::newTag()).show(login);
        scene("reset_password");
        widget_test::closeAllOverlays();

        f().signIn(f().sampleUser());
        auto *home = qobject_cast<HomePage *>(f().page()->content());
        QTRY_VERIFY(home->grid());
        QTRY_VERIFY(home->banner());
        QTRY_VERIFY(f().page()->userBox()->showsPicture());
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(home->grid()), 20000);
        QTest::qWait(800);
        scene("home_signed_in");

        QTest::mousePress(f().page()->userBox(), Qt::LeftButton, {}, f().page()->userBox()->rect().center());
        scene("user_menu");
        widget_test::closeAllOverlays();

        widget_test::pressCard(home->grid(), 0, Qt::RightButton);
        scene("card_menu");
        widget_test::closeAllOverlays();

        pressRow(8);
        tapMenuRow(openMenus().first(), 1);
        QTRY_COMPARE(OverlayDialog::openTags().size(), 1);
        scene("update_dialog");
        widget_test::closeAllOverlays();

        // The busy box of a finished download, over the window.
        ProgressDialog busy(f().page());
        busy.setText(S::current().download_success());
        busy.show();
        scene("update_downloaded");
        busy.dismiss();

        pressRow(5);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/pdf"));
        scene("document_route");

        // The window narrowed to its smallest size keeps the navigation whole.
        f().app->navigator()->pop();
        f().app->resize(f().page()->minimumSize());
        QTest::qWait(100);
        scene("narrow");

        // And widened.
        f().app->resize(1900, 800);
        pressRow(0);
        QTest::qWait(100);
        scene("wide");
    }

    // A run without a web service: the notice on the pages that need one, said once in place (no
    // message box over it, no sign-in for the cloud pages), the same words when a sign-in is
    // tried.
    void noServiceScenes_data() { widget_test::addLanguageRows(); }
    void noServiceScenes()
    {
        QFETCH(QString, language);
        m_language = language;
        ServiceSettings settings = ServiceSettings::current();
        settings.serviceUrl.clear();
        ServiceSettings::setCurrent(settings);
        f().start(m_language);
        const std::optional<QString> message = S::current().error_no_service();
        QTRY_VERIFY(f().page()->content()->findChild<NoServiceNotice *>() != nullptr);
        scene("no_service_home");

        pressRow(1);
        QTRY_COMPARE(read<ShareBloc>(f().page()).state().errorMsg, message);
        // A page still loading shows the busy overlay a moment; a message box would stay.
        QTRY_COMPARE(OverlayDialog::openTags(), QStringList());
        scene("no_service_industry");
        pressRow(3);
        QTRY_VERIFY(f().page()->content()->findChild<NoServiceNotice *>() != nullptr);
        QTRY_COMPARE(OverlayDialog::openTags(), QStringList());
        scene("no_service_cloud_templates_guest");
        pressRow(4);
        QTRY_VERIFY(f().page()->content()->findChild<NoServiceNotice *>() != nullptr);
        QTRY_COMPARE(OverlayDialog::openTags(), QStringList());
        scene("no_service_cloud_data_guest");

        QVERIFY(f().trySignIn(QStringLiteral("13800000000"), QStringLiteral("Sample-2024")) != nullptr);
        QTRY_COMPARE(read<AccountLoginBloc>(f().page()).state().errorMsg, message);
        QTRY_COMPARE(OverlayDialog::openTags().size(), 2);
        scene("no_service_sign_in");
        widget_test::closeAllOverlays();

        // Somebody still signed in from a run that had a service.
        f().signIn(PortalAppFixture::user());
        pressRow(3);
        QTRY_COMPARE(read<CloudTemplateMainBloc>(f().page()).state().errorMsg, message);
        QTRY_COMPARE(OverlayDialog::openTags(), QStringList());
        scene("no_service_cloud_templates");
        // The cloud data page seen as a guest is the one shown again.
        pressRow(4);
        QTRY_VERIFY(f().page()->content()->findChild<NoServiceNotice *>() != nullptr);
        QTRY_COMPARE(OverlayDialog::openTags(), QStringList());
        scene("no_service_cloud_data");
        QVERIFY(f().service().requests().isEmpty());
    }
};

QTEST_MAIN(PortalGalleryTest)
#include "tst_portal_gallery.moc"
