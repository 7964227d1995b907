/*
 * Shows a dialog's plain-text message as a selectable, word-wrapped label inside a transparent
 * scroll area of fixed width. setText sizes the area to the label's wrapped height, keeps it
 * between one text line and kMaxHeight, and reserves room for the vertical bar only when the text
 * is taller than that cap.
 */
#include "widget/dialog_message.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QScrollBar>

namespace tessivane {

DialogMessage::DialogMessage(int width, QWidget *parent)
    : QScrollArea(parent)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("message"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedWidth(width);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                  + DialogPanel::thinScrollBarStyle());
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(m_label);
    setWidget(m_label);
    // Runs the sizing in setText, so an empty message is already one line tall.
    setText({});
}

QString DialogMessage::text() const
{
    return m_label->text();
}

void DialogMessage::setText(const QString &text)
{
    m_label->setText(text);
    // The height the label needs when it wraps to the area's width less 4.
    const int needed = m_label->heightForWidth(width() - 4);
    // The height is at least one font line and at most kMaxHeight. For example, an empty text is
    // one line tall, and a text needing 500 is shown 300 tall and scrolls.
    const int shown = std::min(std::max(needed, m_label->fontMetrics().height()), kMaxHeight);
    setFixedHeight(shown);
    // Long messages scroll with room for the bar.
    m_label->setContentsMargins(0, 0, needed > kMaxHeight ? verticalScrollBar()->sizeHint().width() : 0, 0);
}

} // namespace tessivane
