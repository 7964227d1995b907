/*
 * Creates the error label as a hidden child of the view, in 13-point grey, centred and
 * word-wrapped. Mouse events pass through it, and the caller sets its text and shows it.
 */
#include "feature/document/widget/page_error_label.h"

#include "common/text_style_builder.h"
#include "widget/widget_colors.h"

#include <QLabel>

namespace tessivane::document {

QLabel *makePageErrorLabel(QWidget *view)
{
    auto *label = new QLabel(view);
    label->setObjectName(QStringLiteral("pageError"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::grey()}).applyTo(label);
    label->hide();
    return label;
}

} // namespace tessivane::document
