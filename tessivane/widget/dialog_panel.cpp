/*
 * Builds the rounded white panel that dialogs sit on. The constructor widens the widget by kShadow
 * on each side and sets the body layout's margins so content stays inside the painted panel. The
 * add helpers append their rows to that body in call order, and paintEvent draws the shadow rings,
 * then the white panel. fitButton and thinScrollBarStyle are static helpers that other dialog
 * widgets share.
 */
#include "widget/dialog_panel.h"

#include "common/text_style_builder.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

DialogPanel::DialogPanel(int width, QWidget *parent, int padding)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A translucent margin of kShadow on both sides holds the shadow; for example, width 300 gives
    // a widget 328 wide.
    setFixedWidth(width + 2 * kShadow);
    m_body = new QVBoxLayout(this);
    // Content sits kShadow inside the widget plus the padding, except at the top, which uses a
    // fixed 16 instead of the padding.
    m_body->setContentsMargins(kShadow + padding, kShadow + 16, kShadow + padding, kShadow + padding);
    m_body->setSpacing(12);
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
    // An empty onClose adds no close mark, so the title takes the whole row.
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
    // The stretch is added first, so buttons added to the row later are pushed to the right.
    row->addStretch();
    // This adds 4 pixels on top of the body's spacing of 12 before the button row.
    m_body->addSpacing(4);
    m_body->addLayout(row);
    return row;
}

void DialogPanel::addCancelAndAction(const QString &cancelText,
                                     std::function<void()> onCancel,
                                     const QString &actionText,
                                     std::function<void()> onAction,
                                     const QString &actionName,
                                     QColor actionColor)
{
    QHBoxLayout *buttons = addButtonRow();
    auto *cancel = new ButtonLineWidget(cancelText, std::move(onCancel), 64, 26, 12);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *action = new ButtonPrimaryWidget(actionText, std::move(onAction), 64, 26, 12, true, actionColor);
    action->setObjectName(actionName);
    // Each button grows past its starting width of 64 when its caption needs more room.
    fitButton(cancel);
    fitButton(action);
    buttons->addWidget(cancel);
    buttons->addWidget(action);
}

void DialogPanel::fitButton(QAbstractButton *button, int minimum)
{
    // The width is the caption width plus 28. For example, a caption 50 wide gives 78, and one 20
    // wide stays at the minimum of 64.
    button->setFixedWidth(std::max(minimum, button->fontMetrics().horizontalAdvance(button->text()) + 28));
}

QString DialogPanel::thinScrollBarStyle()
{
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: #C9CED6; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: #AEB4BE; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

void DialogPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The panel proper is inset by kShadow from each edge; the ring around it is left for the
    // shadow.
    const QRectF panel = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow, darker near the panel, a little lower than it.
    for (int i = kShadow; i > 0; --i) {
        // Rings go from the widest (i = kShadow, alpha 2) to the narrowest (i = 1, alpha 2 + 13/2
        // = 8). Each ring overlaps the ones drawn before it, so the darkness builds up near the
        // panel.
        painter.setBrush(QColor(0, 0, 0, 2 + (kShadow - i) / 2));
        // Each ring is shifted down by 3, and its corner radius grows with its size so the corners
        // stay concentric.
        painter.drawRoundedRect(panel.adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
    }
    // Drawn last so the white panel covers the inner part of every ring.
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(panel, 8, 8);
}

} // namespace tessivane
