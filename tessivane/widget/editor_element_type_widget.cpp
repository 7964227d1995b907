/*
 * Lays out a side panel's header as a fixed-height row: a square icon kIconWidth wide at the left,
 * then, kGap away, a demi-bold grey plain-text title that takes the rest of the width.
 */
#include "widget/editor_element_type_widget.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessivane {

EditorElementTypeWidget::EditorElementTypeWidget(const QString &icon,
                                                 const QString &title,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editorElementType"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // With no margins, kHeight alone sets the header's height and the icon sits at the left edge.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    auto *picture = new SvgIcon(icon, QSize(kIconWidth, kIconWidth), this);
    picture->setObjectName(QStringLiteral("icon"));
    row->addWidget(picture, 0, Qt::AlignVCenter);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(11, {.color = WidgetColors::grey(), .fontWeight = QFont::DemiBold})
        .applyTo(label);
    // A stretch of 1 gives the title all the width the icon does not take.
    row->addWidget(label, 1, Qt::AlignVCenter);
}

} // namespace tessivane
