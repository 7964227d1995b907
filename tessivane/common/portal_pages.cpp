/*
 * Lets pages push routes and open other areas' dialogs without knowing the shell. A push runs as a
 * detached coroutine whose failures go to the error hooks. Each dialog opener comes from the
 * nearest provider scope that holds an Openers value.
 */
#include "common/portal_pages.h"

#include "common/error_hooks.h"
#include "common/navigator.h"
#include "common/provider.h"

#include <QPointer>

namespace tessivane {

namespace {

// Arguments are copied into the coroutine's frame, which outlives the call. A null context ends
// the coroutine without a report.
QCoro::Task<> pushAndForget(QPointer<QWidget> context, QString name, std::any arguments)
{
    if (!context) {
        co_return;
    }
    try {
        // navigatorOf already falls back to the global key, so this is null only when no navigator
        // is attached.
        Navigator *navigator = navigatorOf(context);
        if (navigator == nullptr) {
            throw RouteException(QStringLiteral("No navigator for route ") + name);
        }
        // The route's result is awaited and then discarded. Any exception from the push or the
        // route generator is caught below and logged as one line.
        QCoro::Task<QVariant> pushing = navigator->push(name, arguments);
        co_await pushing;
    } catch (...) {
        ErrorHooks::uncaughtError(ErrorHooks::describe(std::current_exception()));
    }
}

/// The openers provided above `context`, or nullptr (reported: a view outside every route).
const PortalPages::Openers *openersAbove(QWidget *context, bool report = true)
{
    // The nearest Openers value is used even if the needed member is empty; a scope higher up is
    // not searched. LoginGate, by contrast, goes on past an empty opener.
    for (ProviderScope *scope : detail::scopesAbove(context)) {
        if (const std::shared_ptr<PortalPages::Openers> openers = scope->find<PortalPages::Openers>()) {
            return openers.get();
        }
    }
    if (report) {
        ErrorHooks::uncaughtError(QStringLiteral("No dialogs of other areas are provided above this view"));
    }
    return nullptr;
}

} // namespace

void PortalPages::provide(ProviderScope *scope, Openers openers)
{
    scope->provideValue(std::make_shared<Openers>(std::move(openers)));
}

void PortalPages::pushRoute(QWidget *context, const QString &name, const std::any &arguments)
{
    // The returned task is not kept, so no caller waits for the route or its result.
    pushAndForget(context, name, arguments);
}

void PortalPages::openFeedback(QWidget *context)
{
    // An opener left empty does nothing; only the absence of any Openers value is reported.
    if (const Openers *openers = openersAbove(context); openers && openers->feedback) {
        openers->feedback(context);
    }
}

void PortalPages::openCreateLabel(QWidget *context)
{
    if (const Openers *openers = openersAbove(context); openers && openers->createLabel) {
        openers->createLabel(context);
    }
}

void PortalPages::openCopy(QWidget *context,
                           const QString &name,
                           std::function<void(const QString &, const FolderData &)> onSave)
{
    if (const Openers *openers = openersAbove(context); openers && openers->copy) {
        openers->copy(context, name, std::move(onSave));
    }
}

void PortalPages::openPrintPreview(QWidget *context, const TemplateData &templateData)
{
    if (const Openers *openers = openersAbove(context); openers && openers->printPreview) {
        openers->printPreview(context, templateData);
    }
}

void PortalPages::openLabelSetting(QWidget *context,
                                   const TemplateData &record,
                                   std::function<void(const TemplateData &record, const TemplateData &inMm)> onSave)
{
    if (const Openers *openers = openersAbove(context); openers && openers->labelSetting) {
        openers->labelSetting(context, record, std::move(onSave));
    }
}

void PortalPages::userInfoChanged(QWidget *context)
{
    // A page outside the main window is an expected case here, so the missing openers are not
    // reported.
    if (const Openers *openers = openersAbove(context, false); openers && openers->userInfoChanged) {
        openers->userInfoChanged(context);
    }
}

} // namespace tessivane
