/*
 * Tests the home page inside the full application, which PortalAppFixture runs against its fake
 * service. It covers the signed-out view, the banner and recent-template grid after sign-in, the
 * reload when returning from the editor or document printing, the card menu's rename and print
 * actions, and the header picture's painting at several widths. Each test gets a fresh fixture.
 * startSignedIn adds the sample routes, signs the sample user in and waits for five templates.
 * BannerWidget is also tested on its own, built from ads made in this file, with the URL opener
 * stubbed to record the links it is given.
 */
#include "portal_test_util.h"
#include "portal_app_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <feature/editor/view/editor_page.h>
#include <feature/home/banner_widget.h>
#include <feature/home/home_bloc.h>
#include <feature/home/header_picture.h>
#include <feature/home/home_page.h>
#include <feature/print/print/print_preview_page.h>
#include <feature/portal/portal_select_item_widget.h>
#include <generated/l10n.h>
#include <common/router_extension.h>
#include <util/file_assets.h>
#include <widget/template_list_widget.h>
#include <widget/toast_holder.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;
using fake::FakeReply;

namespace {

// Only the link and its type vary between ads; every ad uses the same picture address.
Advertise ad(const QString &link, qint64 type)
{
    Advertise advertise;
    advertise.file = QStringLiteral("https://127.0.0.1:1/none.png");
    advertise.aUrl = link;
    advertise.aUrlType = type;
    return advertise;
}

// Wraps the ads in a slot named "HomePage_1", like the service's home banner.
AdListData slot(QList<Advertise> ads)
{
    AdListData data;
    data.name = QStringLiteral("HomePage_1");
    data.advertise = std::move(ads);
    return data;
}

} // namespace

class HomePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    // Links the stubbed URL opener was asked to open, in order.
    QStringList m_opened;

    PortalAppFixture &f() { return *m_fixture; }
    // Null whenever the portal's content is not the home page.
    HomePage *home() { return qobject_cast<HomePage *>(f().page()->content()); }

    /// Signed in with the sample data of the fake service: the sample user, five recent
    /// templates, three ads.
    void startSignedIn()
    {
        // The sample routes must exist before start, because the first calls go out as the
        // application starts.
        f().service().addSampleRoutes();
        f().start();
        f().signIn(f().sampleUser());
        QTRY_VERIFY(home()->grid());
        QTRY_COMPARE(home()->grid()->templates().size(), 5);
        // Closes whatever overlays the sign-in left open, so each test begins with none showing.
        widget_test::closeAllOverlays();
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init()
    {
        m_fixture = std::make_unique<PortalAppFixture>();
        m_opened.clear();
    }
    void cleanup()
    {
        m_fixture.reset();
        // bannerTaps installs an opener, so it is reset after every test.
        LaunchUrlUtil::setOpenerForTesting({});
    }

    // First of all: the application's shared HTTP client stamps the token only on calls to the
    // service it was first made for, which is this test's.
    void previewsComeWithoutTheSignInToken()
    {
        // Sets the token the sign-in hands out; it must be set before startSignedIn.
        f().backend().showFirstScreen(QStringLiteral("token5"));
        startSignedIn();
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(home()->grid()), 20000);
        // The service's own calls carry the token; the pictures, at the same address, do not.
        QCOMPARE(f().service().requestsTo(recentPath).last().header("token"), f().sampleUser()->token.toUtf8());
        // Previews for template 101 are fetched from the same service address as the API calls.
        // None of these requests may carry the token header.
        const QList<fake::RecordedRequest> previews = f().service().requestsTo("files/previews/101.png");
        QVERIFY(!previews.isEmpty());
        for (const fake::RecordedRequest &request : previews) {
            QVERIFY(!request.hasHeader("token"));
        }
    }

    void nobodySignedInSeesTheHeaderAndTheEmptyView()
    {
        f().start();
        QVERIFY(home());
        QVERIFY(home()->emptyView());
        QVERIFY(!home()->grid());
        QVERIFY(!home()->banner());
        // The 700 ms wait is longer than the bloc's load delay, so any request the empty view
        // wrongly triggered would be recorded.
        QTest::qWait(700);
        QVERIFY(f().service().requestsTo(recentPath).isEmpty());
        QVERIFY(f().service().requestsTo(adsPath).isEmpty());
    }

    void aSignInBringsTheBannerAndTheRecentTemplates()
    {
        startSignedIn();
        QVERIFY(!home()->emptyView());
        QTRY_VERIFY(home()->banner());
        QCOMPARE(home()->banner()->data().advertise.size(), 3);
        // Three ads make the banner play on its own; a single ad does not, as bannerTaps checks.
        QVERIFY(home()->banner()->isAutoPlaying());
        QCOMPARE(home()->grid()->templates().first().name, QStringLiteral("Shelf price tag"));
    }

    void aCardOpensTheEditorAndComingBackReloads()
    {
        startSignedIn();
        // Counting beforehand lets the reload on return be seen as exactly one more request.
        const int before = int(f().service().requestsTo(recentPath).size());
        HomePage *homePage = home();
        // Card 1 of the sample list is "Shipping label", the name the editor route and the bloc
        // should both carry.
        widget_test::pressCard(homePage->grid(), 1);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<editor::EditorPage *>(f().app->navigator()->currentRoute()->page());
        QVERIFY(editor);
        QCOMPARE(editor->routeRecord().name, QStringLiteral("Shipping label"));
        QCOMPARE(read<HomeBloc>(homePage).state().currentTemplateData->name, QStringLiteral("Shipping label"));
        // Popping the editor returns to the portal, which should request the list once more.
        RouterHolder::pop(editor);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/portal"));
        QTRY_COMPARE(int(f().service().requestsTo(recentPath).size()), before + 1);
    }

    // Back from a page the home page leads to (its back arrow or exit, as a person goes back),
    // the list is loaded again, once.
    void comingBackReloadsOnce_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("backName");
        QTest::newRow("label editor") << "/editor" << "exit";
        QTest::newRow("document printing") << "/pdf" << "exit";
    }
    void comingBackReloadsOnce()
    {
        QFETCH(QString, route);
        QFETCH(QString, backName);
        startSignedIn();
        // Lets the loads from sign-in finish, so the count below is stable.
        QTest::qWait(700);
        const int before = int(f().service().requestsTo(recentPath).size());
        if (route == QLatin1String("/editor")) {
            widget_test::pressCard(home()->grid(), 0);
        } else {
            // The route check below expects navigation row 5 to open document printing.
            QWidget *row = f().page()->navigation()->row(5);
            QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        }
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), route);
        // Each page's back control is found by the object name from the data table.
        QWidget *back = f().app->navigator()->currentRoute()->page()->findChild<QWidget *>(backName);
        QVERIFY(back != nullptr);
        widget_test::click(back);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/portal"));
        QTRY_COMPARE(int(f().service().requestsTo(recentPath).size()), before + 1);
        // A further 800 ms shows that no second reload follows.
        QTest::qWait(800);
        QCOMPARE(int(f().service().requestsTo(recentPath).size()), before + 1);
    }

    void aBannerWhosePicturesFailKeepsTheHeaderPicture()
    {
        f().service().addSampleRoutes();
        QJsonArray ads;
        for (int i = 1; i <= 2; ++i) {
            // Both ads point at pictures under files/gone on the service, which the test expects
            // to fail to load.
            ads.append(QJsonObject{{"a_id", i},
                                   {"a_weight", 1},
                                   {"remark", ""},
                                   {"file", f().service().url(QStringLiteral("files/gone/%1.png").arg(i)).toString()},
                                   {"a_url", "https://maker.example/a"},
                                   {"a_url_type", 1}});
        }
        f().service().queueReply(adsPath,
                                 FakeReply::envelope(200, "ok", QJsonObject{{"name", "HomePage_1"}, {"advertise", ads}}));
        f().start();
        f().signIn(f().sampleUser());
        QTRY_VERIFY(home()->grid());
        // Waits until the second picture has been requested, then gives its failure 300 ms to be
        // handled.
        QTRY_COMPARE(f().service().requestsTo("files/gone/2.png").size(), 1);
        QTest::qWait(300);
        // When no ad picture loads, the banner is never created and the header picture keeps its
        // full height.
        QVERIFY(!home()->banner());
        auto *header = home()->findChild<QWidget *>(QStringLiteral("headerPicture"));
        QVERIFY(header != nullptr && header->isVisible());
        QCOMPARE(header->height(), HomePage::kHeaderHeight);
    }

    void theHeaderPictureIsNeverCutAtWideWindows_data()
    {
        QTest::addColumn<int>("width");
        // 1050 is the width the picture is scaled to for comparison, so this row centers it with
        // no margin.
        QTest::newRow("as wide as the picture") << 1050;
        QTest::newRow("wide") << 1770;
        QTest::newRow("very wide") << 3000;
    }
    void theHeaderPictureIsNeverCutAtWideWindows()
    {
        QFETCH(int, width);
        // The same resource HeaderPicture paints, loaded here to serve as the expected image.
        const QImage picture(FileAssets::resource(QStringLiteral("portal_header.png")));
        QVERIFY(!picture.isNull());
        QImage header(width, HomePage::kHeaderHeight, QImage::Format_ARGB32);
        // The black fill means any pixel left unpainted still reads as gray 0 in the corner check.
        header.fill(Qt::black);
        QPainter painter(&header);
        HeaderPicture::paint(painter, QRectF(header.rect()));
        painter.end();
        // The whole picture at the header's height stands in the middle ...
        const QImage whole = picture.scaled(1050, HomePage::kHeaderHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        // Margin on each side of the centered picture. For width 1770, (1770 − 1050) / 2 = 360.
        const int left = (width - whole.width()) / 2;
        qint64 difference = 0;
        // Samples every fourth pixel and skips a 2-pixel border, leaving aside edges where
        // smoothing can differ.
        for (int y = 2; y < whole.height() - 2; y += 4) {
            for (int x = 2; x < whole.width() - 2; x += 4) {
                difference += qAbs(qGray(header.pixel(left + x, y)) - qGray(whole.pixel(x, y)));
            }
        }
        // The same count the loops visit. Along the width, (1050 − 4) / 4 + 1 = 262 samples per
        // row.
        const qint64 samples = ((whole.height() - 4) / 4 + 1) * ((whole.width() - 4) / 4 + 1);
        // The mean gray difference per sample must stay below 6.
        QVERIFY2(difference / samples < 6, qPrintable(QString::number(difference / samples)));
        // ... and nothing of the header is left unpainted.
        QVERIFY(qGray(header.pixel(0, 0)) > 0 && qGray(header.pixel(width - 1, HomePage::kHeaderHeight - 1)) > 0);
    }

    void renameFromTheCardMenu()
    {
        startSignedIn();
        // A right press on card 2 opens its action menu. The test uses row3 of that menu as
        // rename.
        widget_test::pressCard(home()->grid(), 2, Qt::RightButton);
        const QString menu = widget_test::openTagOf("action_dialog");
        QVERIFY(!menu.isEmpty());
        widget_test::click(widget_test::inOverlay(menu, "row3"));
        const QString rename = widget_test::openTagOf("input_text_dialog");
        QVERIFY(!rename.isEmpty());
        // Save without editing renames to the same name: the request is still sent.
        widget_test::click(widget_test::inOverlay(rename, "save"));
        // The name sent is the card's current name, since it was saved unchanged.
        QTRY_COMPARE(f().service().requestsTo(renamePath).size(), 1);
        QCOMPARE(f().service().requestsTo(renamePath).first().json.value("name").toString(),
                 QStringLiteral("Asset tag"));
        // A successful save closes the rename dialog.
        QVERIFY(!OverlayDialog::isShowing(rename));

        // A cleared name is refused with a notice, and the dialog stays.
        widget_test::pressCard(home()->grid(), 2, Qt::RightButton);
        widget_test::click(widget_test::inOverlay(widget_test::openTagOf("action_dialog"), "row3"));
        const QString again = widget_test::openTagOf("input_text_dialog");
        // Uses the child named "field" when there is one, otherwise the first line edit in the
        // dialog.
        auto *field = widget_test::inOverlay<QLineEdit>(again, "field")
                          ? widget_test::inOverlay<QLineEdit>(again, "field")
                          : OverlayDialog::view(again)->findChild<QLineEdit *>();
        QVERIFY(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        // The refusal notice is counted as one more floating window.
        const int notices = int(OverlayDialog::floatingWindows().size());
        widget_test::click(widget_test::inOverlay(again, "save"));
        QVERIFY(OverlayDialog::isShowing(again));
        QCOMPARE(int(OverlayDialog::floatingWindows().size()), notices + 1);
        QTest::qWait(200);
        // The refused save adds no request; the count is still the first rename's.
        QCOMPARE(f().service().requestsTo(renamePath).size(), 1);
    }

    void printNowOnACardOpensItsPreview()
    {
        startSignedIn();
        // Row 0 of card 0's menu is used as "print now".
        widget_test::pressCard(home()->grid(), 0, Qt::RightButton);
        const QString menu = widget_test::openTagOf("action_dialog");
        QVERIFY(!menu.isEmpty());
        widget_test::click(widget_test::inOverlay(menu, "row0"));
        QString preview;
        // The assignment inside the condition keeps the preview's tag once it appears.
        QTRY_VERIFY(!(preview = widget_test::openTagOf("print_preview_page")).isEmpty());
        // The card's label file comes from the service and shows its three counted labels.
        auto *page = qobject_cast<PrintPreviewPage *>(OverlayDialog::view(preview));
        QVERIFY(page);
        // Allows up to 60 s for the label file to be fetched and drawn.
        QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000);
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("1 / 3"));
        // The preview opens as an overlay, so the portal's content stays the home page.
        QCOMPARE(f().page()->content(), home());
    }

    void bannerTaps_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("opened");
        // Only types 1, 3 and 4 with http or https links are expected to reach the opener; every
        // other type or scheme is not.
        QTest::newRow("type 1") << "https://maker.example/a" << qint64(1) << true;
        QTest::newRow("type 3") << "https://maker.example/a" << qint64(3) << true;
        QTest::newRow("type 4, plain http") << "http://maker.example/a" << qint64(4) << true;
        QTest::newRow("type 2") << "https://maker.example/a" << qint64(2) << false;
        QTest::newRow("type 0") << "https://maker.example/a" << qint64(0) << false;
        QTest::newRow("file address") << "file:///etc/passwd" << qint64(1) << false;
        QTest::newRow("script address") << "javascript:alert(1)" << qint64(1) << false;
        QTest::newRow("other scheme") << "smb://share/x" << qint64(4) << false;
    }
    void bannerTaps()
    {
        QFETCH(QString, link);
        QFETCH(qint64, type);
        QFETCH(bool, opened);
        // Records each link the banner asks to open and reports success.
        LaunchUrlUtil::setOpenerForTesting([this](const QString &l) {
            m_opened.append(l);
            return true;
        });
        BannerWidget banner(slot({ad(link, type)}));
        banner.resize(600, 150);
        banner.show();
        // One ad neither plays nor moves.
        QVERIFY(!banner.isAutoPlaying());
        QVERIFY(!banner.canSwipe());
        // A press, a 200 px move and a release make a drag. With one ad the drag neither changes
        // the index nor opens the link.
        QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QTest::mouseMove(&banner, QPoint(100, 75));
        QTest::mouseRelease(&banner, Qt::LeftButton, {}, QPoint(100, 75));
        QCOMPARE(banner.currentIndex(), 0);
        QVERIFY(m_opened.isEmpty());
        // Only a real click opens the link, when the data row allows it.
        QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QCOMPARE(m_opened, opened ? QStringList{link} : QStringList{});
    }

    void bannerWithSeveralAdsPlaysWrapsAndStopsOnTouch()
    {
        // Two ads are enough to start automatic play.
        BannerWidget banner(slot({ad("https://a.example/1", 1), ad("https://a.example/2", 1)}));
        banner.resize(600, 150);
        banner.show();
        QVERIFY(banner.isAutoPlaying());
        QCOMPARE(banner.currentIndex(), 0);
        // Within 5 s the banner moves to ad 1, and the next wait shows it wrapping back to 0.
        QTRY_COMPARE_WITH_TIMEOUT(banner.currentIndex(), 1, 5000);
        // From the last ad it goes on to the first.
        QTRY_COMPARE_WITH_TIMEOUT(banner.currentIndex(), 0, 5000);
        // A swipe moves by hand and ends the automatic play.
        QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(500, 75));
        // The press alone already stops automatic play.
        QVERIFY(!banner.isAutoPlaying());
        // Dragging 200 px toward the left is expected to move to the next ad.
        QTest::mouseMove(&banner, QPoint(300, 75));
        QTest::mouseRelease(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QTRY_COMPARE(banner.currentIndex(), 1);
        // Waiting one autoplay period plus 500 ms shows the banner no longer moves by itself.
        QTest::qWait(BannerWidget::kAutoPlayMs + 500);
        QCOMPARE(banner.currentIndex(), 1);
    }
};

QTEST_MAIN(HomePageTest)
#include "tst_home_page.moc"
