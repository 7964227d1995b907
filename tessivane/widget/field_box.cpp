/*
 * Paints the frame around an input and keeps it in step with focus. paintEvent checks whether the
 * application's focus widget lies inside the box and draws the border through paintFrame. The
 * constructor's focusChanged connection repaints whenever focus enters or leaves the box. fill
 * installs a box that covers an owner widget, and styleEditor strips an editor's own frame and
 * background so the box shows through.
 */
#include "widget/field_box.h"

#include "widget/widget_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace tessivane {

FieldBox::FieldBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The border follows the focus moving into or out of the field inside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Only focus changes involving a descendant trigger a repaint; focus moves elsewhere in
        // the application are ignored.
        if ((old != nullptr && isAncestorOf(old)) || (now != nullptr && isAncestorOf(now))) {
            update();
        }
    });
}

FieldBox *FieldBox::fill(QWidget *owner)
{
    auto *box = new FieldBox(owner);
    // The box goes into a new zero-margin layout on owner, so it always covers owner's full size.
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    return box;
}

void FieldBox::setReadOnlyLook(bool readOnly)
{
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        update();
    }
}

void FieldBox::styleEditor(QWidget *editor, const TextStyle &style)
{
    // A line edit drops its frame through setFrame; other QFrame-based editors, such as a plain
    // text edit, get NoFrame instead.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setFrame(false);
    } else if (auto *frame = qobject_cast<QFrame *>(editor)) {
        frame->setFrameShape(QFrame::NoFrame);
    }
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor->setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit { background: transparent; border: none; }"));
    style.applyTo(editor);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::PlaceholderText, WidgetColors::hint());
    editor->setPalette(palette);
}

void FieldBox::paintFrame(QPainter &painter, const QRectF &rect, bool readOnly, bool focused)
{
    // save and restore leave the caller's painter settings unchanged after the frame is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? WidgetColors::primary() : WidgetColors::border(), 1));
    painter.setBrush(readOnly ? WidgetColors::readOnlyFill() : QColor(Qt::white));
    // Inset by half a pixel so the 1-pixel antialiased border lands on whole pixels inside rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
}

void FieldBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QWidget *focus = QApplication::focusWidget();
    paintFrame(painter, rect(), m_readOnly, focus != nullptr && isAncestorOf(focus));
}

} // namespace tessivane
