/*
 * Draws a barcode symbol with its human-readable text into a box, or a substitute with a cross
 * when the content is refused. drawEncodable builds the bar and text elements through
 * BarcodeUtils, shifts or lengthens bars to make room for the text, fills the dark bars and then
 * paints the text. drawBarcodeContent tries the real parameters first. On refusal it draws a
 * remembered or derived substitute instead, and it updates the caller's fallback either way.
 * drawElementContent wraps the whole sequence in the element's rotation.
 */
#include "zuno_editor/element/barcode/barcode_painter.h"

#include "public/barcode_pixel_grid_p.h"
#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/public/rotate_translate.h"
#include "zuno_editor/utils/text_content_utils.h"

#include "zuno_editor/element/text/text_layout_box.h"
#include "zuno_editor/element/text/text_layout_model.h"
#include "zuno_editor/element/text/text_painter_class.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zuno::editor::BarcodePainter {

namespace {

// The cross drawn over a refused barcode uses this colour, spans 12 by 12 around the box centre
// and is stroked 2 wide.
constexpr QRgb RefusedCrossColor = 0xFFF44336;
constexpr double RefusedCrossHalf = 6;
constexpr double RefusedCrossStroke = 2;

// One line of human-readable text in black, normal weight, laid out at exactly `rect`'s width.
void paintText(QPainter &painter, const QRectF &rect, const QString &text, const QString &family,
               double size, TextAlignType alignType, double letterSpacing)
{
    // A non-positive size or an empty text draws nothing.
    if (size <= 0 || text.isEmpty()) {
        return;
    }
    TextSpan span;
    span.text = text;
    span.font = TextFonts::font(family, size, false, false, letterSpacing);
    span.color = Qt::black;
    TextLayoutBox layout;
    layout.setSpan(span);
    layout.setAlignment(alignType);
    layout.layout(rect.width(), rect.width());
    layout.paint(painter, rect.topLeft());
}

// For `tile` the characters are spread over the line; barcodes have no other spacing.
double letterSpacingOf(const BarcodePaintParams &p, double lineLength)
{
    // Fills a layout model as a non-text element one line long, so getLetterSpacing works out the
    // spacing for that line length from the content and font.
    TextLayoutModel model;
    model.isTextKind = false;
    model.content = p.content;
    model.elementContent = p.content;
    model.fontFamily = p.fontFamily;
    model.fontSize = p.fontSize;
    model.alignType = p.alignType;
    model.width = lineLength;
    model.height = 0;
    model.rotate = 0;
    return TextPainterClass::getLetterSpacing(model);
}

bool sameHeight(double a, double b)
{
    // Bar heights come out of layout arithmetic, so they are compared within 1e-9 rather than
    // exactly.
    return std::abs(a - b) < 1e-9;
}

} // namespace

double textHeight(const QString &text, const QString &fontFamily, double fontSize)
{
    // A non-positive font size measures as 0, so buildBarcode keeps no room for text.
    if (fontSize <= 0) {
        return 0;
    }
    return TextPainterClass::getTextPainterSize(text, fontFamily, fontSize).height();
}

double getBarcodeMaxHeight(const BarcodeElements &elements)
{
    // Returns 0 when there are no bars; the any flag seeds the result from the first bar.
    double best = 0;
    bool any = false;
    for (const auto &e : elements) {
        if (e.kind == BarcodeElement::Kind::Bar) {
            best = any ? std::max(best, e.rect.height()) : e.rect.height();
            any = true;
        }
    }
    return best;
}

double getBarcodeMinHeight(const BarcodeElements &elements)
{
    // Seeding from the first bar keeps the starting 0 from winning the minimum; with no bars the
    // result is 0.
    double best = 0;
    bool any = false;
    for (const auto &e : elements) {
        if (e.kind == BarcodeElement::Kind::Bar) {
            best = any ? std::min(best, e.rect.height()) : e.rect.height();
            any = true;
        }
    }
    return best;
}

namespace {

// The symbol of `params` with its text; false, with nothing drawn, when the content is refused.
// Encoding is what refuses content, so this both tests and draws with one encoding.
bool drawEncodable(QPainter &painter, const BarcodePaintParams &params, const QSizeF &box)
{
    const double th = textHeight(params.content, params.fontFamily, params.fontSize);
    const bool withText = params.textPosition != BarcodeTextPositionType::Disappear;
    const bool top = params.textPosition == BarcodeTextPositionType::Top;
    // Special codings lay out their own text pieces, so the top-text shift and the single
    // full-width text line are skipped for them.
    const bool special = BarcodeUtils::isSpecialCoding(params.type);
    const auto elements = BarcodeUtils::buildBarcode(params.type, params.content, box, withText, th,
                                                     detail::symbolGridOf(painter));
    // An empty result means the content was refused; nothing has been drawn yet.
    if (!elements) {
        return false;
    }
    const double maxBar = getBarcodeMaxHeight(*elements);
    const double minBar = getBarcodeMinHeight(*elements);
    // Text on top pushes every bar down by one text line, for example 14 lower when th is 14.
    const double y0 = top && !special ? th : 0;

    std::vector<QRectF> bars;
    bars.reserve(elements->size());
    for (const auto &e : *elements) {
        // Light modules are skipped, so the background shows through as the spaces.
        if (e.kind != BarcodeElement::Kind::Bar || !e.dark) {
            continue;
        }
        double h = e.rect.height();
        // EAN and UPC guard bars reach half a text line further down than laid out.
        if (special && sameHeight(h, maxBar) && !sameHeight(maxBar, minBar)) {
            h += th / 2;
        }
        bars.emplace_back(e.rect.left(), y0 + e.rect.top(), e.rect.width(), h);
    }
    // All dark bars are collected first so they are filled in a single call.
    detail::fillSymbolModules(painter, bars, Qt::black);

    for (const auto &e : *elements) {
        if (e.kind != BarcodeElement::Kind::Text) {
            continue;
        }
        if (special) {
            paintText(painter, e.rect, e.text, params.fontFamily, params.fontSize,
                      TextAlignType::Left, 0);
        } else {
            // One line across the full box width, at the top when the text is on top, otherwise at
            // the y the layout gave the text element.
            const QRectF line(0, top ? 0 : e.rect.top(), box.width(), th);
            paintText(painter, line, params.content, params.fontFamily, params.fontSize,
                      params.alignType, letterSpacingOf(params, box.width()));
        }
    }
    return true;
}

} // namespace

void drawBarcode(QPainter &painter, const BarcodePaintParams &params, const QSizeF &box)
{
    // The result is dropped; callers that need to know about a refusal go through
    // drawBarcodeContent.
    drawEncodable(painter, params, box);
}

QString substituteContent(const QString &content)
{
    QString out;
    for (QChar c : content) {
        // Keeps only ASCII letters and digits: "AB-12 x" becomes "AB12x", and input with none of
        // them falls back to a fixed digit string.
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            out.append(c);
        }
    }
    return out.isEmpty() ? QStringLiteral("1234567890") : out;
}

void drawRefusedCross(QPainter &painter, const QSizeF &box)
{
    const double cx = box.width() / 2;
    const double cy = box.height() / 2;
    painter.save();
    QPen pen{QColor::fromRgba(RefusedCrossColor)};
    pen.setWidthF(RefusedCrossStroke);
    painter.setPen(pen);
    painter.drawLine(QPointF(cx - RefusedCrossHalf, cy - RefusedCrossHalf),
                     QPointF(cx + RefusedCrossHalf, cy + RefusedCrossHalf));
    painter.drawLine(QPointF(cx - RefusedCrossHalf, cy + RefusedCrossHalf),
                     QPointF(cx + RefusedCrossHalf, cy - RefusedCrossHalf));
    painter.restore();
}

void drawBarcodeContent(QPainter &painter, const BarcodePaintParams &params, const QSizeF &box,
                        std::optional<BarcodePaintParams> &fallback)
{
    // A success makes these parameters the fallback for the next refused content.
    if (drawEncodable(painter, params, box)) {
        fallback = params;
        return;
    }
    BarcodePaintParams substitute = params;
    // A remembered fallback wins over deriving one, so a refused edit keeps showing the last good
    // barcode.
    if (fallback) {
        substitute = *fallback;
    } else {
        substitute.content = substituteContent(params.content);
    }
    // The substitute is stored even when it was derived, so later refusals reuse it.
    fallback = substitute;
    if (!BarcodeUtils::barcodeEncodingEnabledWithContent(substitute.content, substitute.type)) {
        // The kind cannot take the substitute either (a fixed length or form): show the letters
        // and digits as CODE 128, which takes any of them, so the crossed-out box still reads as
        // a barcode.
        substitute.type = BarCodeEnumType::Code128;
    }
    drawBarcode(painter, substitute, box);
    // The cross is drawn last so it stays on top of the substitute.
    drawRefusedCross(painter, box);
}

BarcodePaintParams paramsOf(const BarCodeElementConfig &model)
{
    BarcodePaintParams p;
    p.type = model.barCodeType;
    p.content = TextContentUtils::getElementContent(model);
    p.fontFamily = model.fontFamily;
    p.fontSize = model.fontSize;
    p.textPosition = model.textPositionType;
    p.alignType = model.alignType;
    return p;
}

void drawElementContent(QPainter &painter, const BarCodeElementConfig &model, const QSizeF &size,
                        std::optional<BarcodePaintParams> &fallback)
{
    const bool turned = model.isTurned();
    painter.save();
    painter.translate(RotateTranslate::translateOffset(model.rotate, size.width(), size.height()));
    painter.rotate(model.rotate);
    // The size is transposed for a turned element, so the layout happens in the unturned box
    // before the rotation applies.
    drawBarcodeContent(painter, paramsOf(model), turned ? size.transposed() : size, fallback);
    painter.restore();
}

} // namespace zuno::editor::BarcodePainter
