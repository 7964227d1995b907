/*
 * Draws one page fitted inside a margin, dims the page outside a crop frame, and lets the left
 * mouse button move the frame or resize it from a corner. The frame is held by a
 * DocumentCropController as fractions of the page. pageRect and frameRect turn those fractions
 * into view pixels on every paint and press. A press records the handle hit and the fractions at
 * that moment. Each move rebuilds the frame from those saved fractions plus the pointer's whole
 * travel, and the release reports the final fractions through the callback.
 */
#include "feature/document/crop/document_crop_view.h"

#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessivane::document {

namespace {

/// Free space around the page, so the corner handles stay whole at the page's edges.
constexpr double kMargin = 14;
// Longest arm of a drawn corner in pixels; a small frame draws shorter arms.
constexpr double kHandleLength = 14;

} // namespace

DocumentCropController::DocumentCropController(QRectF fractions)
{
    // The starting rectangle goes through the same clamping as any later one.
    setFractions(fractions);
}

void DocumentCropController::setFractions(const QRectF &fractions)
{
    QRectF r = fractions.normalized();
    // Size is clamped before position, so the origin can then be pulled back to fit. Example: left
    // 0.95 with width 0.2 becomes left 0.8.
    const double width = std::clamp(r.width(), kMinimumFraction, 1.0);
    const double height = std::clamp(r.height(), kMinimumFraction, 1.0);
    const double left = std::clamp(r.left(), 0.0, 1.0 - width);
    const double top = std::clamp(r.top(), 0.0, 1.0 - height);
    m_fractions = QRectF(left, top, width, height);
}

DocumentCropView::DocumentCropView(QImage page,
                                   DocumentCropController *controller,
                                   std::function<void(const QRectF &)> onChanged,
                                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("cropView"));
    m_page.setImage(std::move(page));
    // Moves with no button held still arrive, so the cursor can change over the frame.
    setMouseTracking(true);
    setMinimumSize(120, 120);
}

QRectF DocumentCropView::pageRect() const
{
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // An empty result means nothing to draw or drag; paintEvent and mouseMoveEvent check for it.
    if (m_page.isNull() || area.isEmpty()) {
        return {};
    }
    // Example: a 1000×2000 image in a 200×200 area fits as 100×200, centred horizontally.
    const QSizeF fitted = QSizeF(m_page.image().size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF DocumentCropView::frameRect() const
{
    const QRectF page = pageRect();
    const QRectF f = m_controller->fractions();
    return QRectF(page.left() + f.left() * page.width(), page.top() + f.top() * page.height(),
                  f.width() * page.width(), f.height() * page.height());
}

void DocumentCropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF page = pageRect();
    if (page.isEmpty()) {
        return;
    }
    painter.fillRect(page, Qt::white);
    m_page.draw(painter, page);

    const QRectF frame = frameRect();
    // Both rectangles go into one path; under the path's default odd-even fill, the frame's inside
    // is left out and only the page around it darkens.
    QPainterPath outside;
    outside.addRect(page);
    outside.addRect(frame);
    painter.fillPath(outside, QColor(0, 0, 0, 110));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(WidgetColors::primary(), 1.5));
    painter.drawRect(frame);

    // A thick corner at each end of the frame, its arms running along the frame's sides.
    constexpr double thickness = 4;
    // Capped at half of each side so the arms of neighbouring corners never overlap.
    const double arm = std::min({kHandleLength, frame.width() / 2, frame.height() / 2});
    // dx and dy point from the corner into the frame. normalized() turns rectangles built
    // backwards for negative steps into valid ones.
    const auto corner = [&](QPointF at, double dx, double dy) {
        const QPointF outer = at - QPointF(dx, dy) * (thickness / 2);
        painter.fillRect(QRectF(outer, at + QPointF(dx * arm, dy * thickness / 2)).normalized(),
                         WidgetColors::primary());
        painter.fillRect(QRectF(outer, at + QPointF(dx * thickness / 2, dy * arm)).normalized(),
                         WidgetColors::primary());
    };
    corner(frame.topLeft(), 1, 1);
    corner(frame.topRight(), -1, 1);
    corner(frame.bottomLeft(), 1, -1);
    corner(frame.bottomRight(), -1, -1);
}

void DocumentCropView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF at = event->position();
    const QRectF frame = frameRect();
    const auto near = [&at](const QPointF &corner) {
        return std::abs(at.x() - corner.x()) <= kHandleReach
               && std::abs(at.y() - corner.y()) <= kHandleReach;
    };
    // Corners are tested before the inside, so a press near a corner resizes even within the
    // frame. On a tiny frame the top-left corner wins ties.
    if (near(frame.topLeft())) {
        m_drag = Drag::TopLeft;
    } else if (near(frame.topRight())) {
        m_drag = Drag::TopRight;
    } else if (near(frame.bottomLeft())) {
        m_drag = Drag::BottomLeft;
    } else if (near(frame.bottomRight())) {
        m_drag = Drag::BottomRight;
    } else if (frame.contains(at)) {
        m_drag = Drag::Move;
    } else {
        m_drag = Drag::None;
        return;
    }
    // Moves are computed from this press state rather than step by step, so clamping along the way
    // does not accumulate.
    m_pressAt = at;
    m_pressFractions = m_controller->fractions();
}

void DocumentCropView::mouseMoveEvent(QMouseEvent *event)
{
    const QRectF page = pageRect();
    if (m_drag == Drag::None || page.isEmpty()) {
        const QRectF frame = frameRect();
        // Within kHandleReach of the frame, corners included, the cursor offers moving.
        setCursor(frame.adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach)
                          .contains(event->position())
                      ? Qt::SizeAllCursor
                      : Qt::ArrowCursor);
        return;
    }
    const QPointF moved = event->position() - m_pressAt;
    // Example: a page drawn 400 px wide and a 40 px drag gives dx 0.1.
    const double dx = moved.x() / page.width();
    const double dy = moved.y() / page.height();
    QRectF f = m_pressFractions;
    const double minimum = DocumentCropController::kMinimumFraction;
    switch (m_drag) {
    case Drag::Move:
        // A move keeps the size and stops at the page's edges.
        f.moveLeft(std::clamp(f.left() + dx, 0.0, 1.0 - f.width()));
        f.moveTop(std::clamp(f.top() + dy, 0.0, 1.0 - f.height()));
        break;
    case Drag::TopLeft:
        // A corner drag leaves the opposite edges fixed and keeps at least kMinimumFraction
        // between them.
        f.setLeft(std::clamp(f.left() + dx, 0.0, f.right() - minimum));
        f.setTop(std::clamp(f.top() + dy, 0.0, f.bottom() - minimum));
        break;
    case Drag::TopRight:
        f.setRight(std::clamp(f.right() + dx, f.left() + minimum, 1.0));
        f.setTop(std::clamp(f.top() + dy, 0.0, f.bottom() - minimum));
        break;
    case Drag::BottomLeft:
        f.setLeft(std::clamp(f.left() + dx, 0.0, f.right() - minimum));
        f.setBottom(std::clamp(f.bottom() + dy, f.top() + minimum, 1.0));
        break;
    case Drag::BottomRight:
        f.setRight(std::clamp(f.right() + dx, f.left() + minimum, 1.0));
        f.setBottom(std::clamp(f.bottom() + dy, f.top() + minimum, 1.0));
        break;
    case Drag::None:
        break;
    }
    // The controller clamps again. The callback waits for the release, so dragging reports
    // nothing.
    m_controller->setFractions(f);
    update();
}

void DocumentCropView::mouseReleaseEvent(QMouseEvent *event)
{
    // A press outside the frame, or another button, reports nothing on release.
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        return;
    }
    m_drag = Drag::None;
    if (m_onChanged) {
        m_onChanged(m_controller->fractions());
    }
}

} // namespace tessivane::document
