// Renders the editor's property column and label-setting dialog in Chinese and in English to PNG
// files under <build>/tessivane/tests/editor/gallery/ for looking at: the column for a text, a
// barcode and a table, the shared panel controls with an open drop-down list, and the
// label-setting dialog. Each scene fails when a one-line caption is cut.
#include "../portal/portal_app_fixture.h"
#include "editor_gallery_page.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <caption_fit.h>
#include <widget/editor_combo_box_dialog.h>
#include <feature/editor/view/common/editor_element_align_text_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_element_position_widget.h>
#include <feature/editor/view/common/editor_element_rotate_widget.h>
#include <widget/editor_element_type_widget.h>
#include <feature/editor/view/editor_page.h>
#include <overlay_capture.h>
#include <model/data/resource_data.h>
#include <widget/widget_colors.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>

#include <QVBoxLayout>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

// TEST_BUILD_DIR is a string literal joined with "/gallery" at compile time; mkpath creates any
// missing parent folders and succeeds if the folder already exists, so calling it before every
// save costs nothing.
QString panelGalleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Writes one scene as "<scene>_<first two letters of language>.png", so "zh_Hans" gives
// property_text_zh.png and "en" gives property_text_en.png.
void savePanelScene(QWidget *window, const QString &scene, const QString &language)
{
    // The 150 ms wait and the event pass let layouts and open overlays settle before captions are
    // measured and the window is grabbed.
    QTest::qWait(150);
    QApplication::processEvents();
    VERIFY_CAPTIONS_ON_ONE_LINE(window);
    // The save result is verified, so a folder that cannot be written fails the row instead of
    // silently leaving no image.
    QVERIFY(test::captureWithOverlays(window).save(
        panelGalleryDir() + QStringLiteral("/%1_%2.png").arg(scene, language.left(2))));
}

} // namespace

class EditorPanelGalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // panelControls loads each row's locale globally through S::load, so the Chinese locale is put
    // back once all rows have run.
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    // The row names are only labels; the value is the locale name that openNewLabel and S::load
    // receive.
    void propertyColumn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }
    // The page with one element of a kind selected, and the label-setting dialog over it.
    void propertyColumn()
    {
        QFETCH(QString, language);
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        // openNewLabel can give null, and QVERIFY then ends the row before the controller is
        // dereferenced.
        EditorPage *page = editor_gallery::openNewLabel(app, language);
        QVERIFY(page);
        auto &controller = *page->controller();
        const std::pair<QString, std::function<void()>> kinds[] = {
            {QStringLiteral("property_text"), [&] { controller.addTextElement(); }},
            {QStringLiteral("property_barcode"), [&] { controller.addBarCodeElement(); }},
            // A barcode whose box is too narrow to scan once printed: the panel says how wide.
            {QStringLiteral("property_barcode_narrow"),
             [&] {
                 controller.addBarCodeElement();
                 // This relies on addBarCodeElement appending at the end of getElementList; the
                 // reference dynamic_cast throws if that element is not a barcode controller.
                 auto &barcode = dynamic_cast<BarCodeConfigController &>(
                     controller.getElementList().last()->controller());
                 barcode.updateDataSourceContent(QStringLiteral("ABC-123"), 0);
                 // y and width are multiplied by getCanvasRatio() before they reach the config,
                 // the same scaling the controller uses for its own geometry.
                 barcode.setValue(barcode.config()->copyWith(
                     {.y = 22 * controller.getCanvasRatio(),
                      .width = 12 * controller.getCanvasRatio(),
                      .barCodeType = BarCodeEnumType::Code39}));
             }},
            {QStringLiteral("property_table"), [&] { controller.addTableElement(); }},
        };
        // Elements pile up on the label from scene to scene; clearing the selection first leaves
        // only the newly added element selected, so the column shows its panel.
        for (const auto &[scene, add] : kinds) {
            controller.cancelSelectAllElement();
            add();
            savePanelScene(app.app.get(), scene, language);
        }
        // The label-setting dialog opens over the label as the loop left it, with every element
        // still on it.
        page->openLabelSetting();
        savePanelScene(app.app.get(), QStringLiteral("label_setting"), language);
    }

    void panelControls_data() { propertyColumn_data(); }
    // Every shared control in a panel-wide column, the drop-down list open under its field.
    void panelControls()
    {
        QFETCH(QString, language);
        // The locale is switched globally here and restored in cleanupTestCase.
        S::load(intl::Locale(language));
        // The controller works on its own 60 by 40 label and is not attached to any page.
        auto label = std::make_shared<zuno::editor::LabelEditorConfig>();
        label->width = 60;
        label->height = 40;
        zuno::editor::LabelEditorConfigController controller(label, nullptr, nullptr);
        controller.addTextElement();
        const zuno::editor::ElementWidgetPtr element = controller.getElementList().first();
        QWidget window;
        window.resize(420, 560);
        WidgetColors::fillBackground(window, WidgetColors::pageBackground());
        auto *column = new QWidget(&window);
        // The column sits 60 px in from the window's left edge and is 300 px wide; the 15 px side
        // margins leave 270 px for the controls.
        column->setGeometry(60, 0, 300, 560);
        WidgetColors::fillBackground(*column, Qt::white);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(15, 0, 15, 15);
        layout->setSpacing(12);
        layout->addWidget(new EditorElementTypeWidget(QStringLiteral("edit_text_nor.svg"), S::current().editor_text()));
        layout->addWidget(new EditorElementPositionBlock(element));
        layout->addWidget(new EditorElementRotateWidget(element));
        layout->addWidget(new EditorElementAlignTextWidget(element, controller));
        // value(0) gives a default entry when the line-type list is empty, so the field then shows
        // an empty name.
        auto *field = new EditorElementComboBoxWidget(EditorElementComboBoxWidget::kPanelSize,
                                                      ResourceData::lineTypeList().value(0).name, {});
        layout->addWidget(field);
        layout->addStretch(1);
        window.show();
        // The overlay host must be set, and the window exposed, before the drop-down is shown
        // under its field.
        OverlayDialog::setHostWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EditorComboBoxDialog(OverlayDialog::newTag(), 185, 0,
                             EditorComboBoxDialog::rowsOf(ResourceData::lineTypeList()), {})
            .show(field);
        savePanelScene(&window, QStringLiteral("panel_controls"), language);
        // Every open overlay is dismissed and the host cleared before the stack-allocated window
        // is destroyed at the end of the function.
        for (const QString &tag : OverlayDialog::openTags()) {
            OverlayDialog::dismiss(tag);
        }
        OverlayDialog::setHostWindow(nullptr);
    }
};

QTEST_MAIN(EditorPanelGalleryTest)
#include "tst_editor_panel_gallery.moc"
