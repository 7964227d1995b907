#include "portal_app_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <feature/home/banner_widget.h>
#include <feature/home/home_bloc.h>
#include <feature/home/home_page.h>
#include <feature/portal/placeholder_page.h>
#include <generated/l10n.h>
#include <router_holder.h>
#include <widget/template_list_widget.h>
#include <widget/toast_holder.h>

using namespace tessivane;
using fake::FakeReply;

namespace {

const QString recentPath = QStringLiteral("api/tem.app_public/getUserRecentTem");
const QString adsPath = QStringLiteral("api/tem.app_shared/getAdsList");
const QString renamePath = QStringLiteral("api/tem.app_public/editUserTemplate");

Advertise ad(const QString &link, qint64 type)
{
    Advertise advertise;
    advertise.file = QStringLiteral("https://127.0.0.1:1/none.png");
    advertise.aUrl = link;
    advertise.aUrlType = type;
    return advertise;
}

AdListData slot(QList<Advertise> ads)
{
    AdListData data;
    data.name = QStringLiteral("HomePage_1");
    data.advertise = std::move(ads);
    return data;
}

/// The open entry whose view has `name`, or an empty tag.
QString openEntry(const QString &name)
{
    for (const QString &tag : OverlayDialog::openTags()) {
        if (OverlayDialog::view(tag) && OverlayDialog::view(tag)->objectName() == name) {
            return tag;
        }
    }
    return QString();
}

} // namespace

class HomePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    QStringList m_opened;

    PortalAppFixture &f() { return *m_fixture; }
    HomePage *home() { return qobject_cast<HomePage *>(f().page()->content()); }

    /// Signed in with the sample data of the fake service: five recent templates, three ads.
    void startSignedIn()
    {
        f().service().addSampleRoutes();
        f().service().accountRoute("qvUserInfo", [](const fake::RecordedRequest &) {
            return FakeReply::envelope(500, "later");
        });
        f().start();
        f().signIn(PortalAppFixture::user());
        QTRY_VERIFY(home()->grid());
        QTRY_COMPARE(home()->grid()->templates().size(), 5);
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
        LaunchUrlUtil::setOpenerForTesting({});
    }

    // First of all: the application's shared HTTP client stamps the token only on calls to the
    // service it was first made for, which is this test's.
    void previewsComeWithoutTheSignInToken()
    {
        f().backend().showFirstScreen(QStringLiteral("token5"));
        startSignedIn();
        QTRY_VERIFY(widget_test::previewsShown(home()->grid()));
        // The service's own calls carry the token; the pictures, at the same address, do not.
        QCOMPARE(f().service().requestsTo(recentPath).last().header("token"), QByteArray("token5"));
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
        QVERIFY(home()->banner()->isAutoPlaying());
        QCOMPARE(home()->grid()->templates().first().name, QStringLiteral("Shelf price tag"));
    }

    void aCardOpensTheEditorAndComingBackReloads()
    {
        startSignedIn();
        const int before = int(f().service().requestsTo(recentPath).size());
        HomePage *homePage = home();
        widget_test::pressCard(homePage->grid(), 1);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/editor"));
        auto *editor = qobject_cast<PlaceholderPage *>(f().app->navigator()->currentRoute()->page());
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("Shipping label"));
        QCOMPARE(read<HomeBloc>(homePage).state().currentTemplateData->name, QStringLiteral("Shipping label"));
        RouterHolder::pop(editor);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/portal"));
        QTRY_COMPARE(int(f().service().requestsTo(recentPath).size()), before + 1);
    }

    void renameFromTheCardMenu()
    {
        startSignedIn();
        widget_test::pressCard(home()->grid(), 2, Qt::RightButton);
        const QString menu = openEntry("action_dialog");
        QVERIFY(!menu.isEmpty());
        widget_test::click(widget_test::inOverlay(menu, "row3"));
        const QString rename = openEntry("input_text_dialog");
        QVERIFY(!rename.isEmpty());
        // Save without editing renames to the same name: the request is still sent.
        widget_test::click(widget_test::inOverlay(rename, "save"));
        QTRY_COMPARE(f().service().requestsTo(renamePath).size(), 1);
        QCOMPARE(f().service().requestsTo(renamePath).first().json.value("name").toString(),
                 QStringLiteral("Asset tag"));
        QVERIFY(!OverlayDialog::isShowing(rename));

        // A cleared name is refused with a notice, and the dialog stays.
        widget_test::pressCard(home()->grid(), 2, Qt::RightButton);
        widget_test::click(widget_test::inOverlay(openEntry("action_dialog"), "row3"));
        const QString again = openEntry("input_text_dialog");
        auto *field = widget_test::inOverlay<QLineEdit>(again, "field")
                          ? widget_test::inOverlay<QLineEdit>(again, "field")
                          : OverlayDialog::view(again)->findChild<QLineEdit *>();
        QVERIFY(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        const int notices = int(OverlayDialog::floatingWindows().size());
        widget_test::click(widget_test::inOverlay(again, "save"));
        QVERIFY(OverlayDialog::isShowing(again));
        QCOMPARE(int(OverlayDialog::floatingWindows().size()), notices + 1);
        QTest::qWait(200);
        QCOMPARE(f().service().requestsTo(renamePath).size(), 1);
    }

    void bannerTaps_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("opened");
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
        QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QTest::mouseMove(&banner, QPoint(100, 75));
        QTest::mouseRelease(&banner, Qt::LeftButton, {}, QPoint(100, 75));
        QCOMPARE(banner.currentIndex(), 0);
        QVERIFY(m_opened.isEmpty());
        QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QCOMPARE(m_opened, opened ? QStringList{link} : QStringList{});
    }

    void bannerWithSeveralAdsPlaysWrapsAndStopsOnTouch()
    {
        BannerWidget banner(slot({ad("https://a.example/1", 1), ad("https://a.example/2", 1)}));
        banner.resize(600, 150);
        banner.show();
        QVERIFY(banner.isAutoPlaying());
        QCOMPARE(banner.currentIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(banner.currentIndex(), 1, 5000);
        // From the last ad it goes on to the first.
        QTRY_COMPARE_WITH_TIMEOUT(banner.currentIndex(), 0, 5000);
        // A swipe moves by hand and ends the automatic play.
        QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(500, 75));
        QVERIFY(!banner.isAutoPlaying());
        QTest::mouseMove(&banner, QPoint(300, 75));
        QTest::mouseRelease(&banner, Qt::LeftButton, {}, QPoint(300, 75));
        QTRY_COMPARE(banner.currentIndex(), 1);
        QTest::qWait(BannerWidget::kAutoPlayMs + 500);
        QCOMPARE(banner.currentIndex(), 1);
    }
};

QTEST_MAIN(HomePageTest)
#include "tst_home_page.moc"
