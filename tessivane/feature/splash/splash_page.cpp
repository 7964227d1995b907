/*
 * Shows a bare page while SplashBloc restores the saved sign-in, then hands over to the next
 * route. The constructor subscribes to the bloc and posts the first GetPrepareDataEvent to the
 * next event-loop turn. onState reacts only when the error or the result changes. A failure opens
 * a dialog whose buttons end the program or resend the event. On success, a restored user is first
 * reported to AppBloc as a login change, and then the route is replaced.
 */
#include "feature/splash/splash_page.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "feature/splash/splash_bloc.h"
#include "generated/l10n.h"
#include "model/entity/client_entity.h"
#include "common/router_extension.h"
#include "widget/widget_colors.h"

#include <log_util/log_util.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace tessivane {

SplashPage::SplashPage(QDateTime startTime, QWidget *parent)
    : BaseStatefulState(parent)
    , m_startTime(std::move(startTime))
{
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());

    // The bloc is looked up from the parent's provider chain, so the page must be created under a
    // widget that provides a SplashBloc.
    SplashBloc &bloc = read<SplashBloc>(parent);
    bloc.listen(this, [this](const splash::SplashState &previous, const splash::SplashState &current) {
        onState(previous, current);
    });
    // Sent once the route is in place, so the replacement that follows finds it.
    QTimer::singleShot(0, this, [this] { splash::GetPrepareDataEvent{}.send(this); });
}

void SplashPage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Nothing but the background; no widget keeps the keyboard focus meanwhile.
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
}

void SplashPage::changeEvent(QEvent *event)
{
    // Either palette event can mean a light/dark switch. A page shown without an AppBloc above it
    // ignores the change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The platform's brightness may have changed.
        try {
            read<AppBloc>(this).add(app::ColorBrightnessNotifyEvent{});
        } catch (const ProviderNotFoundException &) {
        }
    }
    BaseStatefulState::changeEvent(event);
}

void SplashPage::onState(const splash::SplashState &previous, const splash::SplashState &current)
{
    // prepareData is compared by pointer. Each completion builds a new PrepareData, so a success
    // after a retry still gets through even when it finds the same user.
    if (previous.errorMsg == current.errorMsg && previous.prepareData == current.prepareData) {
        return;
    }
    if (current.errorMsg) {
        showFailure(*current.errorMsg);
        return;
    }
    // Reached for the preparing state (retry pressed) and for success, so an open failure dialog
    // closes in both cases.
    m_operationDialog.dismiss();
    if (!current.prepareData) {
        return;
    }
    LogUtil::d(lcApp(),
               QStringLiteral("splash -> ready after %1 ms")
                   .arg(m_startTime.msecsTo(QDateTime::currentDateTime())));
    if (current.prepareData->user) {
        read<AppBloc>(this).add(app::AppEvent::loginStatusChange(current.prepareData->user));
    }
    // The login change is added before the replacement, so the next route starts with the restored
    // user already announced.
    RouterExtension::pushReplacement(this);
}

void SplashPage::showFailure(const QString &message)
{
    const S &s = S::current();
    m_operationDialog.setText(message);
    // Exit code 0 even though preparation failed.
    m_operationDialog.setOperationL(s.exit(), [] { QCoreApplication::exit(0); });
    m_operationDialog.setOperationR(s.retry(), [this] { splash::GetPrepareDataEvent{}.send(this); });
    m_operationDialog.show();
}

} // namespace tessivane
