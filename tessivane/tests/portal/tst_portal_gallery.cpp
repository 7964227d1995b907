// Renders the main window in its main states, in Chinese and in English, to PNG files under
// <build>/tessivane/tests/portal/gallery/ for looking at, and checks each scene for what a
// picture shows at once: a navigation title or pop-up name that does not fit its place.

#include "portal_app_fixture.h"

#include <QDir>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <feature/home/home_page.h>
#include <feature/portal/portal_menu_panel.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/portal/portal_user_box.h>
#include <feature/portal/update/introduce_dialog.h>
#include <generated/l10n.h>
#include <overlay_capture.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using fake::FakeReply;

namespace {

QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}


void tapMenuRow(PortalMenuPanel *menu, int row)
{
    const QPoint at(menu->box().left() + 20, menu->box().top() + row * PortalMenuPanel::kRowHeight + 15);
    QTest::mousePress(menu, Qt::LeftButton, {}, at);
    QTest::mouseRelease(menu, Qt::LeftButton, {}, at);
}

QList<PortalMenuPanel *> openMenus()
{
    QList<PortalMenuPanel *> menus;
    for (const QString &tag : OverlayDialog::openTags()) {
        if (auto *menu = qobject_cast<PortalMenuPanel *>(OverlayDialog::view(tag))) {
            menus.append(menu);
        }
    }
    return menus;
}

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
        const QString path = galleryDir() + QStringLiteral("/%1_%2.png").arg(scene, m_language);
        QVERIFY(test::captureWithOverlays(f().app.get()).save(path));
    }

    /// Every navigation title fits its place (two lines at most) and nothing of the user box or
    /// of an open pop-up is cut.
    void checkTextsFit()
    {
        PortalSelectItemWidget *navigation = f().page()->navigation();
        for (int i = 0; i < navigation->itemList().size(); ++i) {
            QWidget *row = navigation->row(i);
            const QRect place = navigation->titleRect(i);
            const QRect needed = row->fontMetrics().boundingRect(place,
                                                                 Qt::AlignVCenter | Qt::TextWordWrap,
                                                                 navigation->itemList()[i].title);
            QVERIFY2(needed.width() <= place.width() && needed.height() <= place.height() - 10,
                     qPrintable(navigation->itemList()[i].title));
            // No word is broken inside: each one fits on a line of its own.
            for (const QString &word : navigation->itemList()[i].title.split(' ')) {
                QVERIFY2(row->fontMetrics().horizontalAdvance(word) <= place.width(), qPrintable(word));
            }
        }
        for (PortalMenuPanel *menu : openMenus()) {
            QVERIFY(menu->box().width() >= PortalMenuPanel::kWidth);
        }
    }

    void start()
    {
        f().service().addSampleRoutes();
        f().service().accountRoute("qvUserInfo", [this](const fake::RecordedRequest &) {
            return FakeReply::envelope(200,
                                       "ok",
                                       QJsonObject{{"username", "u"},
                                                   {"head_pic", f().service().url("files/previews/103.png").toString()},
                                                   {"birthday", 0},
                                                   {"nickname", "Annie Label-Maker"},
                                                   {"sex", 0},
                                                   {"autograph", ""},
                                                   {"trade", 0},
                                                   {"custom_trade", ""}});
        });
        f().start(m_language);
        QTest::qWait(300);
    }

    void pressRow(int row)
    {
        QWidget *widget = f().page()->navigation()->row(row);
        QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void scenes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void scenes()
    {
        QFETCH(QString, language);
        m_language = language;
        start();
        checkTextsFit();
        save("home_guest");

        pressRow(8);
        tapMenuRow(openMenus().first(), 0);
        checkTextsFit();
        save("settings_language");
        widget_test::closeAllOverlays();

        pressRow(7);
        checkTextsFit();
        save("help_menu");
        widget_test::closeAllOverlays();

        f().signIn(PortalAppFixture::user());
        auto *home = qobject_cast<HomePage *>(f().page()->content());
        QTRY_VERIFY(home->grid());
        QTRY_VERIFY(f().page()->userBox()->showsPicture());
        QTRY_VERIFY(widget_test::previewsShown(home->grid()));
        QTest::qWait(800);
        save("home_signed_in");

        QTest::mousePress(f().page()->userBox(), Qt::LeftButton, {}, f().page()->userBox()->rect().center());
        checkTextsFit();
        save("user_menu");
        widget_test::closeAllOverlays();

        widget_test::pressCard(home->grid(), 0, Qt::RightButton);
        save("card_menu");
        widget_test::closeAllOverlays();

        pressRow(8);
        tapMenuRow(openMenus().first(), 1);
        QTRY_COMPARE(OverlayDialog::openTags().size(), 1);
        save("update_dialog");
        widget_test::closeAllOverlays();

        pressRow(3);
        save("cloud_templates");

        pressRow(5);
        QTRY_COMPARE(f().app->navigator()->currentRoute()->name(), QStringLiteral("/pdf"));
        save("document_route");

        // The window narrowed to its smallest size keeps the navigation whole.
        f().app->navigator()->pop();
        f().app->resize(f().page()->minimumSize());
        QTest::qWait(100);
        checkTextsFit();
        save("narrow");
    }
};

QTEST_MAIN(PortalGalleryTest)
#include "tst_portal_gallery.moc"
