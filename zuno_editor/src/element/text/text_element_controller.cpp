/*
 * Applies edits to one text element and keeps its box fitted to its text. Each edit builds a
 * patch, measures a candidate copy with the patch applied, puts the measured size into the patch
 * and publishes it with shouldAddRecords off. The three size rules differ in which dimensions they
 * refit and whether the minimum size and the turned rotation apply. Box drags scale the font or
 * refit the other dimension by arrangement. Data source edits compute a new list with the list
 * helpers and publish it, remeasured or not. Some then recompute content from the new list.
 */
#include "zuno_editor/element/text/text_element_controller.h"

#include "element/base/data_source_list_p.h"
#include "element/text/text_measure_p.h"
#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/utils/angle_utils.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <log_util/log_util.h>

#include <algorithm>

namespace zuno::editor {

namespace {

// Used as content when the user clears the text.
const QString placeholderText = QStringLiteral("Zavur Ivuraruz");

// Reached for an arrangement value outside the three handled cases.
[[noreturn]] void unknownArrangement()
{
    // "Unknown arrangement", the system's own message.
    throw EditorException(QStringLiteral(u"\u672A\u77E5\u6392\u7248\u65B9\u5F0F"));
}

DataSource withValueByType(const DataSource &source, const QString &text)
{
    // Each source type keeps its shown value in its own field. An element value source is returned
    // unchanged.
    switch (source.type) {
    case TextDataSourceType::SerialNumber:
        return source.copyWith({.serializeValue = text});
    case TextDataSourceType::Normal:
        return source.copyWith({.textValue = text});
    case TextDataSourceType::Sql:
        return source.copyWith({.cellValue = text});
    case TextDataSourceType::ElementValue:
        break;
    }
    return source;
}

} // namespace

// ---- measuring

QSizeF TextElementController::measureByArrangement(const TextElementConfig &c) const
{
    // The arrangement is taken from the current config, while `c` is measured, so a patch that
    // changes the arrangement is measured the old way.
    switch (config()->textArrangeType) {
    case TextArrangeType::Horizontal:
        return detail::horizontalTextSize(c);
    case TextArrangeType::Vertical:
        return detail::verticalTextSize(c);
    case TextArrangeType::Arc:
        return detail::arcTextSize(c);
    }
    unknownArrangement();
}

QSizeF TextElementController::getTextSize(const TextElementConfig &c) const
{
    const QSizeF m = measureByArrangement(c);
    // The minimums apply per dimension. Measured 30 by 8 with minimums 40 by 10 gives 40 by 10.
    return {std::max(m.width(), c.minWidth), std::max(m.height(), c.minHeight)};
}

QSizeF TextElementController::onCanvas(const QSizeF &size, const TextElementConfig &c)
{
    // A turned element shows its width vertically on the canvas, so 40 by 10 becomes 10 by 40.
    return AngleUtils::isTurned(c.rotate) ? size.transposed() : size;
}

TextElementConfigPtr TextElementController::candidate(const TextElementPatch &patch) const
{
    // Only a preview for measuring; nothing is published here.
    return config()->copyWith(patch);
}

void TextElementController::publish(TextElementPatch patch)
{
    // Overrides whatever the caller set, so edits from this controller are published with record
    // adding switched off.
    patch.shouldAddRecords = false;
    setValue(config()->copyWith(patch));
}

void TextElementController::applyRuleA(TextElementPatch patch)
{
    const TextElementConfigPtr c = candidate(patch);
    // Full refit: the measured size with minimums, then swapped for rotation.
    const QSizeF size = onCanvas(getTextSize(*c), *c);
    patch.width = size.width();
    patch.height = size.height();
    publish(patch);
}

void TextElementController::applyRuleB(TextElementPatch patch)
{
    const TextElementConfigPtr c = candidate(patch);
    switch (config()->textArrangeType) {
    case TextArrangeType::Horizontal:
    // Horizontal and arc both refit width and height, without the minimums. The arc measurer is
    // chosen from the candidate's arrangement.
    case TextArrangeType::Arc: {
        const QSizeF size = onCanvas(c->textArrangeType == TextArrangeType::Arc
                                         ? detail::arcTextSize(*c)
                                         : detail::horizontalTextSize(*c),
                                     *c);
        patch.width = size.width();
        patch.height = size.height();
        break;
    }
    case TextArrangeType::Vertical: {
        // Vertical text only refits its across dimension: the width normally, the height when
        // turned; the other keeps its value.
        const double across = detail::verticalTextSize(*c).width();
        if (AngleUtils::isTurned(c->rotate)) {
            patch.height = across;
        } else {
            patch.width = across;
        }
        break;
    }
    default:
        unknownArrangement();
    }
    publish(patch);
}

void TextElementController::applyRuleC(TextElementPatch patch)
{
    const TextElementConfigPtr c = candidate(patch);
    QSizeF size;
    switch (config()->textArrangeType) {
    case TextArrangeType::Horizontal:
        size = onCanvas(detail::horizontalTextSize(*c), *c);
        break;
    case TextArrangeType::Vertical:
        size = onCanvas(detail::verticalTextSize(*c), *c);
        break;
    case TextArrangeType::Arc:
        // Arc size is not swapped for rotation under this rule.
        size = detail::arcTextSize(*c);
        break;
    default:
        unknownArrangement();
    }
    // The width never shrinks below the current width here; only the height follows the text.
    patch.width = std::max(config()->width, size.width());
    patch.height = size.height();
    publish(patch);
}

// ---- content and style

void TextElementController::updateContent(const QString &text)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateContent -> content: ") + text);
    // An empty text is replaced, so the element never measures to the empty size.
    applyRuleA({.content = text.isEmpty() ? placeholderText : text});
}

void TextElementController::updatePrefixContent(const QString &text)
{
    applyRuleA({.prefixContent = text});
}

void TextElementController::updateSuffixContent(const QString &text)
{
    applyRuleA({.suffixContent = text});
}

void TextElementController::updateController()
{
    QList<DataSource> list = config()->dataSourceList;
    // The detached copy has its own storage, so the patch does not share data with the current
    // list.
    list.detach();
    applyRuleA({.dataSourceList = list});
}

void TextElementController::resetController()
{
    // The value alone: prefix and suffix stay in their own fields and are added when shown.
    const QString text = TextContentUtils::getContent(*config());
    // The data source list is replaced by one normal source holding that same value.
    applyRuleA({.content = text,
                .dataSourceList = QList<DataSource>{
                    DataSource::initializeDataSource(TextDataSourceType::Normal, text)}});
}

void TextElementController::updateFontSize(double size)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateFontSize -> fontSize: %1").arg(size));
    // Font edits use rule B, so vertical text keeps its length and only its across size changes.
    applyRuleB({.fontSize = size});
}

void TextElementController::updateFontFamily(const QString &family)
{
    applyRuleB({.fontFamily = family});
}

void TextElementController::updateBold(bool bold)
{
    applyRuleB({.isBold = bold});
}

void TextElementController::updateTextAlign(TextAlignType type)
{
    const TextArrangeType arrangement = config()->textArrangeType;
    // Arc text ignores alignment.
    if (arrangement == TextArrangeType::Arc) {
        return;
    }
    // Stretch on vertical text is stored without remeasuring.
    if (arrangement == TextArrangeType::Vertical && type == TextAlignType::Stretch) {
        publish({.alignType = type});
        return;
    }
    applyRuleB({.alignType = type});
}

void TextElementController::updateIsWordWrap(bool wrap)
{
    const TextArrangeType arrangement = config()->textArrangeType;
    if (arrangement == TextArrangeType::Arc) {
        return;
    }
    TextElementPatch patch{.isWordWrap = wrap};
    const TextElementConfigPtr c = candidate(patch);
    QSizeF size;
    // Horizontal text shows all eight handles only while wrapping.
    if (arrangement == TextArrangeType::Horizontal) {
        size = detail::horizontalTextSize(*c);
        patch.showTOpe = patch.showLOpe = patch.showROpe = patch.showBOpe = wrap;
        patch.showTLOpe = patch.showTROpe = patch.showBLOpe = patch.showBROpe = wrap;
    } else {
        size = detail::verticalTextSize(*c);
        patch.showTOpe = patch.showLOpe = false;
        patch.showTLOpe = patch.showTROpe = patch.showBLOpe = patch.showBROpe = false;
        // Vertical text shows one handle only while wrapping: the bottom one normally, the right
        // one when turned.
        const bool turned = AngleUtils::isTurned(c->rotate);
        patch.showBOpe = !turned && wrap;
        patch.showROpe = turned && wrap;
    }
    // Swapped for rotation but not raised to the minimums.
    size = onCanvas(size, *c);
    patch.width = size.width();
    patch.height = size.height();
    publish(patch);
}

void TextElementController::updateLineSpace(double space)
{
    applyRuleC({.lineSpace = space});
}

void TextElementController::updateWordSpace(double space)
{
    applyRuleC({.wordSpace = space});
}

// ---- resizing

void TextElementController::updateSize(double width, double)
{
    const TextElementConfig &c = *config();
    // s is the ratio of new to old width: 100 to 150 gives 1.5, so height 40 becomes 60 and font
    // 12 becomes 18. The height argument is ignored.
    const double s = 1 + (width - c.width) / c.width;
    // The whole resize is dropped if the width or scaled height is not above its minimum, or the
    // scaled font is not above 10.
    if (!(width > c.minWidth) || !(c.height * s > c.minHeight) || !(c.fontSize * s > 10)) {
        return;
    }
    publish({.width = width, .height = c.height * s, .fontSize = c.fontSize * s});
}

void TextElementController::updateXYWH(double x, double, double width, double, OpePointType type)
{
    const TextElementConfig &c = *config();
    const double s = 1 + (width - c.width) / c.width;
    const double newHeight = c.height * s;
    if (!(width > c.minWidth) || !(newHeight > c.minHeight) || !(c.fontSize * s > 10)) {
        return;
    }
    // Top handles move y up by the height gained, so the bottom edge stays put: height 40 to 60 at
    // y 100 gives y 80.
    const double rise = newHeight - c.height;
    // TopRight keeps x and BottomLeft keeps y. Any other handle type publishes nothing.
    switch (type) {
    case OpePointType::TopLeft:
        publish({.x = x, .y = c.y - rise, .width = width, .height = newHeight, .fontSize = c.fontSize * s});
        break;
    case OpePointType::TopRight:
        publish({.y = c.y - rise, .width = width, .height = newHeight, .fontSize = c.fontSize * s});
        break;
    case OpePointType::BottomLeft:
        publish({.x = x, .width = width, .height = newHeight, .fontSize = c.fontSize * s});
        break;
    }
}

namespace {

QSizeF horizontalWithWidth(const TextElementConfig &c, double v)
{
    // The size horizontal text would take if the box were `v` wide.
    return detail::horizontalTextSize(*c.copyWith({.width = v}));
}

QSizeF verticalWithHeight(const TextElementConfig &c, double v)
{
    // The size vertical text would take if the box were `v` high.
    return detail::verticalTextSize(*c.copyWith({.height = v}));
}

double oneLineFloor(const TextElementConfig &c)
{
    // The narrowest width that still fits one character: font 12 and word space 1 give 15.
    return c.fontSize + c.wordSpace + 2;
}

} // namespace

void TextElementController::updateWidth(double w)
{
    const TextElementConfig &c = *config();
    const bool turned = AngleUtils::isTurned(c.rotate);
    switch (c.textArrangeType) {
    case TextArrangeType::Horizontal:
        if (!turned) {
            // The stored width is raised to oneLineFloor, but the height is measured at `w` as
            // given.
            publish({.width = std::max(w, oneLineFloor(c)), .height = horizontalWithWidth(c, w).height()});
        } else {
            // A turned element lays its text out along the box width, so the width must hold the
            // text's laid-out height.
            publish({.width = std::max(w, horizontalWithWidth(c, w).height())});
        }
        break;
    case TextArrangeType::Vertical:
        if (!turned) {
            publish({.width = w});
        } else {
            // Turned vertical text: the width must hold the tallest character, and the height
            // follows the layout at that length.
            publish({.width = std::max(w, detail::charMaxSize(c).height()),
                     .height = verticalWithHeight(c, w).width()});
        }
        break;
    // Arc text ignores width drags; the same holds for height drags below.
    case TextArrangeType::Arc:
        break;
    }
}

void TextElementController::updateHeight(double h)
{
    const TextElementConfig &c = *config();
    const bool turned = AngleUtils::isTurned(c.rotate);
    switch (c.textArrangeType) {
    case TextArrangeType::Horizontal:
        if (!turned) {
            // The height only grows past what the text already fills; a smaller value is ignored.
            if (h > detail::laidOutHeight(c)) {
                publish({.height = h});
            }
        } else {
            // Turned: the new height is the line length, so the width is refitted from a layout at
            // that length, and the height stays at least one font size.
            publish({.width = horizontalWithWidth(c, h).height(), .height = std::max(h, c.fontSize)});
        }
        break;
    case TextArrangeType::Vertical:
        // Vertical text refits its width from the new height, with the height at least the tallest
        // character.
        publish({.width = verticalWithHeight(c, h).width(),
                 .height = std::max(h, detail::charMaxSize(c).height())});
        break;
    case TextArrangeType::Arc:
        break;
    }
}

void TextElementController::updateXW(double x, double w)
{
    const TextElementConfig &c = *config();
    // Only horizontal text takes these drags; the same holds for updateYH below.
    if (c.textArrangeType != TextArrangeType::Horizontal) {
        return;
    }
    if (!AngleUtils::isTurned(c.rotate)) {
        // Unlike updateWidth, a width at or below the minimum or the one-line floor drops the
        // drag, x included.
        if (w > c.minWidth && w > oneLineFloor(c)) {
            publish({.x = x, .width = w, .height = horizontalWithWidth(c, w).height()});
        }
    } else if (w > horizontalWithWidth(c, w).height()) {
        publish({.x = x, .width = w});
    }
}

void TextElementController::updateYH(double y, double h)
{
    const TextElementConfig &c = *config();
    if (c.textArrangeType != TextArrangeType::Horizontal) {
        return;
    }
    if (!AngleUtils::isTurned(c.rotate)) {
        // The height must exceed both the minimum and what the text already fills, or the drag is
        // dropped.
        if (h > c.minHeight && h > detail::laidOutHeight(c)) {
            publish({.y = y, .height = h});
        }
    } else {
        publish({.y = y,
                 .width = horizontalWithWidth(c, h).height(),
                 .height = std::max(h, c.fontSize)});
    }
}

// ---- data sources

void TextElementController::publishSources(QList<DataSource> list, bool remeasure)
{
    TextElementPatch patch{.dataSourceList = list};
    // With remeasure the size is refitted like rule A; without it the box keeps its size.
    if (remeasure) {
        const TextElementConfigPtr c = candidate(patch);
        const QSizeF size = onCanvas(getTextSize(*c), *c);
        patch.width = size.width();
        patch.height = size.height();
    }
    publish(patch);
}

void TextElementController::refreshContent()
{
    // `content` holds the value without prefix and suffix, so that showing it adds them once.
    publish({.content = TextContentUtils::getContent(*config())});
}

void TextElementController::changeSource(int index,
                                         bool remeasure,
                                         const std::function<DataSource(const DataSource &)> &change)
{
    // `change` is given the source at `index`, and withChanged builds the new list.
    publishSources(withChanged(config()->dataSourceList, index, change), remeasure);
}

void TextElementController::addDataSource(const DataSource &source)
{
    // The current content is passed along with the new source.
    publishSources(withAdded(config()->dataSourceList, source, config()->content), true);
}

void TextElementController::moveDataSource(int from, int to)
{
    LogUtil::d(lcEditor(), QStringLiteral("moveDataSource -> oldIndex: %1, newIndex: %2").arg(from).arg(to));
    // Moving keeps the same sources, so the size is left as it is.
    publishSources(withMoved(config()->dataSourceList, from, to), false);
}

void TextElementController::deleteDataSource(int index)
{
    publishSources(withRemoved(config()->dataSourceList, index), true);
    // Called after the new list is published, because getContent reads the current config.
    refreshContent();
}

void TextElementController::updateDataSourceType(TextDataSourceType type,
                                                 int index,
                                                 const QString &textValue,
                                                 const QString &cellValue,
                                                 const QString &startValue,
                                                 const QString &addedValue,
                                                 const QString &quantity,
                                                 const QString &elementValue)
{
    publishSources(withType(config()->dataSourceList, type, index, textValue, cellValue, startValue,
                            addedValue, quantity, elementValue),
                   true);
}

void TextElementController::updateDataSourceContent(const QString &text, int index)
{
    // Without sources the content field itself is edited and remeasured.
    if (config()->dataSourceList.isEmpty()) {
        applyRuleA({.content = text});
        return;
    }
    // `text` goes into the value field of the source's type. Content is then rebuilt from the
    // published list.
    changeSource(index, true, [&](const DataSource &s) { return withValueByType(s, text); });
    refreshContent();
}

void TextElementController::updateDataSourceToNormal(int index, const QString &text)
{
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    // The source at `index` is replaced by a new normal source holding `text`; an empty list is
    // left alone.
    changeSource(index, true, [&](const DataSource &) {
        return DataSource::initializeDataSource(TextDataSourceType::Normal, text);
    });
}

void TextElementController::updateDatabaseLinkValue(const QString &connectionStr,
                                                    const QString &excelLocalPath,
                                                    int index)
{
    changeSource(index, false, [&](const DataSource &s) {
        // An empty local path keeps the source's old path. The connection string is always
        // replaced.
        return s.copyWith({.connectionStr = connectionStr,
                           .excelLocalPath = excelLocalPath.isEmpty() ? s.excelLocalPath : excelLocalPath});
    });
}

void TextElementController::updateDatabaseLinkFirstValue(const QString &connectionStr,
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

void TextElementController::updateSheetColumnValue(const QString &tableName,
                                                   const QString &columnName,
                                                   const QString &firstValue,
                                                   const QString &querySql,
                                                   int index)
{
    // The first value becomes the source's cell value, and the element is remeasured to it.
    changeSource(index, true, [&](const DataSource &s) {
        return s.copyWith({.cellValue = firstValue,
                           .tableName = tableName,
                           .columnName = columnName,
                           .querySql = querySql});
    });
}

void TextElementController::updateElementValueContent(const QString &elementId,
                                                      const QString &elementValue,
                                                      int index)
{
    publishSources(withElementValue(config()->dataSourceList, elementId, elementValue, index), true);
}

void TextElementController::updateSerialSequenceType(SequenceType type, const QString &startValue, int index)
{
    publishSources(withSerialStart(config()->dataSourceList, type, startValue, index), true);
}

void TextElementController::updateSerialFirstValue(const QString &startValue, int index)
{
    // No sequence type is passed, only a new start value.
    publishSources(withSerialStart(config()->dataSourceList, std::nullopt, startValue, index), true);
}

void TextElementController::updateSerialStepValue(const QString &addedValue, int index)
{
    // An empty list is left alone. The step change is published without remeasuring.
    if (config()->dataSourceList.isEmpty()) {
        return;
    }
    publishSources(withSerialStep(config()->dataSourceList, addedValue, index), false);
}

void TextElementController::updateSerialCountValue(const QString &quantity, int index)
{
    // A new count does not change the size.
    publishSources(withSerialCount(config()->dataSourceList, quantity, index), false);
}

} // namespace zuno::editor
