#include "register_generated_plugins.h"

#include "runner_window.h"

#include <memory>

void registerGeneratedPlugins(RunnerWindow &window)
{
    // The registry shares the window without owning it: the host keeps it for the whole run.
    tessivane::PlatformRegistry::registerWindowManager(
        std::shared_ptr<tessivane::WindowManager>(&window, [](tessivane::WindowManager *) {}));
}
