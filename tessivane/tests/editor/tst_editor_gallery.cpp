// Renders the editor's dialogs in Chinese and in English to PNG files under
// <build>/tessivane/tests/editor/gallery/ for looking at: the icon picker beside the palette's
// icon tile, with the sample icon library of the fake service. Each scene is checked for what a
// picture shows at once: the card inside the window and every name whole in its row.
#include "../portal/portal_app_fixture.h"
#include "editor_gallery_page.h"
#include "icon_picker_host.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <algorithm>

#include <feature/editor/view/common/editor_element_icon_select_dialog.h>
#include <feature/editor/view/editor_element_add_widget.h>
#include <feature/editor/view/editor_page.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/element/editor_line_element_widget.h>
#include <feature/editor/view/element/editor_stroke_rows.h>
#include <feature/editor/view/element/editor_text_style_block.h>
#include <feature/editor/view/element/editor_time_element_widget.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <caption_fit.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/common/editor_mouse_right_dialog.h>
#include <feature/editor/view/common/editor_operate_hint_dialog.h>
#include <feature/editor/view/editor_canvas_image_widget.h>
#include <feature/editor/view/editor_element_operate_widget.h>
#include <feature/editor/view/editor_scale_widget.h>
#include <overlay_capture.h>
#include <widget/network_image_loader.h>
#include <widget/widget_colors.h>
#include <feature/editor/view/common/editor_element_image_cloud_dialog.h>
#include <feature/editor/view/common/editor_table_operate_widget.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/editor/view/element/editor_image_element_widget.h>
#include <feature/editor/view/element/editor_qrcode_element_widget.h>
#include <feature/editor/view/element/editor_table_element_widget.h>
#include <widget/button_line_widget.h>
#include <feature/editor/view/common/editor_data_source_element_widget.h>
#include <feature/editor/view/common/editor_data_source_table_widget.h>
#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <feature/editor/view/element/editor_text_element_widget.h>
#include <model/sql/data_base_model.h>
#include <model/data/resource_data.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>

#include <QProcess>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {


// Builds the output folder from the TEST_BUILD_DIR macro plus "/gallery" and creates it, with any
// missing parents, on every call, so each save can write straight into it. The result of mkpath is
// not checked, so a folder that cannot be made shows up only as a failed save.
QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each slot builds its own fixture, walks the editor into a state and writes one PNG per scene,
// named after the scene plus the first two letters of the language. The temporary folder lives as
// long as the test object and serves as the picture cache for the whole run.
class EditorGalleryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;

    // Waits 200 ms and drains the event queue so pending layouts and paints land before anything
    // is measured. It then checks that the self-painted captions fit on one line and saves a
    // capture that includes open overlays. A failed QVERIFY here returns only from this helper:
    // the test is marked failed, but the calling slot goes on to its next scene.
    static void savePageScene(PortalAppFixture &app, const QString &scene, const QString &language)
    {
        QTest::qWait(200);
        QApplication::processEvents();
        // The flag buttons of the text panels paint their captions themselves.
        QList<test::PaintedCaption> painted;
        // Only visible toggles with a non-empty caption are collected, since a hidden toggle has
        // no painted area to measure.
        for (const PanelToggle *toggle : app.app->findChildren<PanelToggle *>()) {
            if (!toggle->caption().isEmpty() && toggle->isVisible()) {
                painted.append({toggle->objectName(), toggle->caption(), toggle->captionFont(), toggle->captionRoom()});
            }
        }
        VERIFY_CAPTIONS_ON_ONE_LINE(app.app.get(), painted);
        // The file name joins the scene with the language's first two letters. For example,
        // "editor_new" with "zh_Hans" becomes "editor_new_zh.png", and with "en" it becomes
        // "editor_new_en.png".
        QVERIFY(test::captureWithOverlays(app.app.get())
                    .save(galleryDir() + QStringLiteral("/%1_%2.png").arg(scene, language.left(2))));
    }

private Q_SLOTS:
    // Points the network image loader at the temporary folder, so pictures fetched from the fake
    // service are cached there and removed with the test object.
    void initTestCase() { NetworkImageLoader::instance().setCacheDirectory(m_cache.path()); }
    // iconPicker switches the global strings with S::load for each row, so the Chinese strings are
    // loaded back once every slot has run.
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    // The two language rows. Every other _data slot reuses them, so each scene is rendered once in
    // Chinese and once in English.
    void iconPicker_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }

    // The editor page: a new label, every kind added, the shape and line pop-ups.
    void editorPage_data() { iconPicker_data(); }
    void editorPage()
    {
        QFETCH(QString, language);
        // Turns off the navigator's animations before the page opens, so captured pages are not
        // caught in a transition.
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        // openNewLabel gives null when no page came up, and the QVERIFY below stops the slot
        // there.
        EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        savePageScene(app, QStringLiteral("editor_new"), language);

        EditorElementAddWidget *palette = page->palette();
        widget_test::click(palette->tile(EditorElementType::ShapeType));
        // The capture waits until a pop-up is on top. The pop-ups are closed before the next tile
        // is clicked, so each picture shows only one of them.
        QTRY_VERIFY(widget_test::topView() != nullptr);
        savePageScene(app, QStringLiteral("shape_popup"), language);
        widget_test::closeAllOverlays();
        widget_test::click(palette->tile(EditorElementType::LineType));
        QTRY_VERIFY(widget_test::topView() != nullptr);
        savePageScene(app, QStringLiteral("line_popup"), language);
        widget_test::closeAllOverlays();

        auto &controller = *page->controller();
        controller.addTextElement();
        controller.addDateElement();
        controller.addBarCodeElement();
        controller.addShapeElement(zuno::editor::ShapeType::Oval);
        controller.addLineElement(zuno::editor::LineDirection::Horizontal);
        controller.addTableElement();
        widget_test::click(palette->tile(EditorElementType::QrcodeType));
        widget_test::click(palette->tile(EditorElementType::ImageType));
        // Six elements are added directly through the controller and two through palette tiles,
        // which makes eight. The count is polled for up to 30 s rather than checked once, because
        // the tile clicks do not add their elements at once.
        QTRY_COMPARE_WITH_TIMEOUT(controller.getElementList().size(), 8, 30000);
        // The engine adds every element at the same spot: lay them out as a person would.
        const QSizeF label = *controller.canvasSize();
        // The spots are fractions of the label size, used in the order of the element list. For
        // example, the fourth spot (0.72, 0.62) on a 100 × 60 label moves element 3 to x 72, y
        // 37.2. The list must therefore keep the order in which the elements were added.
        const QList<QPointF> spots{{0.05, 0.05}, {0.55, 0.05}, {0.05, 0.30}, {0.72, 0.62},
                                   {0.05, 0.92}, {0.05, 0.52}, {0.52, 0.28}, {0.80, 0.28}};
        const auto elements = controller.getElementList();
        for (int i = 0; i < elements.size(); ++i) {
            auto &element = elements.at(i)->controller();
            element.updateX(spots.at(i).x() * label.width());
            element.updateY(spots.at(i).y() * label.height());
        }
        // The table comes larger than this label: give it the room a person would.
        elements.at(5)->controller().updateSize(0.45 * label.width(), 0.38 * label.height());
        // Clears the selection and then selects only element 2, the barcode, so the scene shows a
        // single selected element.
        controller.cancelSelectAllElement();
        controller.hotKeySelectElement(elements.at(2));
        savePageScene(app, QStringLiteral("editor_all_kinds"), language);

        // The operation bar's hint under the pointer.
        EditorElementOperateWidget *bar = page->operateBar();
        // Hovering item 4 of the operation bar brings up its hint. The hint is dismissed after the
        // capture so it does not linger into later scenes.
        widget_test::hover(bar->itemView(4));
        savePageScene(app, QStringLiteral("operate_hint"), language);
        bar->itemHint(4).dismiss();

        // The right-click menu over the selected barcode with its align submenu open.
        const QPointF at = page->canvas()->mapTo(page->window(), QPointF(page->canvas()->width() * 0.35, page->canvas()->height() * 0.4));
        // The click point lies at 35 % of the canvas width and 40 % of its height, mapped into
        // window coordinates. Element 2, the barcode, is the one clicked.
        controller.mouseRightClick(at, elements.at(2));
        QApplication::processEvents();
        // The menu is looked up through the overlay tag of the right-click dialog; a null view
        // means no menu opened.
        QWidget *menu = OverlayDialog::view(page->rightMenu()->tag());
        QVERIFY(menu);
        // Menu entries are named "entry_" plus the integer value of their operation type. Hovering
        // the Align entry opens its submenu.
        widget_test::hover(menu->findChild<QWidget *>(QStringLiteral("entry_%1").arg(int(EditorOperateType::Align))));
        savePageScene(app, QStringLiteral("right_menu"), language);
        widget_test::closeAllOverlays();

        // Three backgrounds served by the fake service, the list open on the second.
        TemplateData withPictures = page->routeRecord();
        // Appends the fake service's addresses files/backgrounds/1.png, 2.png and 3.png to a copy
        // of the page's route record.
        for (int kind = 1; kind <= 3; ++kind) {
            withPictures.canvasImg << app.service().url(QStringLiteral("files/backgrounds/%1.png").arg(kind)).toString();
        }
        // The events are queued in this order: the template with the addresses first, so the fetch
        // sees them, then the fetch, then index 1, which is the second picture.
        EditorBloc &bloc = read<EditorBloc>(page);
        bloc.add(EditorTemplateDataChangeEvent{withPictures});
        bloc.add(GetTemplateCanvasImageEvent{});
        bloc.add(ChangeCanvasImageIndexEvent{1});
        EditorCanvasImageWidget *switcher = page->canvasImages();
        QTRY_VERIFY(switcher->isVisible());
        // Only the second picture must be loaded before the closed switcher is captured, because
        // that is the one it shows.
        QTRY_VERIFY_WITH_TIMEOUT(switcher->isLoaded(withPictures.canvasImg.at(1)), 30000);
        savePageScene(app, QStringLiteral("canvas_images"), language);
        // Opens the picture list. The capture then waits until every address has loaded and the
        // state reports the list open.
        bloc.add(ChangeCanvasImageEvent{true});
        for (const QString &address : std::as_const(withPictures.canvasImg)) {
            QTRY_VERIFY_WITH_TIMEOUT(switcher->isLoaded(address), 30000);
        }
        QTRY_VERIFY(bloc.state().isOpenCanvasImage);
        savePageScene(app, QStringLiteral("canvas_images_open"), language);
    }

    // The property panels of text, line, shape, date and icon elements, with the pop-ups they
    // open: the line type list, the pattern picker, the date dialog and its time wheel.
    void elementPanels_data() { iconPicker_data(); }
    // Each panel is captured with only its own element on the label. Pop-ups opened from a panel
    // are closed before the next element is added.
    void elementPanels()
    {
        QFETCH(QString, language);
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        auto &controller = *page->controller();
        EditorElementPropertyWidget *column = page->propertyColumn();
        // Adds an element and gives the panel shown for it (null when none came).
        const auto added = [&](const std::function<void()> &add) -> QWidget * {
            // One element on the label at a time.
            controller.selectAllElement();
            // Selecting everything and removing it empties the label before each add.
            controller.removeSelected();
            add();
            // Polls for up to 30 s until something is selected, the column shows the last selected
            // element and a panel exists. On timeout it gives null, which the QVERIFY or
            // qobject_cast checks that follow catch.
            const bool shown = QTest::qWaitFor(
                [&] {
                    return !controller.selectElementList().isEmpty()
                           && column->shownElement() == controller.selectElementList().last()
                           && column->panel() != nullptr;
                },
                30000);
            return shown ? column->panel() : nullptr;
        };

        QVERIFY(added([&] { controller.addTextElement(); }));
        savePageScene(app, QStringLiteral("panel_text"), language);

        // qobject_cast gives null when the panel is of another type, so the QVERIFY below also
        // checks which kind of panel came up.
        auto *line = qobject_cast<EditorLineElementWidget *>(
            added([&] { controller.addLineElement(zuno::editor::LineDirection::Vertical); }));
        QVERIFY(line);
        savePageScene(app, QStringLiteral("panel_line"), language);
        // Pressing the type field opens the line type list as an overlay, which the following wait
        // expects to see on top.
        QTest::mousePress(line->strokeRows()->typeField(), Qt::LeftButton);
        QTRY_VERIFY(widget_test::topView() != nullptr);
        savePageScene(app, QStringLiteral("line_type_picker"), language);
        widget_test::closeAllOverlays();

        QVERIFY(added([&] { controller.addShapeElement(zuno::editor::ShapeType::RoundRect); }));
        savePageScene(app, QStringLiteral("panel_shape"), language);

        auto *time = qobject_cast<EditorTimeElementWidget *>(added([&] { controller.addDateElement(); }));
        QVERIFY(time);
        // The wait after this call checks that time type 1 brings up the moment row.
        time->chooseTimeType(1);
        QTRY_VERIFY(time->momentRow()->isVisible());
        savePageScene(app, QStringLiteral("panel_time"), language);
        QTest::mousePress(time->formatField(), Qt::LeftButton);
        QTRY_VERIFY(widget_test::topView() != nullptr);
        savePageScene(app, QStringLiteral("time_pattern_picker"), language);
        widget_test::closeAllOverlays();
        QTest::mousePress(time->momentField(), Qt::LeftButton);
        QTRY_VERIFY(widget_test::topView() != nullptr);
        savePageScene(app, QStringLiteral("date_dialog"), language);
        EditorBloc &bloc = read<EditorBloc>(page);
        // The time wheel is opened through the bloc, not by a click. The wait looks for a child
        // named "timeWheelBox" inside the top overlay.
        bloc.add(TimeDialogShowChangeEvent{true});
        QTRY_VERIFY(widget_test::topView()->findChild<QWidget *>(QStringLiteral("timeWheelBox"))->isVisible());
        savePageScene(app, QStringLiteral("time_wheel"), language);
        // The wheel's flag is reset before the overlays are closed, so the bloc's state matches
        // the closed dialog.
        bloc.add(TimeDialogShowChangeEvent{false});
        widget_test::closeAllOverlays();

        // The star picture served by the fake service becomes the source of an icon element.
        const QString star = app.service().url(QStringLiteral("files/icons/11/Star.png")).toString();
        QVERIFY(added([&] { controller.addImageElement(true, {}, star); }));
        savePageScene(app, QStringLiteral("panel_icon"), language);
    }

    // Runs without the portal app. An EditorFixture started from the "gallery" record feeds an
    // IconPickerHost window, and the language is loaded globally for this row only;
    // cleanupTestCase restores Chinese afterwards.
    void iconPicker()
    {
        QFETCH(QString, language);
        S::load(intl::Locale(language));
        EditorFixture fixture;
        fixture.start(EditorFixture::record("gallery"), false);
        IconPickerHost host(fixture);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        // The choice callback does nothing, because only the picker's look is checked.
        EditorElementIconSelectDialog picker([](const QString &) {});
        picker.show(host.iconTile);
        auto *view = qobject_cast<IconSelectView *>(OverlayDialog::view(picker.tag()));
        QVERIFY(view);
        // The fake service's sample library gives eight icons.
        QTRY_COMPARE(view->iconCount(), 8);
        // Under a real window system the pointer stays where it is, and whatever lies under it
        // shows its hover: it goes to the window's corner, off the card.
        const QPoint corner(1, 1);
        // Checks that corner (1, 1), in window coordinates, lies off the card before the pointer
        // is parked there, so no cell shows a hover.
        QVERIFY(!view->card().translated(view->mapTo(&host.window, QPoint())).contains(corner));
        // Moves both the real cursor and a synthetic one. The first matters under a real window
        // system, the second for the events the test delivers.
        QCursor::setPos(host.window.mapToGlobal(corner));
        QTest::mouseMove(&host.window, corner);
        // The pictures come over the network, a few at a time: wait until every cell shows its
        // icon (the sample icons are dark shapes centred in their cells).
        const auto allDrawn = [view] {
            // A cell counts as drawn when the pixel at its centre is dark. A lightness above 200,
            // as with white at 255, means the icon has not arrived yet.
            const QImage drawn = view->grab().toImage();
            for (int i = 0; i < view->iconCount(); ++i) {
                if (QColor(drawn.pixel(view->cellRect(i).center())).lightness() > 200) {
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allDrawn(), 10000);

        const QRect card = view->card().translated(view->mapTo(&host.window, QPoint()));
        QVERIFY(host.window.rect().contains(card));
        const QFontMetrics metrics(view->font());
        // A row with sub below zero is a category header; otherwise sub indexes that category's
        // sub-categories. Each name must be narrower than the tree width minus 26 pixels.
        for (int i = 0; i < view->rows().size(); ++i) {
            const IconSelectView::Row row = view->rows().at(i);
            const IconClassData &category = fixture.state().iconClassList.at(row.category);
            const QString name = row.sub < 0 ? category.name : category.son.at(row.sub).name;
            QVERIFY2(metrics.horizontalAdvance(name) < IconSelectView::kTreeWidth - 26,
                     qPrintable(name));
        }
        // The grounds the card paints must show: white between and beside the icons, the pale
        // column under the tree and behind a closed header (no window-grey band). A hover the
        // pointer left on its way out fades first.
        QImage shot;
        // Maps a point in view coordinates into the window and reads it from the latest shot, so
        // it is only meaningful after a capture has been stored in shot.
        const auto at = [&](QPoint point) {
            return QColor(shot.pixel(view->mapTo(&host.window, point)));
        };
        // These are the first and last cells of the first row; the last one has index kColumns -
        // 1.
        const QRect first = view->cellRect(0);
        const QRect last = view->cellRect(IconSelectView::kColumns - 1);
        // The capture is retaken until both probe points are white, which gives a hover left on
        // the way out time to fade. One point lies just past the middle of the gap after the first
        // cell, the other 4 px right of the last cell.
        QTRY_VERIFY([&] {
            shot = test::captureWithOverlays(&host.window);
            return at(QPoint(first.right() + IconSelectView::kGap / 2 + 1, first.center().y())) == Qt::white
                   && at(QPoint(last.right() + 4, last.center().y())) == Qt::white;
        }());
        // The picture is saved before the exact colour checks, so it is on disk even when a check
        // below fails.
        QVERIFY(
            shot.save(galleryDir() + QStringLiteral("/icon_picker_%1.png").arg(language.left(2))));
        // These checks repeat the waited condition as QCOMPARE, so a failure reports the actual
        // colour.
        QCOMPARE(at(QPoint(first.right() + IconSelectView::kGap / 2 + 1, first.center().y())),
                 QColor(Qt::white));
        QCOMPARE(at(QPoint(last.right() + 4, last.center().y())), QColor(Qt::white));
        const QList<IconSelectView::Row> rows = view->rows();
        // Finds the first header row whose category is collapsed. When there is none, find_if
        // gives end, the index becomes rows.size(), and the next check fails.
        const int closed = int(
            std::find_if(rows.begin(),
                         rows.end(),
                         [&](const IconSelectView::Row &row) {
                             return row.sub < 0
                                    && !fixture.state().iconClassList.at(row.category).expanded;
                         })
            - rows.begin());
        QVERIFY(closed < rows.size());
        const QRect header = view->rowRect(closed);
        // A point 2 px inside the header's right edge and 3 px below its top must carry the pale
        // hover colour, not window grey.
        QCOMPARE(at(QPoint(header.right() - 2, header.top() + 3)), WidgetColors::hover());
        const QRect bottom = view->rowRect(int(rows.size()) - 1);
        // 10 px below the last row, the column under the tree must also be pale.
        QCOMPARE(at(QPoint(bottom.right() - 2, bottom.bottom() + 10)), WidgetColors::hover());
    }

    // The property panels of barcodes, 2-D codes, pictures and tables, the cloud picture picker
    // open on a folder's pictures, and the table toolbar's hint.
    void codeImageTablePanels_data() { iconPicker_data(); }
    // Signs in the sample user and waits for the bloc's client entity before any panel is opened.
    // Panels are found by type through the column.
    void codeImageTablePanels()
    {
        QFETCH(QString, language);
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        app.signIn(app.sampleUser());
        EditorBloc &bloc = read<EditorBloc>(page);
        QTRY_VERIFY(bloc.state().clientEntity != nullptr);
        auto &controller = *page->controller();
        EditorElementPropertyWidget *column = page->propertyColumn();
        // The typed null pointer only selects Panel. The lambda reports whether the column showed
        // a panel of that type within 10 s.
        const auto panelOf = [&]<typename Panel>(Panel *) {
            return QTest::qWaitFor([&] { return qobject_cast<Panel *>(column->panel()) != nullptr; }, 10000);
        };

        controller.addBarCodeElement();
        QVERIFY(panelOf(static_cast<EditorBarcodeElementWidget *>(nullptr)));
        auto *barcode = qobject_cast<EditorBarcodeElementWidget *>(column->panel());
        QList<test::PaintedCaption> segments;
        // Collects the three align segments, using their accessible names as captions with their
        // own font and size, for the one-line check.
        for (int i = 0; i < 3; ++i) {
            QWidget *segment = barcode->alignSegment(i);
            segments.append({QStringLiteral("barcode align %1").arg(i), segment->accessibleName(), segment->font(),
                             segment->size()});
        }
        QTest::qWait(200);
        VERIFY_CAPTIONS_ON_ONE_LINE(app.app.get(), segments);
        savePageScene(app, QStringLiteral("panel_barcode"), language);

        controller.cancelSelectAllElement();
        // addQRCodeElement gives a coroutine task, and QCoro::waitFor blocks until it finishes
        // before the panel is looked for.
        QCoro::waitFor(controller.addQRCodeElement());
        QVERIFY(panelOf(static_cast<EditorQrcodeElementWidget *>(nullptr)));
        savePageScene(app, QStringLiteral("panel_qrcode"), language);

        controller.cancelSelectAllElement();
        // Counting before the click lets the wait require exactly one new element from the image
        // tile.
        const qsizetype before = controller.getElementList().size();
        widget_test::click(page->palette()->tile(EditorElementType::ImageType));
        QTRY_COMPARE_WITH_TIMEOUT(controller.getElementList().size(), before + 1, 30000);
        QVERIFY(panelOf(static_cast<EditorImageElementWidget *>(nullptr)));
        savePageScene(app, QStringLiteral("panel_image"), language);

        auto *image = qobject_cast<EditorImageElementWidget *>(column->panel());
        widget_test::click(image->cloudButton());
        ImageCloudView *picker = nullptr;
        // Takes the overlay of the last open tag, the newest one. The assignment sits inside the
        // condition so that picker keeps the view once it is found.
        QTRY_VERIFY((picker = qobject_cast<ImageCloudView *>(OverlayDialog::view(OverlayDialog::openTags().value(
                         OverlayDialog::openTags().size() - 1)))) != nullptr);
        // The picker first lists three folders. Pressing row 0 opens the first one, which must
        // show two picture rows with both pictures loaded.
        QTRY_COMPARE_WITH_TIMEOUT(picker->rowCount(), 3, 10000);
        QTest::qWait(200);
        QVERIFY(test::captureWithOverlays(app.app.get())
                    .save(galleryDir() + QStringLiteral("/cloud_image_folders_%1.png").arg(language.left(2))));
        picker->pressRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->showsFolders() && picker->rowCount() == 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->picture(0).isNull() && !picker->picture(1).isNull(), 10000);
        // The widget under the centre of row 1 receives the move. Its position is mapped into that
        // widget, and its global position is derived from it.
        QWidget *rows = picker->childAt(picker->rowRect(1).center());
        QVERIFY(rows);
        // The pointer over the second picture.
        const QPointF over = rows->mapFrom(picker, picker->rowRect(1).center());
        QMouseEvent hover(QEvent::MouseMove, over, rows->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move at once without touching the real pointer, which is enough
        // to show the hover in the capture.
        QApplication::sendEvent(rows, &hover);
        savePageScene(app, QStringLiteral("cloud_image_dialog"), language);
        widget_test::closeAllOverlays();

        controller.cancelSelectAllElement();
        controller.addTableElement();
        QVERIFY(panelOf(static_cast<EditorTableElementWidget *>(nullptr)));
        savePageScene(app, QStringLiteral("panel_table"), language);
        auto *table = qobject_cast<EditorTableElementWidget *>(column->panel());
        // Hovering toolbar item 1 must bring up its hint before the capture. The hint is dismissed
        // afterwards.
        widget_test::hover(table->toolbar()->itemView(1));
        QTRY_VERIFY(table->toolbar()->itemHint(1).isShowing());
        savePageScene(app, QStringLiteral("table_hint"), language);
        table->toolbar()->itemHint(1).dismiss();
    }

    // The data-source blocks: each kind of a text's source, a list of three, a table cell's
    // block, the sheet and column picker over a workbook, and the question asked before a
    // server only the label names is contacted.
    void dataSources_data() { iconPicker_data(); }
    // Rebuilds one text element's source list for each scene, then captures a table cell's block.
    // The workbook is made on disk by python3 with openpyxl, so both must be installed; the
    // script's exit code must be 0.
    void dataSources()
    {
        using namespace zuno::editor;
        QFETCH(QString, language);
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        auto &controller = *page->controller();
        EditorElementPropertyWidget *column = page->propertyColumn();
        EditorBloc &bloc = read<EditorBloc>(page);
        QTemporaryDir dir;
        const QString workbook = dir.filePath(QStringLiteral("shelves.xlsx"));
        // The workbook has a "Shelves" sheet with a header of four columns and one row, plus a
        // "Stock" sheet and a sheet with a long name for the sheet list.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl, sys\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                     "ws.title = 'Shelves'\nws.append(['name', 'price', 'shelf code', 'supplier'])\n"
                                     "ws.append(['Green tea', 12, 'A-01', 'Hangzhou Leaf Co.'])\n"
                                     "wb.create_sheet('Stock').append(['item', 'count'])\n"
                                     "wb.create_sheet('A rather long sheet name for the list')\nwb.save(sys.argv[1])\n"),
                      workbook});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        // Links a text source to the "shelf code" column of the "Shelves" sheet, with the local
        // workbook path beside the connection string.
        const DataSource sheetLink = DataSource::initializeDataSource(TextDataSourceType::Sql, QString(), QStringLiteral("A-01"))
                                         .copyWith({.tableName = QStringLiteral("Shelves"),
                                                    .columnName = QStringLiteral("shelf code"),
                                                    .connectionStr = QStringLiteral("http://127.0.0.1/files/shelves.xlsx"),
                                                    .excelLocalPath = workbook});

        controller.addTextElement();
        QTRY_VERIFY(qobject_cast<EditorTextElementWidget *>(column->panel()) != nullptr);
        const ElementWidgetPtr text = controller.getElementList().last();
        auto &textController = dynamic_cast<TextElementController &>(text->controller());
        // Deselects and waits, swaps the text's source list, reselects the text, waits for its
        // panel, then switches the shown source to index and waits for the state. It gives the
        // panel's source block, or null on any timeout.
        const auto show = [&](const QList<DataSource> &sources, int index) -> EditorDataSourceElementWidget * {
            controller.cancelSelectAllElement();
            if (!QTest::qWaitFor([&] { return bloc.state().selectElementList.isEmpty(); }, 5000)) {
                return nullptr;
            }
            textController.setValue(textController.config()->copyWith({.dataSourceList = sources}));
            textController.updateController();
            controller.hotKeySelectElement(text);
            if (!QTest::qWaitFor([&] {
                    return column->shownElement() == text
                           && qobject_cast<EditorTextElementWidget *>(column->panel()) != nullptr;
                }, 10000)) {
                return nullptr;
            }
            bloc.add(DataSourceIndexChangeEvent{index});
            if (!QTest::qWaitFor([&] { return bloc.state().dataSourceIndex == index; }, 5000)) {
                return nullptr;
            }
            QApplication::processEvents();
            return column->panel() ? column->panel()->findChild<EditorDataSourceElementWidget *>() : nullptr;
        };
        // An empty list at index 0 gives the block for plain text.
        EditorDataSourceElementWidget *block = show({}, 0);
        QVERIFY(block);
        savePageScene(app, QStringLiteral("source_normal"), language);
        QVERIFY(show({sheetLink}, 0));
        savePageScene(app, QStringLiteral("source_sql"), language);
        // A serial-number source switched to base 16, reused later as the third entry of the list.
        const DataSource counted = DataSource::initializeDataSource(TextDataSourceType::SerialNumber, QString(), QString(),
                                                                    QStringLiteral("A0"), QStringLiteral("1"),
                                                                    QStringLiteral("20"))
                                       .copyWith({.sequenceType = SequenceType::Base16});
        block = show({counted}, 0);
        QVERIFY(block);
        savePageScene(app, QStringLiteral("source_serial"), language);
        // openBaseList opens the base list. It is captured and then closed before the next scene.
        block->openBaseList();
        savePageScene(app, QStringLiteral("source_base_list"), language);
        widget_test::closeAllOverlays();
        block = show({DataSource::initializeDataSource(TextDataSourceType::ElementValue, QString())}, 0);
        QVERIFY(block);
        savePageScene(app, QStringLiteral("source_element"), language);
        block->openKindList();
        savePageScene(app, QStringLiteral("source_kind_list"), language);
        widget_test::closeAllOverlays();
        // Three sources with index 1 shown, so the linked sheet entry is the open one; the block
        // must list three rows.
        block = show({DataSource::initializeDataSource(TextDataSourceType::Normal, QStringLiteral("Price: ")), sheetLink,
                      counted},
                     1);
        QVERIFY(block);
        QCOMPARE(block->rowTexts().size(), 3);
        savePageScene(app, QStringLiteral("source_list"), language);

        // The picker, opened from the cell field of the linked entry.
        block->openCellPicker();
        editor::SqlSelectDataView *picker = nullptr;
        // The newest open overlay is taken as the picker. It must show the four header columns of
        // "Shelves": name, price, shelf code and supplier.
        QTRY_VERIFY((picker = qobject_cast<editor::SqlSelectDataView *>(
                         OverlayDialog::view(OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1))))
                    != nullptr);
        QTRY_COMPARE(picker->columns().size(), 4);
        QTRY_VERIFY(!picker->isLoading());
        savePageScene(app, QStringLiteral("sql_picker"), language);
        widget_test::closeAllOverlays();

        // A label's own MySQL server, not among the user's connections: asked about first.
        sql::DataBaseModel server;
        // A server the user has no connection for; its fields are turned into the source's
        // connection string by toConnectionString.
        server.host = QStringLiteral("192.0.2.10");
        server.port = QStringLiteral("3306");
        server.userId = QStringLiteral("shop");
        server.database = QStringLiteral("goods");
        DataSource mysql = DataSource::initializeDataSource(TextDataSourceType::Sql, QString(), QStringLiteral("Zavur Ivuraruz"))
                               .copyWith({.connectionStr = server.toConnectionString()});
        block = show({mysql}, 0);
        QVERIFY(block);
        block->openCellPicker();
        // Opening the cell picker for this source first brings up a question overlay rather than
        // the picker.
        QTRY_VERIFY(!OverlayDialog::openTags().isEmpty());
        savePageScene(app, QStringLiteral("source_server_question"), language);
        // Closing every overlay declines the question. After 100 ms no overlay may remain, which
        // shows no picker followed.
        widget_test::closeAllOverlays();
        QTest::qWait(100);
        // Declined: no picker opened.
        QVERIFY(OverlayDialog::openTags().isEmpty());

        // A table cell's block.
        controller.cancelSelectAllElement();
        controller.addTableElement();
        QTRY_VERIFY(qobject_cast<EditorTableElementWidget *>(column->panel()) != nullptr);
        const ElementWidgetPtr table = controller.getElementList().last();
        auto &grid = dynamic_cast<TableElementController &>(table->controller());
        // Works on a copy of the cell list. Cell 0 is marked selected and given the sheet link,
        // and the whole config is then set back, after which the panel must show a table source
        // block with its SQL section visible.
        QList<TextElementConfigPtr> cells = grid.config()->textList;
        cells[0] = cells.at(0)->copyWith({.isSelected = true})->copyWith({.dataSourceList = QList<DataSource>{sheetLink}});
        grid.setValue(grid.config()->copyWith({.textList = cells}));
        QTRY_VERIFY(column->panel()->findChild<EditorDataSourceTableWidget *>() != nullptr);
        QTRY_VERIFY(column->panel()->findChild<EditorDataSourceTableWidget *>()->sqlSection()->isVisible());
        savePageScene(app, QStringLiteral("source_cell"), language);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditorGalleryTest)
#include "tst_editor_gallery.moc"
