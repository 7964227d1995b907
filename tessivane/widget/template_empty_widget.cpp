/*
 * Builds what an empty template list shows: an area centred in the widget that holds an icon and a
 * one-line sentence, with a stretch above and one below. The link in the sentence runs `onCreate`,
 * which is handed to the link and not kept by the widget.
 */
#include "widget/template_empty_widget.h"

#include "generated/l10n.h"
#include "widget/rice_text_widget.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QVBoxLayout>

namespace tessivane {

TemplateEmptyWidget::TemplateEmptyWidget(std::function<void()> onCreate, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The picture's square; the sentence under it stays on one line in every language.
    auto *area = new QWidget(this);
    // The height is fixed, but the width only has a floor, so the area can grow wider than 200 for
    // a long sentence.
    area->setFixedHeight(200);
    area->setMinimumWidth(200);
    outer->addWidget(area, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The two stretches share the height left over by the 100-high icon, the 12-pixel gap and the
    // sentence, which centres both of them vertically.
    column->addStretch();
    column->addWidget(new SvgIcon(QStringLiteral("no_data.svg"), QSize(160, 100), area), 0, Qt::AlignHCenter);
    const TextStyleBuilder &styles = TextStyleBuilder::instance();
    auto *sentence = new RiceTextWidget(
        Qt::AlignHCenter,
        S::current().home_no_data_create_label(),
        styles.build(11, {.color = WidgetColors::hint()}),
        styles.build(11, {.color = WidgetColors::primary(), .fontWeight = QFont::DemiBold}),
        {std::make_shared<ContentLink>(S::current().home_come_create_label(), std::move(onCreate))},
        area);
    sentence->setObjectName(QStringLiteral("sentence"));
    sentence->setMaxLines(1);
    // A fixed horizontal policy with one line makes the sentence take its own preferred width
    // instead of wrapping to the area.
    sentence->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    column->addWidget(sentence, 0, Qt::AlignHCenter);
    column->addStretch();
}

} // namespace tessivane
