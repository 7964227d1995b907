#pragma once

#include "tessivane_export.h"

#include <QSize>

#include <functional>
#include <memory>

class QWidget;

namespace tessivane {

/// The window-management component the host program registers: it owns the one native window,
/// keeps it hidden at launch and does what the application asks of it.
class TESSIVANE_EXPORT WindowManager
{
public:
    virtual ~WindowManager() = default;

    /// Puts the application's root view into the window (the window owns it from then on).
    virtual void setContent(QWidget *root) = 0;
    /// Runs `action` once the window can be shown (at once when it already can).
    virtual void waitUntilReadyToShow(std::function<void()> action) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    /// Resizes the window, keeping it centred where it was; `animate` eases into the new size.
    virtual void setSize(QSize size, bool animate) = 0;
    virtual void setResizable(bool resizable) = 0;
    /// The native window (for dialogs that need a parent before any screen exists).
    virtual QWidget *window() const = 0;
};

/// The platform components the host registered before starting the application library.
namespace PlatformRegistry {

TESSIVANE_EXPORT void registerWindowManager(std::shared_ptr<WindowManager> manager);
/// The registered window manager; nullptr when the host registered none (tests).
TESSIVANE_EXPORT WindowManager *windowManager();

} // namespace PlatformRegistry

} // namespace tessivane
