/*
 * Draws and handles a segmented picker. The width inside a 2-pixel inset is split into equal
 * segments, one per option, and the same geometry (`segmentRect`) serves painting, caption fitting
 * and hit testing. A tap counts only when a left-button press and its release land on the same
 * segment. Such a tap marks that segment, repaints and passes its position to the callback.
 * `setChosen` moves the mark without calling the callback.
 */
#include "printing/printer_manage/print_pre_view_set_widget.h"

#include "common/text_style_builder.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace tessivane {

namespace {

// Margin between the widget edge and the segments on every side. The hit test widens each segment
// vertically by this amount, so a tap on the top or bottom margin still counts.
constexpr int kInset = 2;
/// Room kept free beside a caption inside its segment.
constexpr int kCaptionRoom = 4;
/// The smallest size a caption is drawn at before it is cut.
constexpr int kSmallestCaption = 10;

} // namespace

PrintPreViewSetWidget::PrintPreViewSetWidget(QSize size,
                                             QList<PrintSetModel> options,
                                             int chosen,
                                             std::function<void(int position)> onChange,
                                             QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_chosen(chosen)
    , m_onChange(std::move(onChange))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyleBuilder::instance().build(12).font(font()));
    QStringList names;
    for (const PrintSetModel &option : std::as_const(m_options)) {
        names.append(option.name);
    }
    setAccessibleName(names.join(QLatin1Char(';')));
}

void PrintPreViewSetWidget::setChosen(int position)
{
    if (position != m_chosen) {
        m_chosen = position;
        update();
    }
}

QRect PrintPreViewSetWidget::segmentRect(int position) const
{
    // Clamped to 1 so an empty option list divides by 1, not 0.
    const int count = std::max<int>(1, int(m_options.size()));
    const int inner = width() - 2 * kInset;
    // Each edge is computed from the position rather than from a fixed segment width, so segments
    // tile with no gap and the rounding is spread out. For example, a width of 104 gives inner
    // 100; three options span 2–35, 35–68 and 68–102, which is 33, 33 and 34 pixels.
    const int left = kInset + inner * position / count;
    const int right = kInset + inner * (position + 1) / count;
    return {left, kInset, right - left, height() - 2 * kInset};
}

QFont PrintPreViewSetWidget::captionFont(int position) const
{
    QFont font = this->font();
    // `position` must be a valid index into the options.
    const QString &name = m_options.at(position).name;
    // The same room (segment width less 4) is used when the caption is elided, so fitting and
    // cutting agree.
    const int room = segmentRect(position).width() - kCaptionRoom;
    // A narrow picker (a slim settings column) draws a long caption a little smaller rather
    // than cutting it.
    while (QFontMetrics(font).horizontalAdvance(name) > room && font.pixelSize() > kSmallestCaption) {
        // Shrinks one pixel at a time, stopping at 10 even if the caption still does not fit.
        // `pixelSize()` is -1 for a font sized in points, so only a pixel-sized font shrinks.
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

int PrintPreViewSetWidget::segmentAt(QPoint point) const
{
    for (int i = 0; i < m_options.size(); ++i) {
        // Horizontally the segments meet, so at most one segment matches. A point in the left or
        // right inset matches none and gives -1.
        if (segmentRect(i).adjusted(0, -kInset, 0, kInset).contains(point)) {
            return i;
        }
    }
    return -1;
}

void PrintPreViewSetWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetColors::readOnlyFill());
    // The grey track behind all segments, covering the whole widget.
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    for (int i = 0; i < m_options.size(); ++i) {
        const QRect segment = segmentRect(i);
        const bool chosen = i == m_chosen;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(segment), 3, 3);
        } else if (i > 0 && i - 1 != m_chosen) {
            // A thin line between two plain segments.
            painter.setPen(QPen(WidgetColors::border(), 1));
            // The extra half pixel centres the 1-pixel pen on a pixel column, so antialiasing does
            // not smear it over two columns. A divider is drawn only at a segment's left edge and
            // never beside the white segment.
            const qreal x = segment.left() + 0.5;
            painter.drawLine(QPointF(x, segment.top() + 6), QPointF(x, segment.bottom() - 5));
        }
        // Set on every pass because the divider branch leaves its border pen on the painter.
        painter.setPen(chosen ? WidgetColors::primary() : WidgetColors::grey());
        const QFont font = captionFont(i);
        painter.setFont(font);
        // A caption still too wide at the smallest size is cut with an ellipsis.
        const QString caption = QFontMetrics(font).elidedText(m_options.at(i).name,
                                                              Qt::ElideRight,
                                                              segment.width() - kCaptionRoom);
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
}

void PrintPreViewSetWidget::mousePressEvent(QMouseEvent *event)
{
    // A press outside every segment, or with another button, stores -1, which no release can
    // match.
    m_pressed = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    event->accept();
}

void PrintPreViewSetWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const int at = segmentAt(event->position().toPoint());
    // Clearing the pressed segment means each press yields at most one change.
    const int pressed = std::exchange(m_pressed, -1);
    // A press dragged onto another segment, or released outside, is dropped.
    if (event->button() != Qt::LeftButton || at < 0 || at != pressed) {
        return;
    }
    // The segment is marked at once, before the owner answers. The callback runs even when the
    // tapped segment was already chosen.
    m_chosen = at;
    update();
    if (m_onChange) {
        m_onChange(at);
    }
}

} // namespace tessivane
