#include "widget/dialog_panel.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

DialogPanel::DialogPanel(int width, QWidget *parent, int padding)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width + 2 * kShadow);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(kShadow + padding, kShadow + 16, kShadow + padding, kShadow + padding);
    m_body->setSpacing(12);
    m_body->setSizeConstraint(QLayout::SetMinimumSize);
}

QHBoxLayout *DialogPanel::addTitleRow(const QString &title, std::function<void()> onClose)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance()
        .build(14, {.color = WidgetColors::text(), .fontWeight = QFont::Bold})
        .applyTo(label);
    row->addWidget(label, 1);
    if (onClose) {
        auto *close = new SvgIcon(QStringLiteral("close.svg"), QSize(12, 12), this);
        close->setObjectName(QStringLiteral("close"));
        tessivane::onTap(close, std::move(onClose));
        row->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    }
    m_body->addLayout(row);
    return row;
}

QHBoxLayout *DialogPanel::addButtonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    m_body->addSpacing(4);
    m_body->addLayout(row);
    return row;
}

void DialogPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF panel = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow, darker near the panel, a little lower than it.
    for (int i = kShadow; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 2 + (kShadow - i) / 2));
        painter.drawRoundedRect(panel.adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(panel, 8, 8);
}

} // namespace tessivane
