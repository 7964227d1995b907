/*
 * Builds a screen on its first polish event, then rebuilds it each time the app state brings a
 * different palette object.
 */
#include "feature/app/base_stateful_state.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"

#include <QEvent>

namespace tessivane {

BaseStatefulState::BaseStatefulState(QWidget *parent)
    : QWidget(parent)
{}

bool BaseStatefulState::event(QEvent *event)
{
    // Polish arrives before the first show; m_built stops later polish events from building the
    // screen again.
    if (event->type() == QEvent::Polish && !m_built) {
        m_built = true;
        AppBloc *app = nullptr;
        try {
            app = &read<AppBloc>(this);
        } catch (const ProviderNotFoundException &) {
        }
        if (app != nullptr) {
            m_palette = app->state().colorPalette;
            app->listen(this, [this](const app::AppState &, const app::AppState &current) {
                // Only a different palette pointer triggers a rebuild; the same object leaves the
                // screen alone.
                if (current.colorPalette != m_palette) {
                    m_palette = current.colorPalette;
                    rebuild();
                }
            });
        } else {
            // Without an AppBloc no listener is set, so this screen is built just once.
            m_palette = std::make_shared<LightColorPalette>();
        }
        rebuild();
    }
    return QWidget::event(event);
}

void BaseStatefulState::rebuild()
{
    buildWidget(*m_palette, TextStyleBuilder::instance());
}

} // namespace tessivane
