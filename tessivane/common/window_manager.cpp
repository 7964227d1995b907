/*
 * Holds one process-wide window manager. Registering again replaces the earlier one. windowManager
 * returns a non-owning pointer, which is null until something is registered.
 */
#include "common/window_manager.h"

namespace tessivane::PlatformRegistry {

namespace {
std::shared_ptr<WindowManager> &registered()
{
    static std::shared_ptr<WindowManager> manager;
    return manager;
}
} // namespace

void registerWindowManager(std::shared_ptr<WindowManager> manager)
{
    registered() = std::move(manager);
}

WindowManager *windowManager()
{
    return registered().get();
}

} // namespace tessivane::PlatformRegistry
