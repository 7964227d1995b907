/*
 * Lays out a 16-pixel back icon and the localised exit word in a margin-free row, 6 pixels apart,
 * and makes the whole widget one tap target.
 */
#include "widget/button_exit_widget.h"

#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessivane {

ButtonExitWidget::ButtonExitWidget(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exit"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *back = new SvgIcon(QStringLiteral("icon_back.svg"), QSize(16, 16), this);
    // The icon and the label let mouse events through, so a tap anywhere, including on them,
    // reaches the tap handler on this widget.
    back->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(back);
    auto *text = new QLabel(S::current().editor_exit(), this);
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text(), .fontWeight = QFont::Medium}).applyTo(text);
    row->addWidget(text);
    tessivane::onTap(this, std::move(onTap));
}

} // namespace tessivane
