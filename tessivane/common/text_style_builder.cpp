/*
 * Turns optional style fields into fonts and palettes, and picks a font size that fits several
 * texts. build copies the named fields beside the given size. font and applyTo change only what is
 * set and leave the widget's other font and palette values as they were.
 */
#include "common/text_style_builder.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tessivane {

QFont TextStyle::font(const QFont &base) const
{
    QFont result = base;
    if (fontSize) {
        // Rounded to the nearest pixel and never below 1: 13.6 gives 14, and 0.3 gives 1.
        result.setPixelSize(std::max(1, static_cast<int>(std::lround(*fontSize))));
    }
    if (fontWeight) {
        result.setWeight(*fontWeight);
    }
    return result;
}

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font(widget->font()));
    if (color) {
        QPalette palette = widget->palette();
        // All three roles get the colour, so plain labels, editable text and button captions all
        // follow it.
        palette.setColor(QPalette::WindowText, *color);
        palette.setColor(QPalette::Text, *color);
        palette.setColor(QPalette::ButtonText, *color);
        widget->setPalette(palette);
    }
}

const TextStyleBuilder &TextStyleBuilder::instance()
{
    // One constant instance, made on the first call and shared by every caller after that.
    static const TextStyleBuilder builder;
    return builder;
}

TextStyle TextStyleBuilder::build(double fontSize, const Named &named) const
{
    return TextStyle{
        .fontSize = fontSize,
        .color = named.color,
        .fontWeight = named.fontWeight,
        .height = named.height,
        .overflow = named.overflow,
    };
}

int fittingFontSize(const QFont &base, const QList<std::pair<QString, int>> &texts, int largest, int smallest)
{
    // Tries sizes from largest downward and returns the first at which every text's advance fits
    // its room. smallest itself is never measured. For largest 16 and smallest 12, it tries 16,
    // 15, 14 and 13, then falls back to 12. If largest is not above smallest, it returns smallest
    // at once.
    for (int size = largest; size > smallest; --size) {
        QFont font = base;
        font.setPixelSize(size);
        const QFontMetricsF metrics(font);
        const bool fits = std::all_of(texts.cbegin(), texts.cend(), [&metrics](const std::pair<QString, int> &text) {
            return metrics.horizontalAdvance(text.first) <= text.second;
        });
        if (fits) {
            return size;
        }
    }
    return smallest;
}

} // namespace tessivane
