/*
 * Lays out, measures and paints horizontal text rows on one shared TextLayoutBox. splitList wraps
 * the label content at the line length and reads each row's text back from the layout by probing
 * positions; getTextPaintSize and createHorizontalTextPainter then lay each row out again with the
 * element's alignment. Tile spacing comes from getTextSpan measuring the text without spacing,
 * while stretch is applied at paint time as a horizontal scale from getRowWidth. Every user of the
 * shared box sets span and alignment before laying out, because the previous call's state is still
 * in it.
 */
#include "zuno_editor/element/text/text_horizontal_class.h"

#include "zuno_editor/public/rotate_translate.h"

#include <log_util/log_util.h>

#include <QPainter>

#include <cmath>

namespace zuno::editor {

namespace {

// A span with no letter spacing and no decorations, used only to measure a text's natural width
// for tile spacing.
TextSpan characterSpan(const TextLayoutModel &model, const QString &text)
{
    return {.text = text,
            .font = TextFonts::font(model.fontFamily, model.fontSize, model.isBold, model.isItalic),
            .color = model.isAntiMirror ? Qt::white : Qt::black};
}

// Horizontal scale that makes `rowWidth` fill `length`; 1 when there is nothing to scale.
double stretchFactor(double length, double rowWidth)
{
    // The negated comparison also catches NaN; for example, length 120 over rowWidth 80 gives a
    // scale of 1.5.
    if (!(rowWidth > 0) || !std::isfinite(rowWidth) || !std::isfinite(length)) {
        return 1;
    }
    return length / rowWidth;
}

} // namespace

// Whatever was laid out last stays in the box, so a result must be read before the next call to
// any of these methods.
TextLayoutBox &TextHorizontalClass::sharedLayout()
{
    // Never destroyed: it must outlive every caller, the application object included.
    static TextLayoutBox *box = new TextLayoutBox;
    return *box;
}

QString TextHorizontalClass::getLabelContent(const TextLayoutModel &model)
{
    return model.labelContent;
}

TextSpan TextHorizontalClass::getTextSpan(const TextLayoutModel &model, const QString &text)
{
    // QFont letter spacing is added to each character, so half the word space goes on every
    // character.
    double spacing = model.wordSpace / 2;
    if (model.alignType == TextAlignType::Tile) {
        spacing = 0;
        TextLayoutBox &box = sharedLayout();
        box.setSpan(characterSpan(model, text));
        box.setAlignment(TextAlignType::Left);
        box.layout();
        // An empty text has nothing to spread over.
        if (box.width() < model.lineLength() && !text.isEmpty()) {
            // The leftover width is shared over the UTF-16 units of the text; for example, line
            // length 100, natural width 80 and 4 characters give 5 per character.
            spacing = (model.lineLength() - box.width()) / text.size();
        }
    }
    // A thickness above zero makes TextLayoutBox::paint draw the underline and strikethrough
    // itself instead of the font.
    return {.text = text,
            .font = TextFonts::font(model.fontFamily, model.fontSize, model.isBold, model.isItalic,
                                    spacing),
            .color = model.isAntiMirror ? Qt::white : Qt::black,
            .underline = model.isUnderline,
            .strikethrough = model.isStrikethrough,
            .decorationThickness = 2};
}

QStringList TextHorizontalClass::splitList(const TextLayoutModel &model)
{
    const QString text = getLabelContent(model);
    // The whole text becomes one row, and explicit newlines stay inside it for the layout to break
    // on.
    if (model.alignType == TextAlignType::Stretch || !model.isWordWrap) {
        return {text};
    }
    const double length = model.lineLength();
    TextLayoutBox &box = sharedLayout();
    box.setSpan(getTextSpan(model, text));
    box.setAlignment(TextAlignType::Left);
    box.layout(0, length);
    const int n = box.lineCount();
    QStringList lines;
    if (n == 0) {
        return lines;
    }
    // Rows are assumed to be equally tall and each is probed at its middle; for example, height 60
    // over 3 rows probes at y 10, 30 and 50.
    const double h = box.height() / n;
    for (int i = 0; i < n; ++i) {
        const double y = h / 2 + i * h;
        // Text positions map straight into `text` because the layout swaps newlines for U+2028 one
        // for one; a negative span is clamped to an empty row.
        const int start = box.positionForOffset({0, y});
        const int end = box.positionForOffset({length, y});
        QString line = text.mid(start, std::max(0, end - start));
        // A row ending at an explicit break carries the break character, which is dropped here.
        while (line.endsWith(u'\n')) {
            line.chop(1);
        }
        lines << line;
    }
    LogUtil::d(lcEditor(), QStringLiteral(u"---->\u5B57\u7B26\uFF1A[%1]\n\u884C\u6570\uFF1A%2").arg(lines.join(u", ")).arg(n));
    return lines;
}

QSizeF TextHorizontalClass::getTextPaintSize(const TextLayoutModel &model)
{
    const double length = model.lineLength();
    TextLayoutBox &box = sharedLayout();
    if (model.alignType == TextAlignType::Stretch || !model.isWordWrap) {
        box.setSpan(getTextSpan(model, getLabelContent(model)));
        box.setAlignment(model.alignType);
        box.layout();
        // A stretched row is scaled to fill the line when painted, so it reports the full line
        // length as its width.
        if (model.alignType != TextAlignType::Stretch) {
            return box.size();
        }
        return {length, box.height()};
    }
    const QStringList lines = splitList(model);
    if (lines.isEmpty()) {
        // With no rows to measure, the element's own box is reported.
        return {model.width, model.height};
    }
    double h = 0;
    for (const QString &line : lines) {
        box.setSpan(getTextSpan(model, line));
        box.setAlignment(model.alignType);
        box.layout(length, length);
        // Only the last row's height is kept, so all rows count as that tall; for example, 3 rows
        // of 20 with lineSpace 4 give 20*3 + 4*2 = 68.
        h = box.height();
    }
    const auto n = double(lines.size());
    return {length, h * n + model.lineSpace * (n - 1)};
}

void TextHorizontalClass::createHorizontalTextPainter(QPainter &painter,
                                                      const TextLayoutModel &model)
{
    const QStringList lines = splitList(model);
    TextLayoutBox &box = sharedLayout();
    // Each line already fits the line length (or is the whole unwrapped text, whose box was
    // measured from it): only its explicit breaks may break it.
    box.setWrap(false);
    for (int i = 0; i < lines.size(); ++i) {
        box.setSpan(getTextSpan(model, lines[i]));
        box.setAlignment(model.alignType);
        if (model.alignType == TextAlignType::Stretch) {
            box.layout();
        } else {
            box.layout(model.lineLength(), model.lineLength());
        }
        const double h = box.height();
        // Each row starts lower by its own height plus lineSpace for every row above it.
        canvasDrawText(painter, model, box, QPointF(0, i * (h + model.lineSpace)));
    }
    box.setWrap(true);
}

void TextHorizontalClass::canvasDrawText(QPainter &painter, const TextLayoutModel &model,
                                         const TextLayoutBox &layout, const QPointF &offset)
{
    painter.save();
    // Painter transforms compose inward, so mirror and stretch act in the turned coordinates of
    // the text box.
    painter.translate(RotateTranslate::translateOffset(model.rotate, model.width, model.height));
    painter.rotate(model.rotate);
    if (model.isMirror) {
        textMirror(painter, model);
    }
    if (model.alignType == TextAlignType::Stretch) {
        textStretch(painter, model);
    }
    layout.paint(painter, offset);
    painter.restore();
}

void TextHorizontalClass::textStretch(QPainter &painter, const TextLayoutModel &model)
{
    // Measured on a layout of its own: the shared one holds the line being painted.
    const double rowWidth = getRowWidth(model, getLabelContent(model));
    // Uses the whole label content, so every painted row gets the same scale.
    painter.scale(stretchFactor(model.lineLength(), rowWidth), 1);
}

void TextHorizontalClass::textMirror(QPainter &painter, const TextLayoutModel &model)
{
    painter.scale(-1, 1);
    // The scale-then-translate pair maps x to lineLength - x, which flips the row within [0,
    // lineLength].
    painter.translate(-model.lineLength(), 0);
}

QSizeF TextHorizontalClass::getLineTextPainterSize(const TextLayoutModel &model,
                                                   const QString &text)
{
    // With the word space set to zero, a span that is not tiled carries no letter spacing, so the
    // box measures the natural width.
    TextLayoutModel unspaced = model;
    unspaced.wordSpace = 0;
    TextSpan span = getTextSpan(unspaced, text);
    TextLayoutBox box;
    box.setSpan(span);
    box.setAlignment(model.alignType);
    box.layout();
    return box.size();
}

double TextHorizontalClass::getRowWidth(const TextLayoutModel &model, const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    // Adds one word space per gap; for example, 5 characters 50 wide with wordSpace 2 give 58, and
    // empty text gives 0, which stretchFactor turns into no scale.
    return getLineTextPainterSize(model, text).width() + model.wordSpace * (text.size() - 1);
}

} // namespace zuno::editor
