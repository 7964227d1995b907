/*
 * Builds the rotation picker: a grey title over a bordered row holding one RotateCell per entry of
 * m_angles. On every paint, each cell asks the element's controller whether the element's rotate
 * value equals its angle, and a tap hands that angle to the controller. A listener on the
 * controller repaints all cells after any change, so the mark follows rotations made elsewhere
 * too. The destructor removes that listener again.
 */
#include "feature/editor/view/common/editor_element_rotate_widget.h"

#include "common/text_style_builder.h"
#include "widget/editor_picker_row.h"
#include "generated/l10n.h"
#include "widget/widget_colors.h"

#include <zuno_editor/element/base/base_element_config.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// One angle of the picker.
class RotateCell final : public QWidget
{
public:
    // marked is asked on each paint instead of being stored, so the cell holds no state that could
    // drift from the element; onTap runs on a left-button release.
    RotateCell(QString caption, std::function<bool()> marked, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_caption(std::move(caption))
        , m_marked(std::move(marked))
        , m_onTap(std::move(onTap))
    {
        setFixedSize(EditorElementRotateWidget::kCellWidth, EditorElementRotateWidget::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_caption);
        setFont(TextStyleBuilder::instance().build(10).font(font()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_marked() ? WidgetColors::primary() : WidgetColors::grey());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a release still inside the cell counts, so pressing and then dragging off the cell
        // cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    QString m_caption;
    std::function<bool()> m_marked;
    std::function<void()> m_onTap;
};

} // namespace

EditorElementRotateWidget::EditorElementRotateWidget(zuno::editor::ElementWidgetPtr element, QWidget *parent)
    : QWidget(parent)
    , m_element(std::move(element))
{
    setObjectName(QStringLiteral("editorRotate"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(S::current().rotate(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::grey()}).applyTo(title);
    column->addWidget(title);
    auto *row = new EditorPickerRow(this);
    row->setObjectName(QStringLiteral("angles"));
    // Four cells of 46 give 184, plus 2 for the one-pixel side margins set below, so the row is
    // 186 wide.
    row->setFixedSize(kCellWidth * int(m_angles.size()) + 2, kRowHeight);
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(1, 0, 1, 0);
    cells->setSpacing(0);
    for (const double angle : std::as_const(m_angles)) {
        // The mark compares with exact ==, so an element at 89.9 marks no cell. Without an
        // element, a tap still repaints but nothing turns.
        auto *cell = new RotateCell(
            QStringLiteral("%1°").arg(int(angle)),
            [this, angle] { return m_element && m_element->controller().value()->rotate == angle; },
            [this, angle] {
                if (m_element) {
                    m_element->controller().updateRotate(angle);
                }
                update();
            },
            row);
        cell->setObjectName(QStringLiteral("angle%1").arg(int(angle)));
        m_cells.append(cell);
        cells->addWidget(cell);
    }
    column->addWidget(row);
    if (m_element) {
        // The listener fires on any controller change, not only rotation. It repaints every cell,
        // and each one re-asks its own mark.
        m_listener = m_element->controller().addListener([this] {
            for (QWidget *cell : std::as_const(m_cells)) {
                cell->update();
            }
        });
    }
}

EditorElementRotateWidget::~EditorElementRotateWidget()
{
    if (m_element) {
        m_element->controller().removeListener(m_listener);
    }
}

int EditorElementRotateWidget::markedIndex() const
{
    // indexOf also matches exactly. It gives -1 both without an element and for an angle outside
    // the list, such as 45.
    return m_element ? int(m_angles.indexOf(m_element->controller().value()->rotate)) : -1;
}

} // namespace tessivane
