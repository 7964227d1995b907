/*
 * Measures vertical text and the box of arc text. splitList stacks the label content's characters
 * into columns whose heights plus word spacing fit the column height, and it also breaks columns
 * at newlines. getVerticalTextSize adds up those columns using single-character boxes, and the arc
 * size bends the painter layout's width along a circle.
 */
#include "zuno_editor/element/text/text_vertical_class.h"

#include "zuno_editor/element/text/text_horizontal_class.h"
#include "zuno_editor/element/text/text_painter_class.h"

#include <log_util/log_util.h>

#include <QDebug>

#include <cmath>

namespace zuno::editor {

namespace {

// One character laid out alone, unbounded and centred, on a layout of its own.
QSizeF characterSize(const TextLayoutModel &model, const QString &character)
{
    TextLayoutBox box;
    box.setSpan(TextVerticalClass::getTextSpan(model, character));
    box.setAlignment(TextAlignType::Center);
    box.layout();
    return box.size();
}

} // namespace

QString TextVerticalClass::getLabelContent(const TextLayoutModel &model)
{
    return model.prefixContent + model.content + model.suffixContent;
}

TextSpan TextVerticalClass::getTextSpan(const TextLayoutModel &model, const QString &text)
{
    return {.text = text,
            .font = TextFonts::font(model.fontFamily, model.fontSize, model.isBold, model.isItalic),
            .color = model.isAntiMirror ? Qt::white : Qt::black};
}

QSizeF TextVerticalClass::getCharMaxSize(const TextLayoutModel &model)
{
    const QString text = getLabelContent(model);
    QSizeF widest(0, 0);
    for (int i = 0; i < text.size();) {
        // A surrogate pair is measured as one character.
        const int step = (text[i].isHighSurrogate() && i + 1 < text.size()
                          && text[i + 1].isLowSurrogate())
                             ? 2
                             : 1;
        const QSizeF size = characterSize(model, text.mid(i, step));
        // Only widths are compared, so the first of equally wide characters wins and its height
        // comes with it.
        if (size.width() > widest.width()) {
            widest = size;
        }
        i += step;
    }
    return widest;
}

QList<QStringList> TextVerticalClass::splitList(const TextLayoutModel &model)
{
    const QString text = getLabelContent(model);
    auto column = [&text](int from, int to) {
        QStringList chars;
        for (int k = from; k < to; ++k) {
            chars << QString(text[k]);
        }
        return chars;
    };
    if (model.alignType == TextAlignType::Stretch) {
        // Stretch keeps every code unit, newlines included, in a single column.
        return {column(0, int(text.size()))};
    }
    const double c = model.columnHeight();
    const double s = model.wordSpace;
    QList<QStringList> columns;
    int start = 0;
    double accumulated = 0;
    TextLayoutBox &box = TextHorizontalClass::sharedLayout();
    for (int i = 0; i < text.size(); ++i) {
        const bool last = i == text.size() - 1;
        if (text[i] == u'\n') {
            // The newline itself is dropped, and two newlines in a row give an empty column.
            columns << column(start, i);
            start = i + 1;
            accumulated = 0;
            continue;
        }
        box.setSpan(getTextSpan(model, QString(text[i])));
        box.setAlignment(TextAlignType::Left);
        box.layout();
        const double e = box.height();
        if (e > c) {
            // Too tall for any column: the characters gathered so far close their column, and
            // this one stands alone.
            if (i > start) {
                columns << column(start, i);
            }
            columns << column(i, i + 1);
            start = i + 1;
            accumulated = 0;
            continue;
        }
        const double t = accumulated + e + s;
        // The trailing spacing is not counted against the column; for example, with c 50, e 20 and
        // s 5 the sums run 25, then 50 (45 fits), then 75, whose 70 overflows, so the third
        // character starts a new column at 25.
        if (t - s > c) {
            columns << column(start, i);
            start = i;
            accumulated = e + s;
        } else {
            accumulated = t;
        }
        // A trailing newline or a character that is too tall has already continued past this
        // check, so neither adds an extra column.
        if (last) {
            columns << column(start, int(text.size()));
        }
    }
    return columns;
}

QSizeF TextVerticalClass::getVerticalTextSize(const TextLayoutModel &model)
{
    const QList<QStringList> columns = splitList(model);
    const double s = model.wordSpace;
    double tallest = 0;
    for (const QStringList &column : columns) {
        double height = 0;
        for (const QString &character : column) {
            height += characterSize(model, character).height();
        }
        // Each column gets one word space between neighbouring characters.
        height += s * std::max<qsizetype>(column.size() - 1, 0);
        tallest = std::max(tallest, height);
    }
    const auto k = double(columns.size());
    const double w = getCharMaxSize(model).width();
    if (k >= 2) {
        // For example, 3 columns 20 wide with lineSpace 4 give 68; a single column (or none) still
        // adds one lineSpace.
        return {k * w + model.lineSpace * (k - 1), tallest};
    }
    return {k * w + model.lineSpace, tallest};
}

QSizeF TextArcClass::getArcTextSize(const TextLayoutModel &model)
{
    double a = model.radian;
    if (a == 0) {
        // A zero angle is nudged away from zero so that the radius below does not divide by zero.
        a = 0.0001;
    }
    a = std::abs(a);
    const QSizeF text = TextPainterClass::getTextPainter(model)->size();
    const double w = text.width();
    const double h = text.height();
    // The angle is in degrees: r is chosen so an arc of `a` degrees is `w` long, and R adds the
    // text height.
    const double r = w * 360 / (2 * M_PI * a);
    const double R = r + h;
    QSizeF size;
    if (a < 180) {
        // For example, with w 100, h 10 and a 90: r ≈ 63.66 and R ≈ 73.66, giving width
        // 2*73.66*sin45° ≈ 104.2 and height 63.66*(1 - cos45°) + 10 ≈ 28.65.
        size = {2 * R * std::sin(M_PI * a / 360), r * (1 - std::cos(M_PI * a / 360)) + h};
    } else {
        // At 180 degrees or more, the width is the full outer diameter.
        size = {2 * R, R * (1 + std::cos(M_PI * (360 - a) / 360))};
    }
    QString text2;
    QDebug(&text2) << size;
    LogUtil::d(lcEditor(), QStringLiteral("getSizeWithAngle -> size: ") + text2);
    return size;
}

} // namespace zuno::editor
