/*
 * Shows the text as plain text, so any markup in it is never interpreted, applies the given style,
 * and forwards taps to the callback.
 */
#include "widget/button_text_widget.h"

#include "widget/tap_filter.h"

namespace tessivane {

ButtonTextWidget::ButtonTextWidget(const QString &text,
                                   const TextStyle &style,
                                   std::function<void()> onTap,
                                   QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    style.applyTo(this);
    tessivane::onTap(this, std::move(onTap));
}

} // namespace tessivane
