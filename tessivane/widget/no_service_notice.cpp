/*
 * Provides a selectable, word-wrapped label showing the no-service error on the selected colour,
 * plus static helpers keyed on whether ServiceSettings holds a service URL. The helpers add the
 * notice to a layout only when no URL is set, and they drop the matching error message in that
 * case.
 */
#include "widget/no_service_notice.h"

#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "model/remote/service_settings.h"
#include "widget/widget_colors.h"

#include <QBoxLayout>

namespace tessivane {

NoServiceNotice::NoServiceNotice(QWidget *parent)
    : QLabel(S::current().error_no_service(), parent)
{
    setObjectName(QStringLiteral("noServiceNotice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMargin(10);
    // Without autoFillBackground the label would not paint the Window colour set in its palette.
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, WidgetColors::selected());
    setPalette(colors);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(this);
}

bool NoServiceNotice::serviceConfigured()
{
    return !ServiceSettings::current().serviceUrl.isEmpty();
}

std::optional<QString> NoServiceNotice::unsaid(const std::optional<QString> &error)
{
    // For example, with an empty service URL an error equal to error_no_service gives nullopt. Any
    // other message, or a missing one, comes back unchanged.
    if (!serviceConfigured() && error == S::current().error_no_service()) {
        return std::nullopt;
    }
    return error;
}

NoServiceNotice *NoServiceNotice::addIfNeeded(QBoxLayout *layout, QWidget *parent, QMargins around)
{
    // When a service is configured nothing is added and the caller gets nullptr.
    if (serviceConfigured()) {
        return nullptr;
    }
    auto *notice = new NoServiceNotice(parent);
    auto *holder = new QVBoxLayout;
    holder->setContentsMargins(around);
    holder->addWidget(notice);
    // The notice is wrapped in its own QVBoxLayout, so the `around` margins apply only to it. The
    // outer layout takes ownership of that holder.
    layout->addLayout(holder);
    return notice;
}

} // namespace tessivane
