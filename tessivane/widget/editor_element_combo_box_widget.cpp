/*
 * Draws a fixed-size drop-down field itself rather than with child widgets. paintEvent paints the
 * shared field frame, the current text cut to one line, and a down arrow at the right end. A left
 * press is passed to the stored callback, and setText repaints only when the text actually
 * changes, keeping the accessible name in step.
 */
#include "widget/editor_element_combo_box_widget.h"

#include "common/text_style_builder.h"
#include "widget/editor_picker_row.h"
#include "widget/widget_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace tessivane {

namespace {

// Gap between the text or arrow and the left and right edges.
constexpr int kPadding = 10;
// Side length of the square arrow icon.
constexpr int kArrow = 15;

} // namespace

EditorElementComboBoxWidget::EditorElementComboBoxWidget(QSize size,
                                                         QString text,
                                                         std::function<void(QMouseEvent *)> onPress,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("editorComboBox"));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyleBuilder::instance().build(10).font(font()));
    setAccessibleName(m_text);
}

void EditorElementComboBoxWidget::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    update();
}

void EditorElementComboBoxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintEditorFieldFrame(painter, rect(), Qt::white);
    // The text stops before the arrow: kPadding, kArrow and a further 4 pixels are kept free at
    // the right. For example, a field 185 wide leaves 185 - 10 - 29 = 146 for the text.
    const QRect textBox = rect().adjusted(kPadding, 0, -(kPadding + kArrow + 4), 0);
    painter.setPen(WidgetColors::text());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textBox.width()));
    // The arrow's SVG is loaded again on every paint.
    QSvgRenderer arrow(QStringLiteral(":/assets/mac/arrow_down.svg"));
    // Placed kPadding from the right edge and centred vertically; for example, a field 30 high
    // puts the arrow at y 7.5.
    arrow.render(&painter, QRectF(width() - kPadding - kArrow, (height() - kArrow) / 2.0, kArrow, kArrow));
}

void EditorElementComboBoxWidget::mousePressEvent(QMouseEvent *event)
{
    // Other buttons get QWidget's default handling. A left press is accepted even when no callback
    // is set.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_onPress) {
        m_onPress(event);
    }
}

} // namespace tessivane
