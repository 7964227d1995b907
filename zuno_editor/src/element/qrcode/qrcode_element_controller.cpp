/*
 * Changes a QR code element's settings by copying its config with a patch and publishing the copy
 * through setValue. Type changes and resizes keep the box's shape. A Pfd417 code is held at 7.5
 * times as wide as it is high, other types become square, and a resize scales the height by the
 * same factor as the width. Data-source edits pass the current list to list helpers and publish
 * only the list they return, so they never change the size.
 */
#include "zuno_editor/element/qrcode/qrcode_element_controller.h"

#include "element/base/data_source_list_p.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

// This is the width-to-height ratio given to a Pfd417 box when the type is switched to it.
constexpr double Pdf417WidthPerHeight = 7.5;

} // namespace

void QRCodeElementController::updateQRCodeType(QRCodeType type)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateQRCodeType -> ") + toText(type));
    const auto c = config();
    const double w = c->width;
    // The width is kept. A Pfd417 code of width 150 gets height 20, and any other type gets a
    // square box with height equal to the width.
    const double h = type == QRCodeType::Pfd417 ? w / Pdf417WidthPerHeight : w;
    setValue(c->copyWith({.width = w, .height = h, .qrCodeType = type}));
}

void QRCodeElementController::updateDataSourceContent(const QString &text, int index)
{
    const auto c = config();
    // When there are no data sources, the text is stored as plain content. Otherwise
    // withShownValue writes it into the source at index.
    if (c->dataSourceList.isEmpty()) {
        setValue(c->copyWith({.content = text}));
        return;
    }
    setValue(c->copyWith({.dataSourceList = withShownValue(c->dataSourceList, index, text)}));
}

// This equals height × newWidth / width, so the aspect ratio is kept. For example, a 150×20 box
// widened to 300 gives 20 × (1 + 150/150) = 40. The current width is the divisor.
double QRCodeElementController::proportionalHeight(double width) const
{
    const auto c = config();
    return c->height * (1 + (width - c->width) / c->width);
}

void QRCodeElementController::updateSize(double width, double)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateSize -> width: %1").arg(width));
    // The height passed in is ignored, and the height is always derived from the width.
    setValue(config()->copyWith({.width = width, .height = proportionalHeight(width)}));
}

// Only the width is used. The passed x, y and height are ignored and recomputed so the shape is
// kept. d is the growth in height, and the edges next to the dragged corner move out by d. For
// example, a 100×100 box at (10,10) dragged from TopLeft to width 120 gets height 120 and d 20, so
// it lands at (-10,-10).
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

// ---- data sources: the size never changes through them.

void QRCodeElementController::publishSources(const QList<DataSource> &list)
{
    // Only dataSourceList is replaced. Every other field is carried over by copyWith.
    setValue(config()->copyWith({.dataSourceList = list}));
}

void QRCodeElementController::addDataSource(const DataSource &source)
{
    LogUtil::d(lcEditor(), QStringLiteral("addDataSource -> type: ") + toText(source.type));
    // The current content is passed along with the new source, so withAdded can draw on it.
    publishSources(withAdded(config()->dataSourceList, source, config()->content));
}

void QRCodeElementController::moveDataSource(int from, int to)
{
    LogUtil::d(lcEditor(), QStringLiteral("moveDataSource -> oldIndex: %1, newIndex: %2").arg(from).arg(to));
    publishSources(withMoved(config()->dataSourceList, from, to));
}

void QRCodeElementController::deleteDataSource(int index)
{
    LogUtil::d(lcEditor(), QStringLiteral("deleteDataSource -> index: %1").arg(index));
    publishSources(withRemoved(config()->dataSourceList, index));
}

void QRCodeElementController::updateDataSourceType(TextDataSourceType type,
                                                   int index,
                                                   const QString &textValue,
                                                   const QString &cellValue,
                                                   const QString &startValue,
                                                   const QString &addedValue,
                                                   const QString &quantity,
                                                   const QString &elementValue)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateDataSourceType -> ") + toText(type));
    publishSources(withType(config()->dataSourceList, type, index, textValue, cellValue, startValue,
                            addedValue, quantity, elementValue));
}

void QRCodeElementController::updateDataSourceToNormal(int index, const QString &text)
{
    // With no sources nothing is published, whereas plain content edits go through
    // updateDataSourceContent.
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    publishSources(withFixedText(config()->dataSourceList, index, text));
}

void QRCodeElementController::updateDatabaseLinkValue(const QString &connectionStr,
                                                      const QString &excelLocalPath,
                                                      int index)
{
    publishSources(withDatabaseLink(config()->dataSourceList, connectionStr, excelLocalPath, index));
}

void QRCodeElementController::updateDatabaseLinkFirstValue(const QString &connectionStr,
                                                           const QString &excelLocalPath,
                                                           const QString &tableName,
                                                           const QString &columnName,
                                                           const QString &firstValue,
                                                           int index)
{
    publishSources(withDatabaseLinkFirstValue(config()->dataSourceList, connectionStr,
                                              excelLocalPath, tableName, columnName, firstValue,
                                              index));
}

void QRCodeElementController::updateDatabaseColumnNameValue(const QString &columnName,
                                                            const QString &firstValue,
                                                            int index)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateDatabaseColumnNameValue -> ") + columnName);
    publishSources(withColumnNameValue(config()->dataSourceList, columnName, firstValue, index));
}

void QRCodeElementController::updateElementValueContent(const QString &elementId,
                                                        const QString &elementValue,
                                                        int index)
{
    publishSources(withElementValue(config()->dataSourceList, elementId, elementValue, index));
}

void QRCodeElementController::updateSerialSequenceType(SequenceType type,
                                                       const QString &startValue,
                                                       int index)
{
    publishSources(withSerialStart(config()->dataSourceList, type, startValue, index));
}

void QRCodeElementController::updateSerialFirstValue(const QString &startValue, int index)
{
    // It passes no sequence type, so only the start value is given to withSerialStart, unlike in
    // updateSerialSequenceType.
    publishSources(withSerialStart(config()->dataSourceList, std::nullopt, startValue, index));
}

void QRCodeElementController::updateSerialStepValue(const QString &addedValue, int index)
{
    // With an empty list this returns without publishing.
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    publishSources(withSerialStep(config()->dataSourceList, addedValue, index));
}

void QRCodeElementController::updateSerialCountValue(const QString &quantity, int index)
{
    publishSources(withSerialCount(config()->dataSourceList, quantity, index));
}

} // namespace zuno::editor
