/*
 * Builds and opens the password-change dialog over the account page. `AccountUserForm` supplies
 * the dialog box, the account and reset-code fields, the Cancel and Save row and the event sender
 * bound to the bloc found at `context`. Each of the two password fields sends every edit to the
 * bloc. Save closes the dialog by its tag and then asks the bloc to save.
 */
#include "feature/account/user/account_user_reset_password_dialog.h"

#include "common/provider.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/account/user/account_user_form.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"

#include <QBoxLayout>

namespace tessivane {

AccountUserResetPasswordDialog::AccountUserResetPasswordDialog(QString tag)
    : m_tag(std::move(tag))
{}

void AccountUserResetPasswordDialog::show(QWidget *context) const
{
    const S &s = S::current();
    const auto bloc = readShared<AccountUserBloc>(context);
    const auto send = AccountUserForm::sender(bloc);
    // A local copy lets the closures capture the tag string rather than this object, which the
    // page builds and shows as a temporary.
    const QString tag = m_tag;
    // A dialog 373 wide and 231 high with the password-change title.
    AccountDialogPanel *view = AccountUserForm::dialog(tag, 373, 231, s.account_password_change());
    view->setObjectName(QStringLiteral("account_password_dialog"));
    AccountUserForm::addAccountAndCode(view, bloc, CodeType::Reset);
    auto *column = view->column();
    column->addSpacing(12);
    auto *password = new AccountPasswordWidget(s.account_set_new_password_hint(), false, 10, QSize(335, 25),
                                               new TextEditingController({}, view),
                                               [send](const QString &text) { send(AccountUserEvent::newPasswordChanged(text)); },
                                               {}, view);
    password->setObjectName(QStringLiteral("new_password"));
    column->addWidget(password);
    column->addSpacing(12);
    auto *confirm = new AccountPasswordWidget(s.account_set_new_password_confirm_hint(), false, 10, QSize(335, 25),
                                              new TextEditingController({}, view),
                                              [send](const QString &text) { send(AccountUserEvent::configPasswordChanged(text)); },
                                              {}, view);
    confirm->setObjectName(QStringLiteral("confirm_password"));
    column->addWidget(confirm);
    // A new dialog starts with empty passwords, and so does what a save sends.
    send(AccountUserEvent::newPasswordChanged(QString()));
    send(AccountUserEvent::configPasswordChanged(QString()));
    AccountUserForm::addButtons(view, tag, s.save(), QStringLiteral("save"), [tag, send] {
        // The dialog is gone before the save starts, so its outcome shows only through the page's
        // notices.
        OverlayDialog::dismiss(tag);
        send(AccountUserEvent::savePassword());
    });
    // Opened last, once every row and both buttons are in place.
    AccountUserForm::open(tag, view, context);
}

} // namespace tessivane
