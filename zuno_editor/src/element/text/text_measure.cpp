/*
 * Builds a fresh TextLayoutModel from the config on each call and hands it to the matching
 * horizontal, vertical, arc or painter measure, returning that result unchanged.
 */
#include "element/text/text_measure_p.h"

#include "zuno_editor/element/text/text_horizontal_class.h"
#include "zuno_editor/element/text/text_layout_model.h"
#include "zuno_editor/element/text/text_painter_class.h"
#include "zuno_editor/element/text/text_vertical_class.h"

namespace zuno::editor::detail {

QSizeF plainTextSize(const QString &text, const QString &fontFamily, double fontSize, double wordSpace)
{
    // Measured neither bold nor italic, with wordSpace passed as the per-character letter spacing.
    return TextPainterClass::getTextPainterSize(text, fontFamily, fontSize, wordSpace);
}

QSizeF horizontalTextSize(const TextElementConfig &config)
{
    return TextHorizontalClass::getTextPaintSize(textLayoutModelOf(config));
}

QSizeF verticalTextSize(const TextElementConfig &config)
{
    return TextVerticalClass::getVerticalTextSize(textLayoutModelOf(config));
}

QSizeF arcTextSize(const TextElementConfig &config)
{
    return TextArcClass::getArcTextSize(textLayoutModelOf(config));
}

double laidOutHeight(const TextElementConfig &config)
{
    // A whole laid-out box is built only to read its height, and it is freed when the statement
    // ends.
    return TextPainterClass::getTextPainter(textLayoutModelOf(config))->height();
}

QSizeF charMaxSize(const TextElementConfig &config)
{
    return TextVerticalClass::getCharMaxSize(textLayoutModelOf(config));
}

} // namespace zuno::editor::detail
