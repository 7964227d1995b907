// Renders the account page, its dialogs and the feedback dialog and page in Chinese and in
// English to PNG files under <build>/tessivane/tests/account/gallery/ for looking at, and checks
// each scene: every one-line caption whole, every dialog inside the main window.

#include "../portal/portal_app_fixture.h"

#include <caption_fit.h>
#include <feature/account/user/account_user_bloc.h>
#include <feature/account/user/account_user_page.h>
#include <feature/account/widget/account_dialog_kit.h>
#include <feature/account/feedback/feedback_bloc.h>
#include <feature/portal/portal_bloc.h>
#include <feature/portal/portal_menu_panel.h>
#include <feature/portal/portal_select_item_widget.h>
#include <generated/l10n.h>
#include <overlay_capture.h>
#include <feature/portal/portal_pages.h>

#include <QDir>
#include <QJsonObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <zuno_editor/utils/work_pool.h>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

// Returns the gallery folder under the test build directory, creating it on each call; mkpath also
// succeeds when the folder already exists, so repeated scenes share it.
QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Walks the tags of the open overlays and returns the first view that is a PortalMenuPanel, or
// nullptr when none is open; scenes() calls it right after pressing the help row to find the
// pop-up it opened.
PortalMenuPanel *openMenu()
{
    for (const QString &tag : OverlayDialog::openTags()) {
        if (auto *menu = qobject_cast<PortalMenuPanel *>(OverlayDialog::view(tag))) {
            return menu;
        }
    }
    return nullptr;
}

} // namespace

// Runs scenes() once per language row: init() installs the account hooks and then builds a fresh
// fixture, and cleanup() destroys the fixture before removing the hooks. The hooks capture this
// and m_picks, so they have to outlive the fixture.
class AccountGalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    // Set from the current row and used by scene() as the file name suffix, e.g. "account_page" in
    // the "zh" row is saved as account_page_zh.png.
    QString m_language;
    // Holds the screenshot files handed to the picker; the folder goes away with the test object.
    QTemporaryDir m_dir;
    // Queue of paths the pickImage hook hands out, first in, first out; when it is empty the hook
    // yields nullopt, as a cancelled pick would.
    QStringList m_picks;

    PortalAppFixture &f() { return *m_fixture; }

    // Lets pending events run and waits 50 ms so layouts settle, then checks that every caption
    // fits on one line, that the main window is the only visible window, and that each open
    // overlay belongs to it and lies inside it. Only then is the capture with overlays saved. A
    // failed check records the failure and returns from scene() before anything is saved.
    void scene(const QString &name)
    {
        QApplication::processEvents();
        QTest::qWait(50);
        VERIFY_CAPTIONS_ON_ONE_LINE(f().app.get());
        QCOMPARE(widget_test::visibleWindows(), QList<QWidget *>{f().app.get()});
        for (const QString &tag : OverlayDialog::openTags()) {
            QWidget *view = OverlayDialog::view(tag);
            QCOMPARE(view->window(), f().app.get());
            // The view's origin is mapped into window coordinates and paired with its size, e.g. a
            // view at (10,10) of size 100×50 must fit inside the window's rect.
            const QRect inWindow(view->mapTo(f().app.get(), QPoint(0, 0)), view->size());
            QVERIFY2(f().app->rect().contains(inWindow), qPrintable(view->objectName()));
        }
        const QString path = galleryDir() + QStringLiteral("/%1_%2.png").arg(name, m_language);
        QVERIFY(test::captureWithOverlays(f().app.get()).save(path));
    }

    /// A screenshot file: a label on a coloured ground.
    QString screenshot(const QString &name, QColor ground)
    {
        // Draws a fixed 320×200 picture and saves it into m_dir under the given name; the return
        // value of save is not checked.
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        painter.fillRect(QRect(40, 50, 240, 100), Qt::white);
        painter.fillRect(QRect(60, 80, 120, 12), QColor(0x1f, 0x23, 0x29));
        painter.fillRect(QRect(60, 104, 180, 8), QColor(0xa8, 0xab, 0xb2));
        painter.end();
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    // Turned off once for all rows so that the captures show finished pages rather than
    // transitions.
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init()
    {
        // Notices are dropped, picks come from m_picks, and putObject completes with the key it
        // was given without storing anything.
        AccountHooks hooks;
        hooks.notice = [](NoticeKind, const QString &) {};
        hooks.pickImage = [this]() -> std::optional<QString> {
            return m_picks.isEmpty() ? std::nullopt : std::optional(m_picks.takeFirst());
        };
        hooks.putObject = [](QString, QString key, QString) -> QCoro::Task<QString> { co_return key; };
        setApplicationAccountHooksForTesting(hooks);
        m_fixture = std::make_unique<PortalAppFixture>();
    }
    void cleanup()
    {
        // The fixture goes first because the installed hooks still point into this object.
        m_fixture.reset();
        setApplicationAccountHooksForTesting(std::nullopt);
    }

    void scenes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    // A single walk through the scenes in order, each dialog closed before the next opens, so that
    // each capture shows only one overlay. The sample routes are added before start() so that the
    // first profile and industry requests find them.
    void scenes()
    {
        QFETCH(QString, language);
        m_language = language;
        f().service().addSampleRoutes();
        f().start(language);
        f().signIn(f().sampleUser());
        portal::PortalEvent::changePortalType(PortalType::User).send(f().page());
        auto *page = qobject_cast<AccountUserPage *>(f().page()->content());
        QVERIFY(page);
        AccountUserBloc &bloc = read<AccountUserBloc>(page);
        // Waits until the industry name has arrived and no loading text is left, so the first
        // capture shows a complete page.
        QTRY_VERIFY(!bloc.state().tradeName.isEmpty() && !bloc.state().loadingMsg);
        QTRY_VERIFY(page->avatar()->showsPicture());
        scene("account_page");

        bloc.add(AccountUserEvent::showEditAvatar(true));
        scene("account_page_avatar");
        // The avatar editor is switched off again through the state machine before the next dialog
        // opens.
        bloc.add(AccountUserEvent::showEditAvatar(false));

        widget_test::click(page->findChild<QWidget *>("modify_nickname"));
        scene("nickname_dialog");
        widget_test::closeAllOverlays();

        widget_test::click(page->findChild<QWidget *>("modify_trade"));
        // A press on the industry field opens the list; QTRY waits because the list shows only
        // after later event processing.
        QTest::mousePress(widget_test::topView()->findChild<QWidget *>("trade_select"), Qt::LeftButton);
        QTRY_VERIFY(widget_test::topView()->findChild<QWidget *>("trade_list")->isVisible());
        scene("trade_list_open");
        widget_test::closeAllOverlays();
        // The state machine's trade-list flag is cleared separately after the overlays are closed.
        bloc.add(AccountUserEvent::showTradeListView(false));

        widget_test::click(page->findChild<QWidget *>("modify_password"));
        scene("password_dialog");
        widget_test::closeAllOverlays();

        widget_test::click(page->findChild<QWidget *>("cancel_account"));
        // The confirm dialog's "action" button leads on to the logout dialog; each step waits
        // until the top view's object name matches.
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("hint_confirm_dialog"));
        scene("logout_confirm");
        widget_test::click(widget_test::topView()->findChild<QWidget *>("action"));
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("account_logout_dialog"));
        scene("logout_dialog");
        widget_test::closeAllOverlays();

        // Feedback from the help pop-up, as a person opens it.
        QWidget *help = f().page()->navigation()->row(7);
        // The press lands at the centre of navigation row 7, which opens the help pop-up.
        QTest::mousePress(help, Qt::LeftButton, {}, help->rect().center());
        PortalMenuPanel *menu = openMenu();
        QVERIFY(menu);
        // The point lies 20 px inside the box and 15 px into the row at index 2: with the box top
        // at T it is at T + 2·kRowHeight + 15.
        const QPoint row(menu->box().left() + 20, menu->box().top() + 2 * PortalMenuPanel::kRowHeight + 15);
        QTest::mousePress(menu, Qt::LeftButton, {}, row);
        QTest::mouseRelease(menu, Qt::LeftButton, {}, row);
        QTRY_COMPARE(widget_test::topView()->objectName(), QStringLiteral("feedback_dialog"));
        scene("feedback_empty");

        // Each of the three screenshots gets its own ground colour, so the three thumbnails can be
        // told apart.
        const QColor grounds[] = {QColor(0x00, 0x35, 0x91), QColor(0x2e, 0x9d, 0x6a), QColor(0xe0, 0x8a, 0x1e)};
        FeedbackBloc &feedback = read<FeedbackBloc>(f().page());
        for (int i = 0; i < 3; ++i) {
            // Each add_image click needs its own token reply queued and its own pick queued
            // beforehand. The loop then waits until the image list has i+1 entries and the load
            // text has cleared before the next round.
            f().service().queueReply(QStringLiteral("api/tem.app_shared/getToken"),
                                     FakeReply::envelope(200, "ok", QJsonObject{{"url", "https://cdn.example.com/"}, {"data", "t"}}));
            m_picks.append(screenshot(QStringLiteral("shot%1.png").arg(i), grounds[i]));
            widget_test::click(widget_test::topView()->findChild<QWidget *>("add_image"));
            QTRY_COMPARE(feedback.state().imageList.size(), i + 1);
            QTRY_VERIFY(!feedback.state().loadMsg);
        }
        // Typed as a whole: the test keyboard knows only ASCII keys.
        widget_test::topView()->findChild<QWidget *>("description")->findChild<QPlainTextEdit *>()->insertPlainText(
                         language == QLatin1String("zh") ? QStringLiteral("\u6807\u7b7e\u5de6\u8fb9\u6253\u5370\u592a\u6de1")
                                                         : QStringLiteral("The left edge of the labels prints too light"));
        feedback.add(FeedbackEvent::selectFeedbackType(FeedbackType::ProductSuggestion));
        // The screenshots' thumbnails are decoded off the window's thread.
        zuno::editor::workPool()->waitForDone();
        // An extra 100 ms lets the decoded thumbnails be painted before the capture.
        QTest::qWait(100);
        scene("feedback_three_shots");
        widget_test::closeAllOverlays();

        PortalPages::pushRoute(f().page(), QStringLiteral("/feedBackPage"));
        // The capture waits until the navigator's current route carries the pushed name.
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/feedBackPage"));
        QTest::qWait(100);
        scene("feedback_route");
    }
};

QTEST_MAIN(AccountGalleryTest)
#include "tst_account_gallery.moc"
