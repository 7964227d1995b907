/*
 * Lays out a box picture and a plain-text label in one row and passes every tap on the row to the
 * owner's callback. The shown mark changes only when the owner calls setChecked, which swaps the
 * picture file.
 */
#include "feature/document/widget/document_check_box.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessivane::document {

DocumentCheckBox::DocumentCheckBox(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_box(new SvgIcon(QStringLiteral("policy_nor.svg"), QSize(14, 14), this))
{
    setObjectName(QStringLiteral("applyAll"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Both children let clicks through, so a tap on the box or on the text lands on this widget
    // and reaches its tap handler.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_box);
    auto *label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
    row->addWidget(label);
    tessivane::onTap(this, std::move(onTap));
}

void DocumentCheckBox::setChecked(bool checked)
{
    m_checked = checked;
    m_box->setName(checked ? QStringLiteral("policy_sel.svg") : QStringLiteral("policy_nor.svg"));
}

} // namespace tessivane::document
