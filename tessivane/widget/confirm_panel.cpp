/*
 * Fills a 250-pixel DialogPanel body with, in order, a close icon row, the wrapped question, and
 * DialogPanel's cancel and action buttons. Each of the three callbacks is wired separately, so the
 * caller decides what close, cancel and action do, including whether each one closes the dialog.
 */
#include "widget/confirm_panel.h"

#include "common/text_style_builder.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {
constexpr int kWidth = 250;
constexpr int kPadding = 20;
} // namespace

ConfirmPanel::ConfirmPanel(const QString &content,
                           const QString &cancelText,
                           const QString &actionText,
                           QColor actionColor,
                           std::function<void()> onClose,
                           std::function<void()> onCancel,
                           std::function<void()> onAction)
    : DialogPanel(kWidth)
{
    // kShadow is added to every side so that the padding is measured from the visible card.
    body()->setContentsMargins(kShadow + kPadding, kShadow + 10, kShadow + kPadding, kShadow + 18);
    auto *top = new QHBoxLayout;
    // The negative right margin moves the close mark 10 pixels into the right padding.
    top->setContentsMargins(0, 0, -10, 0);
    top->addStretch();
    auto *close = new SvgIcon(QStringLiteral("close.svg"), QSize(12, 12), this);
    close->setObjectName(QStringLiteral("close"));
    onTap(close, std::move(onClose));
    top->addWidget(close);
    body()->addLayout(top);

    auto *question = new QLabel(content, this);
    question->setObjectName(QStringLiteral("content"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    // A fixed width of 250 - 2 × 20 = 210 gives word wrap a definite width.
    question->setFixedWidth(kWidth - 2 * kPadding);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(question);
    body()->addWidget(question);

    addCancelAndAction(cancelText, std::move(onCancel), actionText, std::move(onAction),
                       QStringLiteral("action"), actionColor);
}

} // namespace tessivane
