/*
 * Keeps a single process-wide sign-in opener in a function-local static. openLoginDialog uses it
 * when one is set and falls back to a placeholder dialog otherwise.
 */
#include "feature/portal/login_gate.h"

#include "feature/portal/placeholder_page.h"
#include "generated/l10n.h"

namespace tessivane {

namespace {

LoginGate::Opener &installedOpener()
{
    static LoginGate::Opener opener;
    return opener;
}

} // namespace

void LoginGate::setOpener(Opener opener)
{
    installedOpener() = std::move(opener);
}

void LoginGate::openLoginDialog(QWidget *context)
{
    // An empty std::function converts to false, so the fallback runs until an opener is installed.
    if (const Opener &opener = installedOpener()) {
        opener(context);
        return;
    }
    PlaceholderDialog::show(context, S::current().login_account_title(), QStringLiteral("portal_home"));
}

} // namespace tessivane
