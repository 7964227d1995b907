/*
 * Overlay that draws the mouse box from a value notifier. It lets mouse events pass through and
 * shows or hides with the box's isShowBox. It keeps a copy of the last box, so a repaint is asked
 * for only when a corner moved while the box is shown.
 */
#include "zuno_editor/editor/label_editor_mouse_box_widget.h"

#include <QPainter>
#include <QPen>

namespace zuno::editor {

LabelEditorMouseBoxWidget::LabelEditorMouseBoxWidget(const BoxValueNotifier &notifier, QWidget *parent)
    : QWidget(parent)
    , m_notifier(&notifier)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The starting copy is the value at construction, so the first change is compared with it.
    m_painted = m_notifier->value();
    setVisible(m_painted.isShowBox);
    m_listenerId = m_notifier->addListener([this] { boxChanged(); });
}

LabelEditorMouseBoxWidget::~LabelEditorMouseBoxWidget()
{
    // Once the notifier pointer is null, no listener is removed.
    if (m_notifier) {
        m_notifier->removeListener(m_listenerId);
    }
}

void LabelEditorMouseBoxWidget::boxChanged()
{
    if (!m_notifier) {
        return;
    }
    const LabelEditorMouseBoxConfig &box = m_notifier->value();
    setVisible(box.isShowBox);
    // Only moved corners need a new painting; showing or hiding is the layer's visibility.
    const bool moved = box.startX != m_painted.startX || box.startY != m_painted.startY
                       || box.endX != m_painted.endX || box.endY != m_painted.endY;
    // The copy follows the box even while it is hidden, so a later show paints the latest corners.
    m_painted = box;
    if (moved && box.isShowBox) {
        update();
    }
}

void LabelEditorMouseBoxWidget::paintBox(QPainter &painter, const LabelEditorMouseBoxConfig &box)
{
    const QRectF rect = box.normalizedRect();
    painter.save();
    QPen pen(boxColor());
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    QColor fill = boxColor();
    // Fill alpha is 26 of 255, about a tenth, and the fill sits one pixel up and left of the
    // outline.
    fill.setAlpha(26);
    painter.fillRect(rect.translated(-1, -1), fill);
    painter.restore();
}

void LabelEditorMouseBoxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, m_painted);
}

} // namespace zuno::editor
