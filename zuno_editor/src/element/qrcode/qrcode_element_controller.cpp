#include "zuno_editor/element/qrcode/qrcode_element_controller.h"

#include "element/base/data_source_list_p.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

constexpr double Pdf417WidthPerHeight = 7.5;

} // namespace

void QRCodeElementController::updateQRCodeType(QRCodeType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateQRCodeType -> ") + toText(type));
    const auto c = config();
    const double w = c->width;
    const double h = type == QRCodeType::Pfd417 ? w / Pdf417WidthPerHeight : w;
    setValue(c->copyWith({.width = w, .height = h, .qrCodeType = type}));
}

void QRCodeElementController::updateDataSourceContent(const QString &text, int index)
{
    const auto c = config();
    if (c->dataSourceList.isEmpty()) {
        setValue(c->copyWith({.content = text}));
        return;
    }
    setValue(c->copyWith({.dataSourceList = withShownValue(c->dataSourceList, index, text)}));
}

double QRCodeElementController::proportionalHeight(double width) const
{
    const auto c = config();
    return c->height * (1 + (width - c->width) / c->width);
}

void QRCodeElementController::updateSize(double width, double)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateSize -> width: %1").arg(width));
    setValue(config()->copyWith({.width = width, .height = proportionalHeight(width)}));
}

void QRCodeElementController::updateXYWH(double, double, double width, double, OpePointType type)
{
    const auto c = config();
    const double height = proportionalHeight(width);
    const double d = height - c->height;
    switch (type) {
    case OpePointType::TopLeft:
        setValue(c->copyWith({.x = c->x - d, .y = c->y - d, .width = width, .height = height}));
        break;
    case OpePointType::TopRight:
        setValue(c->copyWith({.y = c->y - d, .width = width, .height = height}));
        break;
    case OpePointType::BottomLeft:
        setValue(c->copyWith({.x = c->x - d, .width = width, .height = height}));
        break;
    }
}

void QRCodeElementController::updateDataSourceToNormal(int index, const QString &text)
{
    const auto c = config();
    if (c->dataSourceList.isEmpty()) {
        return;
    }
    setValue(c->copyWith({.dataSourceList = withFixedText(c->dataSourceList, index, text)}));
}

void QRCodeElementController::updateDatabaseLinkValue(const QString &connectionStr,
                                                      const QString &excelLocalPath,
                                                      int index)
{
    const auto c = config();
    setValue(c->copyWith(
        {.dataSourceList = withDatabaseLink(c->dataSourceList, connectionStr, excelLocalPath, index)}));
}

} // namespace zuno::editor
