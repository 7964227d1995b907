/*
 * Lays out a centred picture and a wrapped, hint-coloured caption between two stretches. The pair
 * therefore sits in the vertical middle of whatever height the widget gets.
 */
#include "widget/list_view_empty_widget.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

ListViewEmptyWidget::ListViewEmptyWidget(const QString &picture, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(new SvgIcon(picture, QSize(200, 125), this), 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, this);
    // The object name "text" lets the caption be found by name among the widget's children.
    label->setObjectName(QStringLiteral("text"));
    // Plain text format shows a caption containing markup characters literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::hint()}).applyTo(label);
    column->addWidget(label);
    column->addStretch();
}

} // namespace tessivane
