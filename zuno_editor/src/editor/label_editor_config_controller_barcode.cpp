// The selection-wide setters of barcodes and two-dimensional codes. Setting the type, text
// position, alignment or font family only publishes the field: the box is not measured again.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/barcode/barcode_config_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_controller.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

template<typename C, typename Op>
std::function<void(const ElementWidgetPtr &)> onEach(Op op)
{
    return [op](const ElementWidgetPtr &view) {
        if (auto *c = dynamic_cast<C *>(&view->controller())) {
            op(*c);
        }
    };
}

} // namespace

void LabelEditorConfigController::updateBarCodeElementBarCodeType(BarCodeEnumType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateBarCodeType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.barCodeType = type}));
    }));
}

void LabelEditorConfigController::updateBarCodeElementTextPositionType(BarcodeTextPositionType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateTextPositionType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.textPositionType = type}));
    }));
}

void LabelEditorConfigController::updateBarCodeElementTextAlignType(TextAlignType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateTextAlignType -> ") + toText(type));
    forEachSelected(onEach<BarCodeConfigController>([type](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.alignType = type}));
    }));
}

void LabelEditorConfigController::updateBarCodeElementFontFamily(const QString &family)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateFontFamily -> ") + family);
    forEachSelected(onEach<BarCodeConfigController>([family](BarCodeConfigController &c) {
        c.setValue(c.config()->copyWith({.fontFamily = family}));
    }));
}

void LabelEditorConfigController::updateBarCodeElementFontSize(double fontSize)
{
    forEachSelected(onEach<BarCodeConfigController>(
        [fontSize](BarCodeConfigController &c) { c.updateFontSize(fontSize); }));
}

void LabelEditorConfigController::updateQrCodeElementQRCodeType(QRCodeType type)
{
    forEachSelected(onEach<QRCodeElementController>(
        [type](QRCodeElementController &c) { c.updateQRCodeType(type); }));
}

void LabelEditorConfigController::updateQrCodeElementErrorCorrectLevel(QRCodeErrorLevel level)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateErrorCorrectLevel -> ") + toText(level));
    forEachSelected(onEach<QRCodeElementController>([level](QRCodeElementController &c) {
        c.setValue(c.config()->copyWith({.errorCorrectLevel = level}));
    }));
}

} // namespace zuno::editor
