// The selection-wide setters of barcodes and two-dimensional codes, and the data-source
// wrappers of one such element. Setting the type, text position, alignment or font family only
// publishes the field: the box is not measured again.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/barcode/barcode_config_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_controller.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

// Builds a per-view callback that casts the view's controller to C and runs op only when the cast
// succeeds. Views of any other kind are skipped without error, so in a mixed selection each setter
// below touches only barcodes or only two-dimensional codes. op is copied into the lambda, so the
// values it captures live as long as the callback does.
template<typename C, typename Op>
std::function<void(const ElementWidgetPtr &)> onEach(Op op)
{
    return [op](const ElementWidgetPtr &view) {
        // The pointer form of dynamic_cast yields null for a controller of another kind instead of
        // throwing, and that null is what filters the selection.
        if (auto *c = dynamic_cast<C *>(&view->controller())) {
            op(*c);
        }
    };
}

} // namespace

// Replaces each selected barcode's config with a copy from copyWith that names only barCodeType,
// and publishes it through setValue.
void LabelEditorConfigController::updateBarCodeElementBarCodeType(BarCodeEnumType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateBarCodeType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        // Only barCodeType is named in the copyWith argument; the new config is built from the
        // current one returned by config().
        c.setValue(c.config()->copyWith({.barCodeType = type}));
    }));
}

// Same pattern as the type setter, naming only textPositionType in the copy.
void LabelEditorConfigController::updateBarCodeElementTextPositionType(BarcodeTextPositionType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateTextPositionType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.textPositionType = type}));
    }));
}

// Same pattern, naming only alignType; non-barcode views in the selection are left alone.
void LabelEditorConfigController::updateBarCodeElementTextAlignType(TextAlignType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateTextAlignType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.alignType = type}));
    }));
}

// family is captured by value, so each per-view call gets its own copy of the string.
void LabelEditorConfigController::updateBarCodeElementFontFamily(const QString &family)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateFontFamily -> ") + family);
    forEachSelected(onEach<BarCodeConfigController>([family](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.fontFamily = family}));
    }));
}

// Unlike family, font size goes through the controller's own updateFontSize instead of a copyWith,
// and it is not logged.
void LabelEditorConfigController::updateBarCodeElementFontSize(double fontSize)
{
    forEachSelected(onEach<BarCodeConfigController>(
        [fontSize](BarCodeConfigController &c) { c.updateFontSize(fontSize); }));
}

// The two-dimensional code type goes through the controller's updateQRCodeType rather than a
// copyWith on the config, and it is not logged.
void LabelEditorConfigController::updateQrCodeElementQRCodeType(QRCodeType type)
{
    forEachSelected(onEach<QRCodeElementController>(
        [type](QRCodeElementController &c) { c.updateQRCodeType(type); }));
}

// Sets only errorCorrectLevel through copyWith on each selected two-dimensional code; barcodes in
// the selection are skipped by onEach.
void LabelEditorConfigController::updateQrCodeElementErrorCorrectLevel(QRCodeErrorLevel level)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateErrorCorrectLevel -> ") + toText(level));
    forEachSelected(onEach<QRCodeElementController>([level](QRCodeElementController &c) {
        c.setValue(c.config()->copyWith({.errorCorrectLevel = level}));
    }));
}

// ---- data sources of one barcode or two-dimensional code: the operation, the elements showing
// its value follow, and a record where the user undoes the step.

#define ZUNO_CODE_SOURCE_WRAPPERS(prefix, Controller)                                             \
    void LabelEditorConfigController::prefix##AddDataSource(Controller &c, const DataSource &source) \
    {                                                                                              \
        c.addDataSource(source);                                                                   \
        sourcesChanged(c.config()->elementId, true);                                               \
    }                                                                                              \
    void LabelEditorConfigController::prefix##MoveDataSource(Controller &c, int from, int to)      \
    {                                                                                              \
        c.moveDataSource(from, to);                                                                \
        sourcesChanged(c.config()->elementId, true);                                               \
    }                                                                                              \
    void LabelEditorConfigController::prefix##DeleteDataSource(Controller &c, int index)           \
    {                                                                                              \
        c.deleteDataSource(index);                                                                 \
        sourcesChanged(c.config()->elementId, true);                                               \
    }                                                                                              \
    void LabelEditorConfigController::prefix##UpdateSequenceType(Controller &c,                    \
                                                                 SequenceType type,                \
                                                                 const QString &startValue,        \
                                                                 int index)                        \
    {                                                                                              \
        c.updateSerialSequenceType(type, startValue, index);                                       \
        sourcesChanged(c.config()->elementId, true);                                               \
    }                                                                                              \
    void LabelEditorConfigController::prefix##UpdateSerialFirstValue(Controller &c,                \
                                                                     const QString &startValue,    \
                                                                     int index)                    \
    {                                                                                              \
        c.updateSerialFirstValue(startValue, index);                                               \
        sourcesChanged(c.config()->elementId, true);                                               \
    }                                                                                              \
    void LabelEditorConfigController::prefix##UpdateDatabaseColumnNameValue(                       \
        Controller &c, const QString &columnName, const QString &firstValue, int index)            \
    {                                                                                              \
        c.updateDatabaseColumnNameValue(columnName, firstValue, index);                            \
        sourcesChanged(c.config()->elementId, false);                                              \
    }                                                                                              \
    void LabelEditorConfigController::prefix##UpdateDataSourceContent(Controller &c,               \
                                                                      const QString &text,         \
                                                                      int index)                   \
    {                                                                                              \
        c.updateDataSourceContent(text, index);                                                    \
        sourcesChanged(c.config()->elementId, false);                                              \
    }

// Each expansion defines seven wrappers with the given prefix, for example
// barcodeElementAddDataSource(BarCodeConfigController &, ...). Add, move, delete, sequence type
// and serial first value pass true to sourcesChanged, so they take an undo record. Database column
// and content edits pass false: linked elements follow, but no record is taken. In each wrapper,
// elementId is read after the operation has run.
ZUNO_CODE_SOURCE_WRAPPERS(barcodeElement, BarCodeConfigController)
ZUNO_CODE_SOURCE_WRAPPERS(qrcodeElement, QRCodeElementController)

#undef ZUNO_CODE_SOURCE_WRAPPERS

} // namespace zuno::editor
