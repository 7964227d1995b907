#include "feature/portal/login_gate.h"

#include "feature/portal/placeholder_page.h"
#include "generated/l10n.h"

namespace tessivane {

void LoginGate::openLoginDialog(QWidget *context)
{
    PlaceholderDialog::show(context, S::current().login_account_title(), QStringLiteral("portal_home"));
}

} // namespace tessivane
