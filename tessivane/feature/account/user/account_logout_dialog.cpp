/*
 * Builds the account cancellation dialog over the account page and ties it to the
 * `AccountUserBloc` read from that page. `AccountUserForm` supplies the panel, the account and
 * code fields and the buttons. Confirm checks the bloc's account and code before it asks for the
 * cancellation. A state listener closes the dialog by its tag once the bloc reports the account
 * cancelled.
 */
#include "feature/account/user/account_logout_dialog.h"

#include "common/provider.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/account/user/account_user_form.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"

#include <QPointer>

namespace tessivane {

AccountLogoutDialog::AccountLogoutDialog(QString tag)
    : m_tag(std::move(tag))
{}

void AccountLogoutDialog::show(QWidget *context) const
{
    const S &s = S::current();
    const auto bloc = readShared<AccountUserBloc>(context);
    const QString tag = m_tag;
    AccountDialogPanel *view = AccountUserForm::dialog(tag, 373, 140, s.account_logout());
    view->setObjectName(QStringLiteral("account_logout_dialog"));
    AccountUserForm::addAccountAndCode(view, bloc, CodeType::Cancellation);
    // Weak and guarded captures keep the closure from holding the bloc or the page alive. If the
    // bloc is gone, Confirm does nothing; if the page is gone, the event carries a null context.
    std::weak_ptr<AccountUserBloc> weak = bloc;
    QPointer<QWidget> page(context);
    AccountUserForm::addButtons(view, tag, s.confirm(), QStringLiteral("confirm"), [weak, page] {
        const auto b = weak.lock();
        if (!b) {
            return;
        }
        const AccountUserState &state = b->state();
        // The bloc runs the same two checks itself, so these only warn early; the dialog stays
        // open until cancellation succeeds.
        if (state.account.isEmpty()) {
            b->hooks().notice(NoticeKind::Warn, S::current().login_account_hint());
        } else if (state.code.isEmpty()) {
            b->hooks().notice(NoticeKind::Warn, S::current().code_input_hint());
        } else {
            b->add(AccountUserEvent::logoutAccount(page));
        }
    });
    bloc->listen(view, [tag](const AccountUserState &previous, const AccountUserState &current) {
        // Only the change from false to true dismisses, so later states that still carry isLogout
        // do not dismiss again.
        if (current.isLogout && !previous.isLogout) {
            OverlayDialog::dismiss(tag);
        }
    });
    AccountUserForm::open(tag, view, context);
}

} // namespace tessivane
