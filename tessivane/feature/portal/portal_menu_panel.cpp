/*
 * Draws and drives one pop-up menu box. The constructor fits one font size to every name and sizes
 * the widget to the box plus its shadow margin. Mouse moves track the hovered row for painting,
 * and a left press and release on the same row calls the tap callback with that row.
 */
#include "feature/portal/portal_menu_panel.h"

#include "common/text_style_builder.h"
#include "feature/portal/portal_paint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tessivane {

namespace {

constexpr int kPadding = 10;
constexpr int kArrowWidth = 10;
constexpr int kArrowGap = 4;
constexpr int kSmallestFontSize = 10;

/// The room of a row's name in the box.
int nameRoom(bool arrow)
{
    // Worked: 113 - 2*10 = 93 pixels for a plain row, and 93 - (10 + 4) = 79 for a row that ends
    // with an arrow.
    return PortalMenuPanel::kWidth - 2 * kPadding - (arrow ? kArrowWidth + kArrowGap : 0);
}

} // namespace

PortalMenuPanel::PortalMenuPanel(QStringList names,
                                 QList<RowLook> looks,
                                 std::function<void(int)> onTap,
                                 QWidget *parent)
    : QWidget(parent)
    , m_names(std::move(names))
    , m_looks(std::move(looks))
    , m_onTap(std::move(onTap))
{
    // Names without a look get the default grey and no arrow, so m_looks can be indexed for every
    // name.
    while (m_looks.size() < m_names.size()) {
        m_looks.append(RowLook{});
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The box keeps its width in every language (the language menu opens right beside it):
    // names that need it take a smaller size to stay on one line.
    QList<std::pair<QString, int>> rooms;
    for (int row = 0; row < m_names.size(); ++row) {
        rooms.append({m_names[row], nameRoom(m_looks[row].arrow)});
    }
    QFont nameFont = font();
    nameFont.setPixelSize(fittingFontSize(nameFont, rooms, kFontSize, kSmallestFontSize));
    setFont(nameFont);
    // Worked: three rows give 113 + 16 = 129 wide and 3*30 + 16 = 106 high; the 8-pixel shadow
    // margin on each side lies outside box().
    setFixedSize(kWidth + 2 * kShadow, int(m_names.size()) * kRowHeight + 2 * kShadow);
    for (int row = 0; row < m_names.size(); ++row) {
        setAccessibleName(accessibleName() + m_names[row] + QLatin1Char(';'));
    }
}

QRect PortalMenuPanel::box() const
{
    return rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
}

int PortalMenuPanel::rowAt(const QPoint &position) const
{
    // Points in the shadow margin count as no row.
    if (!box().contains(position)) {
        return -1;
    }
    // The row is the distance below the box top divided by 30 and clamped into the row range; for
    // example, y = 8 + 45 gives row 1.
    return std::clamp((position.y() - kShadow) / kRowHeight, 0, int(m_names.size()) - 1);
}

QRect PortalMenuPanel::nameRect(int row) const
{
    return QRect(box().left() + kPadding, box().top() + row * kRowHeight, nameRoom(m_looks[row].arrow), kRowHeight);
}

void PortalMenuPanel::setHovered(int row)
{
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void PortalMenuPanel::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
}

void PortalMenuPanel::leaveEvent(QEvent *)
{
    setHovered(-1);
}

void PortalMenuPanel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a row; any other button clears it, so a following left release
    // cannot tap.
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    event->accept();
}

void PortalMenuPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // A tap needs the release over the same row the press was on; dragging to another row or out
    // of the box does nothing.
    if (event->button() == Qt::LeftButton && row >= 0 && row == m_pressed && m_onTap) {
        m_pressed = -1;
        // The tap may close the pop-up and delete this panel.
        const std::function<void(int)> onTap = m_onTap;
        onTap(row);
        return;
    }
    m_pressed = -1;
}

void PortalMenuPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(box());
    // A soft shadow: a few widening, fading outlines.
    for (int i = kShadow; i > 0; --i) {
        QPainterPath ring;
        // Ring i grows by i on each side and drops 2 pixels, so the shadow falls below the box,
        // and its corner radius grows with it.
        ring.addRoundedRect(frame.adjusted(-i, -i + 2, i, i + 2), 3 + i, 3 + i);
        // Alpha runs from 1 for the outermost ring (i = 8: 10*1/8 truncated) to 10 for the
        // innermost (i = 1), painted outermost first.
        painter.fillPath(ring, QColor(20, 30, 60, int(10.0 * (kShadow - i + 1) / kShadow)));
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, 3, 3);
    painter.fillPath(shape, Qt::white);
    // Clipping to the rounded box keeps row highlights inside its corners.
    painter.setClipPath(shape);

    for (int row = 0; row < m_names.size(); ++row) {
        const QRect rowRect(box().left(), box().top() + row * kRowHeight, box().width(), kRowHeight);
        const bool hovered = row == m_hovered;
        const QColor nameColour = hovered ? QColor(0xFF003591u) : m_looks[row].idleName;
        if (hovered) {
            painter.fillRect(rowRect, QColor(0xFFF5F8FCu));
        }
        if (m_looks[row].arrow) {
            const QRectF arrowRect(rowRect.right() - kPadding - kArrowWidth + 1,
                                   rowRect.center().y() - kArrowWidth / 2.0 + 0.5,
                                   kArrowWidth,
                                   kArrowWidth);
            // The arrow takes the name's colour.
            painter.drawPixmap(arrowRect.topLeft(),
                               PortalPaint::svg(QStringLiteral("icon_arrow_right_nor.svg"),
                                                QSize(kArrowWidth, kArrowWidth),
                                                devicePixelRatioF(),
                                                nameColour));
        }
        painter.setPen(nameColour);
        painter.drawText(nameRect(row), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_names[row]);
    }
}

} // namespace tessivane
