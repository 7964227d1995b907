// Renders the template screens (the local templates page, the new-label dialog, the copy
// dialog, the cloud templates page, the shared library) in Chinese and in English to PNG files under <build>/tessivane/tests/templates/gallery/
// for looking at, and checks each scene's one-line captions and that its dialogs are drawn
// inside the main window.

#include "../portal/portal_app_fixture.h"
#include "templates_fixture.h"

#include <QPainter>
#include <QTest>

#include <caption_fit.h>
#include <feature/cloud/template/cloud_template_main_bloc.h>
#include <feature/cloud/template/cloud_template_main_page.h>
#include <feature/create/create_bloc.h>
#include <feature/local/local_template_bloc.h>
#include <feature/local/local_template_page.h>
#include <feature/portal/portal_pages.h>
#include <feature/portal/portal_select_item_widget.h>
#include <feature/share/share_page.h>
#include <generated/l10n.h>
#include <overlay_capture.h>
#include <widget/formatted_line_edit.h>
#include <widget/search_input_widget.h>
#include <widget/template_list_widget.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

namespace {

/// A preview picture of a label with a few bars and lines on it.
QImage previewPicture(int seed)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 40, 60));
    for (int i = 0; i < 30; ++i) {
        // Bar widths run from 2 to 6 and vary with the seed: for seed 0, bar 1 is 2 + 7 % 5 = 4
        // wide, and for seed 1 it is 2 + 8 % 5 = 5 wide.
        const int width = 2 + (i * 7 + seed) % 5;
        // Thirty bars spaced 9 pixels apart start at x 60, so the last one begins at 321 and fits
        // inside the 400-pixel image.
        painter.drawRect(60 + i * 9, 150, width, 90);
    }
    painter.setBrush(QColor(0, 53, 145));
    // The bar's width grows by 10 for each seed; seed 11, the last of the twelve records, gives
    // 310, ending at x 350.
    painter.drawRoundedRect(QRectF(40, 40, 200 + seed * 10, 36), 6, 6);
    painter.setBrush(QColor(200, 210, 225));
    painter.drawRect(QRectF(40, 95, 300, 14));
    return image;
}

} // namespace

class TemplatesGalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    // The language of the data row currently running; scene() passes it along so each language
    // gets its own saved file.
    QString m_language;

    PortalAppFixture &f() { return *m_fixture; }
    LocalTemplatePage *page() { return qobject_cast<LocalTemplatePage *>(f().page()->content()); }
    // The bloc is read from the portal page, not from the current route as in the page test.
    LocalTemplateBloc &bloc() { return read<LocalTemplateBloc>(f().page()); }

    void scene(const QString &name)
    {
        // The short wait lets the layout and painting settle before the checks and the capture.
        QTest::qWait(150);
        VERIFY_CAPTIONS_ON_ONE_LINE(f().app.get(), {});
        // Only the main window may be visible, and every open overlay dialog's view must belong to
        // it, so dialogs are drawn inside the window rather than in their own windows.
        QCOMPARE(widget_test::visibleWindows(), QList<QWidget *>{f().app.get()});
        for (const QString &tag : OverlayDialog::openTags()) {
            QCOMPARE(OverlayDialog::view(tag)->window(), f().app.get());
        }
        // The picture goes under the build directory's gallery folder, named by the scene and the
        // language.
        QVERIFY(test::saveGalleryScene(f().app.get(), QStringLiteral(TEST_BUILD_DIR "/gallery"), name,
                                       m_language));
    }

    void addRecords(const QStringList &names)
    {
        auto &repository = read<LocalTemplateRepository>(f().page());
        // The five widths repeat; the unit below uses the same index modulo 5, so records 3 and 8
        // both get "50.800" in inches, and every other record is in millimetres.
        const QStringList sizes{"40.000", "60.000", "100.000", "50.800", "30.000"};
        for (int i = 0; i < names.size(); ++i) {
            TemplateData data;
            data.name = names.at(i);
            data.width = sizes.at(i % sizes.size());
            data.height = QStringLiteral("30.000");
            data.templateUnit = i % 5 == 3 ? TemplateUnit::Inch : TemplateUnit::Mm;
            // The seconds are the index padded to two digits, for example "10:00:07" for index 7,
            // so a later name has a later update time.
            data.updateTime = QStringLiteral("2024-05-01 10:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            data.localTemplateId = 1000 + i;
            data.localTemplatePath = StringUtil::getTemplatePath(true);
            data.localImagePath = StringUtil::getImagePath();
            // The template file and the preview are written before the record is saved, so the
            // record points at files that already exist.
            LocalTemplatesFixture::writeFile(data.localTemplatePath,
                                             LocalTemplatesFixture::plainTemplate());
            previewPicture(i).save(data.localImagePath, "PNG");
            test::await(repository.saveTemplateIfNotExist(data));
        }
    }

    void showLocalPage()
    {
        // Row 2 of the navigation opens the local templates page; the test then waits until that
        // page is the content and its first load has finished.
        QWidget *row = f().page()->navigation()->row(2);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(page());
        QTRY_VERIFY(bloc().state().loadCount > 0);
    }

    void search(const QString &text)
    {
        QWidget *edit = page()->searchInput()->editor();
        // Ctrl+A followed by Delete clears any earlier text, so the field holds only the new text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        // The load count is read before Return, so the wait below ends only after the load caused
        // by this search.
        const int loads = bloc().state().loadCount;
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(bloc().state().loadCount > loads);
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void scenes_data() { widget_test::addLanguageRows(); }
    void scenes()
    {
        QFETCH(QString, language);
        m_language = language;
        // The sample routes are added before the app starts, so its first requests find them.
        f().service().addSampleRoutes();
        f().start(language);
        showLocalPage();
        // Captured before any record exists, so the page shows its empty view.
        scene("local_empty");

        const QStringList names = language == u"zh"
                                      ? QStringList{"货架标签",
                                                    "快递面单",
                                                    "资产标签",
                                                    "价签 2024",
                                                    "冷链标签",
                                                    "仓储标签",
                                                    "样品标签",
                                                    "药品标签",
                                                    "会议胸牌",
                                                    "文件标签",
                                                    "收纳标签",
                                                    "食品标签"}
                                      : QStringList{"Shelf label",
                                                    "Shipping label",
                                                    "Asset tag",
                                                    "Price tag 2024",
                                                    "Cold chain label with a long name",
                                                    "Storage bin",
                                                    "Sample",
                                                    "Pharmacy",
                                                    "Badge",
                                                    "File folder",
                                                    "Box",
                                                    "Food"};
        addRecords(names);
        const int loads = bloc().state().loadCount;
        // The records were added after the first load, so the page has to be told to load again
        // before it shows them.
        LocalTemplateEvent::getLocalTemplate().send(page());
        QTRY_VERIFY(bloc().state().loadCount > loads);
        QTRY_VERIFY(page()->grid());
        // Preview pictures load after the cards appear, so this check gets up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(page()->grid()), 20000);
        scene("local_full");

        widget_test::pressCard(page()->grid(), 1, Qt::RightButton);
        scene("local_card_menu");
        widget_test::closeAllOverlays();

        search(QStringLiteral("zzz"));
        scene("local_no_result");
        search(QString());

        // A copy under a name that exists asks first.
        LocalTemplateEvent::copyLocalTemplate(page()->grid()->templates().at(0), names.at(10))
            .send(page());
        QTRY_VERIFY(!widget_test::openTagOf("hint_confirm_dialog").isEmpty());
        scene("local_cover_prompt");
        widget_test::closeAllOverlays();

        PortalPages::openCreateLabel(page());
        QTRY_VERIFY(!widget_test::openTagOf("createPage").isEmpty());
        scene("create_mm");
        QWidget *dialog = OverlayDialog::view(widget_test::openTagOf("createPage"));
        widget_test::typeText(dialog, "columns", QStringLiteral("3"));
        widget_test::typeText(dialog, "rows", QStringLiteral("2"));
        widget_test::typeText(dialog, "columnSpace", QStringLiteral("2"));
        widget_test::typeText(dialog, "rowSpace", QStringLiteral("2"));
        // The unit is changed through the bloc's event, not through the dialog's controls, and the
        // wait ensures the state has it before the capture.
        read<CreateBloc>(page()).add(create::CreateLabelUnitChangeEvent{TemplateUnit::Inch});
        QTRY_VERIFY(read<CreateBloc>(page()).state().templateUnit == TemplateUnit::Inch);
        scene("create_inch_3x2");
        widget_test::closeAllOverlays();

        f().signIn(f().sampleUser());
        QTRY_VERIFY(!bloc().state().folderDataList.isEmpty());
        // The extra folder is added after the sign-in load and before the copy dialog opens.
        fake::EditorSamples::of(f().service())
            ->folders.append(
                {3, language == u"zh" ? QStringLiteral("门店") : QStringLiteral("Stores")});
        PortalPages::openCopy(page(), names.at(0), {});
        QTRY_VERIFY(!widget_test::openTagOf("copyPage").isEmpty());
        // The pause gives the copy dialog time to fill in before the capture.
        QTest::qWait(300);
        scene("copy_dialog");
        widget_test::closeAllOverlays();
    }

    // Reuses the same language rows as scenes().
    void cloudScenes_data() { scenes_data(); }
    // The cloud template page and the shared library.
    void cloudScenes()
    {
        QFETCH(QString, language);
        m_language = language;
        f().service().addSampleRoutes();
        fake::EditorSamples &samples = *fake::EditorSamples::of(f().service());
        samples.addShowcase();
        if (language == u"zh") {
            const QStringList folders{"我的标签", "快递", "仓库", "春季促销价签"};
            // Renaming stops at whichever list ends first, so sample folders beyond the four
            // Chinese names keep their names.
            for (int i = 0; i < samples.folders.size() && i < folders.size(); ++i) {
                samples.folders[i].name = folders.at(i);
            }
            const QStringList names{"货架标签", "资产标签", "线缆标签", "食品日期标签", "价签 40x30",
                                    "罐盖标签", "寄件地址", "库位标签", "咖啡袋", "批号标签",
                                    "蜡烛罐", "调料架", "礼品吊牌", "易碎标签"};
            int next = 0;
            for (fake::EditorSamples::Template &t : samples.templates) {
                // Only templates in folder 1 are renamed, in the order the samples hold them,
                // until the fourteen names run out.
                if (t.parentId == 1 && next < names.size()) {
                    t.name = names.at(next++);
                }
            }
        }
        f().start(language);
        f().signIn(f().sampleUser());
        QTRY_VERIFY(f().appBloc().state().currentUser);
        QWidget *row = f().page()->navigation()->row(3);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        // The content can still be another page while navigation happens, so this returns null
        // until the cloud page and its desktop view exist.
        auto cloud = [this] {
            auto *page = qobject_cast<CloudTemplateMainPage *>(f().page()->content());
            return page ? page->desktop() : nullptr;
        };
        QTRY_VERIFY(cloud());
        QTRY_VERIFY(cloud()->grid());
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(cloud()->grid()), 20000);
        scene("cloud_folders");

        widget_test::pressCard(cloud()->grid(), 2, Qt::RightButton);
        QTRY_VERIFY(!widget_test::openTagOf("action_dialog").isEmpty());
        scene("cloud_card_menu");
        widget_test::closeAllOverlays();

        CloudTemplateMainBloc &cloudBloc = read<CloudTemplateMainBloc>(f().page());
        cloudBloc.add(cloud_template::CloudTemplateMainEvent::templateCoverDialog(true));
        QTRY_VERIFY(!widget_test::openTagOf("hint_confirm_dialog").isEmpty());
        scene("cloud_cover_prompt");
        widget_test::closeAllOverlays();
        // Setting the flag back keeps the bloc's state in line with the dialog that was just
        // closed, before the next scene.
        cloudBloc.add(cloud_template::CloudTemplateMainEvent::templateCoverDialog(false));

        // The third folder chip opens a folder that has to show the empty view.
        widget_test::click(cloud()->folderChips().at(2));
        QTRY_VERIFY(cloud()->emptyView());
        scene("cloud_empty_folder");

        QWidget *edit = cloud()->searchInput()->editor();
        QTest::keyClicks(edit, QStringLiteral("zzz"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Both checks run in a single condition, so the wait lasts until the empty view exists and
        // carries the no-result name.
        QTRY_VERIFY(cloud()->emptyView() && cloud()->emptyView()->objectName() == u"noResult");
        scene("cloud_no_result");

        row = f().page()->navigation()->row(1);
        QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
        auto share = [this] { return qobject_cast<SharePage *>(f().page()->content()); };
        QTRY_VERIFY(share() && share()->classGrid());
        QTRY_COMPARE(share()->classGrid()->cards().size(), 6);
        scene("share_classes");
        const QSize size = f().app->size();
        // The window is narrowed to 860 pixels for a second capture of the class grid and then
        // restored to its earlier size.
        f().app->resize(860, size.height());
        QTest::qWait(100);
        scene("share_classes_narrow");
        f().app->resize(size);
        QTest::qWait(100);

        // The first class card opens that class's page of templates, whose previews are awaited
        // before the last capture.
        widget_test::click(share()->classGrid()->cards().first());
        QTRY_VERIFY(share()->grid());
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(share()->grid()), 20000);
        scene("share_class_page");
    }
};

QTEST_MAIN(TemplatesGalleryTest)
#include "tst_templates_gallery.moc"
