/*
 * Draws the split's dashed frame and grid into a cached pixmap the size of the box plus `kBleed`
 * on each side, and copies it onto the widget on each paint. `setLines` moves the widget on every
 * call but redraws the pixmap only when the size or the counts change. `paintEvent` redraws it
 * when the device pixel ratio no longer matches.
 */
#include "feature/document/split/document_pdf_split_line_widget.h"

#include <zuno_editor/public/dotted_line_path.h>

#include <QPainter>
#include <QPainterPath>

namespace tessivane::document {

namespace {

constexpr double kDash = 2;
constexpr double kGap = 2;

// Each segment becomes a straight path cut into dashes, added to one shared path so that a single
// `drawPath` draws every line.
void addDashedLine(QPainterPath &lines, QPointF from, QPointF to)
{
    QPainterPath line(from);
    line.lineTo(to);
    lines.addPath(zuno::editor::DottedLinePath::getDottedLinePath(line, kDash, kGap));
}

} // namespace

DocumentPdfSplitLineWidget::DocumentPdfSplitLineWidget(QSize size, int rows, int columns, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_rows(rows)
    , m_columns(columns)
{
    setObjectName(QStringLiteral("splitLines"));
    // Mouse events pass through to the preview below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size + QSize(2 * kBleed, 2 * kBleed));
    renderLayer();
}

void DocumentPdfSplitLineWidget::setLines(const QRect &box, int rows, int columns)
{
    // The widget is moved even when nothing else changed, since the box can move without changing
    // its size.
    move(box.topLeft() - QPoint(kBleed, kBleed));
    if (box.size() == m_size && rows == m_rows && columns == m_columns) {
        return;
    }
    m_size = box.size();
    m_rows = rows;
    m_columns = columns;
    setFixedSize(m_size + QSize(2 * kBleed, 2 * kBleed));
    renderLayer();
    update();
}

QPainterPath DocumentPdfSplitLineWidget::linePath(QSize size, int rows, int columns)
{
    // The near edges lie at −0.5 and the far edges at size + 1, so a 1-point pen puts the frame
    // just outside the box; the painter's `kBleed` translation keeps the −0.5 edges inside the
    // widget.
    const double x1 = size.width() + 1;
    const double y1 = size.height() + 1;
    QPainterPath lines;
    addDashedLine(lines, {-0.5, -0.5}, {x1, -0.5});
    addDashedLine(lines, {-0.5, -0.5}, {-0.5, y1});
    addDashedLine(lines, {x1, -0.5}, {x1, y1});
    addDashedLine(lines, {-0.5, y1}, {x1, y1});
    // With one row there are no inner lines, only the frame.
    if (rows >= 2) {
        for (int i = 0; i < rows; ++i) {
            // Because i starts at 0, the first line lies over the top frame edge. For example,
            // height 99 and 2 rows give y1 = 100 and lines at −0.5 and 49.5.
            const double y = i * y1 / rows - 0.5;
            addDashedLine(lines, {-0.5, y}, {x1, y});
        }
    }
    if (columns >= 2) {
        for (int j = 0; j < columns; ++j) {
            const double x = j * x1 / columns - 0.5;
            addDashedLine(lines, {x, -0.5}, {x, y1});
        }
    }
    return lines;
}

void DocumentPdfSplitLineWidget::renderLayer()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, so the lines stay sharp at a ratio above 1.
    m_layer = QPixmap(size() * ratio);
    m_layer.setDevicePixelRatio(ratio);
    m_layer.fill(Qt::transparent);
    QPainter painter(&m_layer);
    painter.translate(kBleed, kBleed);
    painter.setPen(QPen(lineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(linePath(m_size, m_rows, m_columns));
}

void DocumentPdfSplitLineWidget::paintEvent(QPaintEvent *)
{
    // The ratio can change after the pixmap was drawn, such as on a screen of another density; the
    // layer is then redrawn at the new ratio.
    if (m_layer.devicePixelRatio() != devicePixelRatioF()) {
        renderLayer();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_layer);
}

} // namespace tessivane::document
