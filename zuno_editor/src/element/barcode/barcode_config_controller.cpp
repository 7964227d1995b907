/*
 * Keeps a barcode element's config consistent with the size of its human-readable text while it is
 * edited. Each edit reads the current config, builds a changed copy with copyWith and hands it to
 * setValue, which replaces the held value and notifies listeners. Resizes are accepted only when
 * the new box still clears the measured text. When the element is turned a quarter, the text's
 * height is tested against the width and its width against the height. Content and data-source
 * edits measure the text the new config would show and widen the box to fit it, never narrowing
 * it; publishSources is the common path for the data-source edits.
 */
#include "zuno_editor/element/barcode/barcode_config_controller.h"

#include "element/base/data_source_list_p.h"
#include "zuno_editor/element/text/text_painter_class.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <log_util/log_util.h>

#include <algorithm>
#include <cmath>

namespace zuno::editor {

namespace {

// A value that is not a number is let through, as the canvas may pass one mid-gesture.
bool clears(double value, double limit)
{
    // The comparison is strict, so a box exactly as wide as the text is refused: a limit of 40
    // rejects 40 and accepts 40.5.
    return std::isnan(value) || value > limit;
}

} // namespace

// Measures the text the element would display, as resolved by getElementContent from the content
// or the data sources, in the config's font family and size. The size is for unturned text, so
// callers swap the axes for a turned element.
QSizeF BarCodeConfigController::getBarcodeTextSize(const BarCodeElementConfig &config)
{
    return TextPainterClass::getTextPainterSize(TextContentUtils::getElementContent(config),
                                                config.fontFamily, config.fontSize);
}

// For a turned element the on-screen width runs along the text's height: at rotate 90 with text 40
// by 12, a width of 13 is accepted and 12 is refused.
bool BarCodeConfigController::widthClearsText(double width) const
{
    const auto c = config();
    const QSizeF text = getBarcodeTextSize(*c);
    return clears(width, c->isTurned() ? text.height() : text.width());
}

// Mirror of widthClearsText: a turned element's height must exceed the text's width.
bool BarCodeConfigController::heightClearsText(double height) const
{
    const auto c = config();
    const QSizeF text = getBarcodeTextSize(*c);
    return clears(height, c->isTurned() ? text.width() : text.height());
}

// Republishes the config with a data-source list detached from the old one, so the new value never
// shares its list. The widget's shouldRepaint compares lists by sharing, so this forces a content
// repaint even when no value changed; the width also grows to fit the measured text if needed.
void BarCodeConfigController::updateController()
{
    const auto c = config();
    QList<DataSource> list = c->dataSourceList;
    // Without detach the copy would still share storage with the current config, and isSharedWith
    // would report no change.
    list.detach();
    BarCodeElementConfig measured = *c;
    measured.dataSourceList = list;
    const double textWidth = getBarcodeTextSize(measured).width();
    // A NaN measurement leaves the width as it is; otherwise width 80 with text 95 becomes 95, and
    // text 60 keeps 80.
    const double width = std::isnan(textWidth) ? c->width : std::max(c->width, textWidth);
    setValue(c->copyWith({.width = width, .dataSourceList = list}));
}

// With no data sources the typed text becomes the element's content. Otherwise it goes into the
// source at index through withShownValue, and the content is carried over unchanged.
void BarCodeConfigController::updateDataSourceContent(const QString &text, int index)
{
    const auto c = config();
    BarCodeElementConfig measured = *c;
    if (c->dataSourceList.isEmpty()) {
        measured.content = text;
    } else {
        measured.dataSourceList = withShownValue(c->dataSourceList, index, text);
    }
    const double textWidth = getBarcodeTextSize(measured).width();
    const double width = std::isnan(textWidth) ? c->width : std::max(c->width, textWidth);
    setValue(c->copyWith(
        {.width = width, .content = measured.content, .dataSourceList = measured.dataSourceList}));
}

void BarCodeConfigController::updateFontSize(double fontSize)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateFontSize -> %1").arg(fontSize));
    // Negative sizes are ignored; zero passes on to the measurement.
    if (fontSize < 0) {
        return;
    }
    const auto c = config();
    BarCodeElementConfig measured = *c;
    measured.fontSize = fontSize;
    const QSizeF text = getBarcodeTextSize(measured);
    // A font too tall for the current box is refused outright rather than growing the height; only
    // the width is ever enlarged here.
    if (text.height() > c->height) {
        return;
    }
    // Text 120 wide in a 100-wide box widens the box to 120 together with the new font size.
    if (text.width() > c->width) {
        setValue(c->copyWith({.width = text.width(), .fontSize = fontSize}));
    } else {
        setValue(c->copyWith({.fontSize = fontSize}));
    }
}

void BarCodeConfigController::updateSize(double width, double height)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateSize -> width: %1 height: %2").arg(width).arg(height));
    // Both axes must clear the text. If either one fails nothing changes, so a drag that shrinks
    // one axis too far also drops the other axis's change.
    if (widthClearsText(width) && heightClearsText(height)) {
        setValue(config()->copyWith({.width = width, .height = height}));
    }
}

void BarCodeConfigController::updateWidth(double width)
{
    if (widthClearsText(width)) {
        setValue(config()->copyWith({.width = width}));
    }
}

void BarCodeConfigController::updateHeight(double height)
{
    if (heightClearsText(height)) {
        setValue(config()->copyWith({.height = height}));
    }
}

void BarCodeConfigController::updateXW(double x, double width)
{
    // The x move is dropped together with a refused width, so the edge does not slide while the
    // size stays put.
    if (widthClearsText(width)) {
        setValue(config()->copyWith({.x = x, .width = width}));
    }
}

void BarCodeConfigController::updateYH(double y, double height)
{
    if (heightClearsText(height)) {
        setValue(config()->copyWith({.y = y, .height = height}));
    }
}

// The handle type is ignored; the same two-axis clearance rule as updateSize applies.
void BarCodeConfigController::updateXYWH(double x, double y, double width, double height,
                                         OpePointType)
{
    if (widthClearsText(width) && heightClearsText(height)) {
        setValue(config()->copyWith({.x = x, .y = y, .width = width, .height = height}));
    }
}

// ---- data sources

void BarCodeConfigController::publishSources(const QList<DataSource> &list, bool widen)
{
    // With widen false the list is published alone and the width is left untouched; moves,
    // database links, serial steps and serial counts take this path.
    const auto c = config();
    if (!widen) {
        setValue(c->copyWith({.dataSourceList = list}));
        return;
    }
    BarCodeElementConfig measured = *c;
    measured.dataSourceList = list;
    const double textWidth = getBarcodeTextSize(measured).width();
    const double width = std::isnan(textWidth) ? c->width : std::max(c->width, textWidth);
    setValue(c->copyWith({.width = width, .dataSourceList = list}));
}

void BarCodeConfigController::addDataSource(const DataSource &source)
{
    LogUtil::d(lcEditor(), QStringLiteral("addDataSource -> type: ") + toText(source.type));
    publishSources(withAdded(config()->dataSourceList, source, config()->content), true);
}

void BarCodeConfigController::moveDataSource(int from, int to)
{
    LogUtil::d(lcEditor(), QStringLiteral("moveDataSource -> oldIndex: %1, newIndex: %2").arg(from).arg(to));
    publishSources(withMoved(config()->dataSourceList, from, to), false);
}

void BarCodeConfigController::deleteDataSource(int index)
{
    LogUtil::d(lcEditor(), QStringLiteral("deleteDataSource -> index: %1").arg(index));
    publishSources(withRemoved(config()->dataSourceList, index), true);
}

void BarCodeConfigController::updateDataSourceType(TextDataSourceType type,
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
                            addedValue, quantity, elementValue),
                   true);
}

void BarCodeConfigController::updateDataSourceToNormal(int index, const QString &text)
{
    // With no data sources there is no source to turn back into fixed text, so the call does
    // nothing.
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    publishSources(withFixedText(config()->dataSourceList, index, text), true);
}

void BarCodeConfigController::updateDatabaseLinkValue(const QString &connectionStr,
                                                      const QString &excelLocalPath,
                                                      int index)
{
    publishSources(withDatabaseLink(config()->dataSourceList, connectionStr, excelLocalPath, index),
                   false);
}

void BarCodeConfigController::updateDatabaseLinkFirstValue(const QString &connectionStr,
                                                           const QString &excelLocalPath,
                                                           const QString &tableName,
                                                           const QString &columnName,
                                                           const QString &firstValue,
                                                           int index)
{
    publishSources(withDatabaseLinkFirstValue(config()->dataSourceList, connectionStr, excelLocalPath,
                                              tableName, columnName, firstValue, index),
                   false);
}

void BarCodeConfigController::updateDatabaseColumnNameValue(const QString &columnName,
                                                            const QString &firstValue,
                                                            int index)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateDatabaseColumnNameValue -> ") + columnName);
    publishSources(withColumnNameValue(config()->dataSourceList, columnName, firstValue, index), true);
}

void BarCodeConfigController::updateElementValueContent(const QString &elementId,
                                                        const QString &elementValue,
                                                        int index)
{
    publishSources(withElementValue(config()->dataSourceList, elementId, elementValue, index), true);
}

void BarCodeConfigController::updateSerialSequenceType(SequenceType type,
                                                       const QString &startValue,
                                                       int index)
{
    publishSources(withSerialStart(config()->dataSourceList, type, startValue, index), true);
}

void BarCodeConfigController::updateSerialFirstValue(const QString &startValue, int index)
{
    // Passes no sequence type, unlike updateSerialSequenceType, so only the start value is
    // supplied to withSerialStart.
    publishSources(withSerialStart(config()->dataSourceList, std::nullopt, startValue, index), true);
}

void BarCodeConfigController::updateSerialStepValue(const QString &addedValue, int index)
{
    // Same empty-list guard as updateDataSourceToNormal.
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    publishSources(withSerialStep(config()->dataSourceList, addedValue, index), false);
}

void BarCodeConfigController::updateSerialCountValue(const QString &quantity, int index)
{
    publishSources(withSerialCount(config()->dataSourceList, quantity, index), false);
}

} // namespace zuno::editor
