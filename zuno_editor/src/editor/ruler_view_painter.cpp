/*
 * Draws a millimetre ruler along one canvas edge. RulerViewPainter is built for each paint from an
 * orientation, a pixels-per-millimetre scale and the canvas size. It works out tick and label
 * positions in unzoomed canvas pixels, then draws a baseline, the ticks and the labels.
 * EditorRulerWidget stores the scale, canvas size, zoom and scroll offset given to setRuler. On
 * each paint it maps canvas pixels onto the widget with a translate and a scale along the ruler
 * axis before handing the painter over.
 */
#include "zuno_editor/editor/ruler_view_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace zuno::editor {

namespace {

// The argument is the millimetre index. Every 10th tick is half the ruler thickness long, every
// 5th is 0.4 of it, and the rest are a quarter; for example, index 20 gives 0.5 and index 15 gives
// 0.4.
double tickLength(int millimetre)
{
    if (millimetre % 10 == 0) {
        return RulerViewPainter::thickness * 0.5;
    }
    if (millimetre % 5 == 0) {
        return RulerViewPainter::thickness * 0.4;
    }
    return RulerViewPainter::thickness * 0.25;
}

QFont rulerFont()
{
    QFont font;
    font.setPixelSize(RulerViewPainter::fontPixelSize);
    return font;
}

} // namespace

RulerViewPainter::RulerViewPainter(Qt::Orientation orientation, double pixelsPerMm,
                                   const QSizeF &canvasSize)
    : m_orientation(orientation)
    , m_pixelsPerMm(pixelsPerMm)
    , m_canvasSize(canvasSize)
{}

double RulerViewPainter::rulerLength() const
{
    return m_orientation == Qt::Horizontal ? m_canvasSize.width() : m_canvasSize.height();
}

std::vector<RulerViewPainter::Tick> RulerViewPainter::ticks() const
{
    std::vector<Tick> result;
    // A zero, negative or NaN scale yields no ticks, which also keeps the loop below from running
    // forever.
    if (!(m_pixelsPerMm > 0)) {
        return result;
    }
    const double length = rulerLength();
    // The extra pixel lets through a tick that lands just past the end, so a ruler ending on a
    // whole millimetre keeps its last tick.
    for (int i = 0; i * m_pixelsPerMm <= length + 1; ++i) {
        result.push_back({i * m_pixelsPerMm, tickLength(i)});
    }
    return result;
}

std::vector<RulerViewPainter::Number> RulerViewPainter::numbers() const
{
    std::vector<Number> result;
    if (!(m_pixelsPerMm > 0)) {
        return result;
    }
    const double length = rulerLength();
    // One label every 10 mm: with 4 px per mm and a 100 px ruler, k = 0, 1 and 2 give "0", "10"
    // and "20" at 0, 40 and 80, and k = 3 stops at 120.
    for (int k = 0; k * 10 * m_pixelsPerMm <= length; ++k) {
        result.push_back({k * 10 * m_pixelsPerMm, QString::number(k * 10)});
    }
    return result;
}

void RulerViewPainter::paint(QPainter &painter) const
{
    // Saving and restoring the state keeps the pen, brush and font changes from leaking into the
    // caller's painter.
    painter.save();
    QPen pen(lineColor());
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    const double length = rulerLength();
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (horizontal) {
        // The baseline sits one pixel in from the edge, and each tick runs from that line out to
        // its length.
        painter.drawLine(QPointF(0, 1), QPointF(length, 1));
    } else {
        painter.drawLine(QPointF(1, 0), QPointF(1, length));
    }
    for (const Tick &tick : ticks()) {
        if (horizontal) {
            painter.drawLine(QPointF(tick.position, 1), QPointF(tick.position, tick.length));
        } else {
            painter.drawLine(QPointF(1, tick.position), QPointF(tick.length, tick.position));
        }
    }

    const QFont font = rulerFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const Number &number : numbers()) {
        const double textWidth = metrics.horizontalAdvance(number.text);
        const double textHeight = metrics.height();
        // Horizontal labels are centred on their position with their bottom at the ruler
        // thickness. Vertical labels start at half the thickness and are centred vertically.
        // TextDontClip lets wider text overflow the rectangle.
        const QPointF topLeft = horizontal
                                    ? QPointF(number.position - textWidth / 2, thickness - textHeight)
                                    : QPointF(thickness * 0.5, number.position - textHeight / 2);
        painter.drawText(QRectF(topLeft, QSizeF(textWidth, textHeight)),
                         Qt::AlignCenter | Qt::TextDontClip, number.text);
    }
    painter.restore();
}

EditorRulerWidget::EditorRulerWidget(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // Mouse events pass through to whatever lies below the ruler, and no system background is
    // painted first.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void EditorRulerWidget::setRuler(const QSizeF &canvasSize, double pixelsPerMm, double zoom,
                                 double start)
{
    // Repaints only when a value actually changed.
    if (canvasSize == m_canvasSize && pixelsPerMm == m_pixelsPerMm && zoom == m_zoom
        && start == m_start) {
        return;
    }
    m_canvasSize = canvasSize;
    m_pixelsPerMm = pixelsPerMm;
    m_zoom = zoom;
    m_start = start;
    update();
}

void EditorRulerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Canvas pixel x lands at start + x * zoom; with start 20 and zoom 2, x = 40 is drawn at 100.
    // Only the ruler axis is scaled, so the ruler thickness stays fixed.
    if (m_orientation == Qt::Horizontal) {
        painter.translate(m_start, 0);
        painter.scale(m_zoom, 1);
    } else {
        painter.translate(0, m_start);
        painter.scale(1, m_zoom);
    }
    RulerViewPainter(m_orientation, m_pixelsPerMm, m_canvasSize).paint(painter);
}

} // namespace zuno::editor
