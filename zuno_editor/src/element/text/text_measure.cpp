#include "element/text/text_measure_p.h"

#include "zuno_editor/utils/angle_utils.h"
#include "zuno_editor/utils/text_content_utils.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace zuno::editor::detail {

namespace {

QFont fontOf(const TextElementConfig &c)
{
    QFont font(c.fontFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(c.fontSize))));
    font.setBold(c.isBold);
    font.setItalic(c.isItalic);
    return font;
}

QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        out << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return out;
}

} // namespace

QSizeF plainTextSize(const QString &text, const QString &fontFamily, double fontSize, double wordSpace)
{
    QFont font(fontFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    const QFontMetricsF fm(font);
    double width = 0;
    int lines = 0;
    for (const QString &line : text.split(u'\n')) {
        width = std::max(width, fm.horizontalAdvance(line) + wordSpace * line.size());
        ++lines;
    }
    return {width, fm.height() * lines};
}

QSizeF horizontalTextSize(const TextElementConfig &c)
{
    const QString text = TextContentUtils::getElementContent(c);
    const QFontMetricsF fm(fontOf(c));
    const double lineHeight = fm.height() + c.lineSpace;
    double natural = 0;
    for (const QString &g : graphemes(text)) {
        natural += fm.horizontalAdvance(g) + c.wordSpace;
    }
    const double length = AngleUtils::isTurned(c.rotate) ? c.height : c.width;
    if (!c.isWordWrap || c.alignType == TextAlignType::Stretch || !(length > 0)) {
        return {natural, fm.height()};
    }
    double lineWidth = 0;
    int lines = 1;
    for (const QString &g : graphemes(text)) {
        const double w = fm.horizontalAdvance(g) + c.wordSpace;
        if (lineWidth > 0 && lineWidth + w > length) {
            ++lines;
            lineWidth = 0;
        }
        lineWidth += w;
    }
    return {length, lineHeight * lines - c.lineSpace};
}

QSizeF charMaxSize(const TextElementConfig &c)
{
    const QFontMetricsF fm(fontOf(c));
    QSizeF max(0, 0);
    for (const QString &g : graphemes(TextContentUtils::getElementContent(c))) {
        max = max.expandedTo(QSizeF(fm.horizontalAdvance(g), fm.height()));
    }
    return max;
}

QSizeF verticalTextSize(const TextElementConfig &c)
{
    const QSizeF ch = charMaxSize(c);
    const int count = static_cast<int>(graphemes(TextContentUtils::getElementContent(c)).size());
    const double column = AngleUtils::isTurned(c.rotate) ? c.width : c.height;
    int perColumn = count;
    if (c.isWordWrap && ch.height() > 0 && column > 0) {
        perColumn = std::max(1, static_cast<int>(column / ch.height()));
    }
    const int columns = perColumn > 0 ? (count + perColumn - 1) / perColumn : 0;
    return {columns * ch.width() + std::max(0, columns - 1) * c.lineSpace,
            std::min(count, perColumn) * ch.height()};
}

QSizeF arcTextSize(const TextElementConfig &c)
{
    const QSizeF line = plainTextSize(TextContentUtils::getElementContent(c), c.fontFamily, c.fontSize, c.wordSpace);
    const double sweep = std::clamp(c.radian, 1.0, 360.0) * M_PI / 180.0;
    const double radius = line.width() / sweep;
    return {2 * radius + 2 * line.height(), radius + 2 * line.height()};
}

double laidOutHeight(const TextElementConfig &c)
{
    return horizontalTextSize(c).height();
}

} // namespace zuno::editor::detail
