/*
 * Provides the building blocks the account dialogs share. `sender` wraps a bloc in a function that
 * stops delivering events once the bloc is gone. `dialog` makes a titled panel whose close button
 * dismisses by tag. `addAccountAndCode` adds account and code fields tied to the bloc, and
 * `addButtons` adds Cancel plus one action button. The dialogs call `dialog` first, then the field
 * and button helpers, then `open`, so all listeners are attached before the panel shows.
 */
#include "feature/account/user/account_user_form.h"

#include "feature/account/user/account_user_bloc.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "generated/l10n.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"

#include <QBoxLayout>
#include <QPointer>

namespace tessivane::AccountUserForm {

namespace {
constexpr QSize kUserFormFieldSize(335, 25);
}

// Events sent after the bloc is destroyed are dropped, and holding the function does not keep the
// bloc alive.
std::function<void(AccountUserEvent)> sender(const std::shared_ptr<AccountUserBloc> &bloc)
{
    std::weak_ptr<AccountUserBloc> weak = bloc;
    return [weak](AccountUserEvent event) {
        if (auto b = weak.lock()) {
            b->add(std::move(event));
        }
    };
}

AccountDialogPanel *dialog(const QString &tag, int width, int height, const QString &title)
{
    auto *view = new AccountDialogPanel(width, height, QMargins(20, 20, 20, 20), [tag] { OverlayDialog::dismiss(tag); });
    auto *header = accountTitleRow(title, view);
    header->addStretch(1);
    // Zero spacing leaves every gap to the explicit `addSpacing` calls.
    view->column()->setSpacing(0);
    view->column()->addLayout(header);
    return view;
}

void open(const QString &tag, AccountDialogPanel *view, QWidget *context)
{
    OverlayDialog::show(tag, view, OverlayOptions{}, context);
}

AccountCodeWidget *addAccountAndCode(AccountDialogPanel *view,
                                     const std::shared_ptr<AccountUserBloc> &bloc,
                                     CodeType codeType)
{
    const auto send = sender(bloc);
    auto *column = view->column();
    column->addSpacing(15);
    // The field starts with the account already in the bloc's state.
    auto *accountText = new TextEditingController(bloc->state().account, view);
    auto *account = new InputTextWidget(false,
                                        S::current().account_phone_email_input_hint(),
                                        KeyboardType::text(),
                                        10,
                                        true,
                                        [send](const QString &text) { send(AccountUserEvent::accountChanged(text)); },
                                        kUserFormFieldSize,
                                        accountText,
                                        {},
                                        view);
    account->setObjectName(QStringLiteral("account"));
    column->addWidget(account);
    column->addSpacing(12);
    // The guarded pointer lets the code request, which may finish later, do nothing once the panel
    // is destroyed.
    QPointer<QWidget> self(view);
    auto *code = new AccountCodeWidget(
        9,
        kUserFormFieldSize,
        [send](const QString &text) { send(AccountUserEvent::codeChanged(text)); },
        [self, accountText, codeType, send] {
            if (!self) {
                return;
            }
            // The field's text at click time is used, not the bloc's account state. The answer and
            // session passed back go into the send-code event with the panel as its context.
            getCodeFor(self, accountText->text(), codeType, S::current().account_phone_input_hint(),
                       [self, codeType, send](const QString &answer, const QString &session) {
                           if (self) {
                               send(AccountUserEvent::sendCode(answer, session, codeType, self));
                           }
                       });
        },
        view);
    code->setObjectName(QStringLiteral("code"));
    column->addWidget(code);
    // What a save or confirm acts on is what the dialog shows.
    send(AccountUserEvent::accountChanged(accountText->text()));
    // The code is reset on each opening, so an earlier dialog's code is never confirmed.
    send(AccountUserEvent::codeChanged(QString()));
    bloc->listen(view, [accountText, code](const AccountUserState &previous, const AccountUserState &current) {
        // The code widget's busy state follows every emitted state.
        code->setBusy(current.sendingCode);
        // Typing sends the account change, so the field already matches and is left alone. Only a
        // change from elsewhere rewrites the field, which avoids resetting it while the user
        // types.
        if (previous.account != current.account && accountText->text() != current.account) {
            accountText->setText(current.account);
        }
    });
    return code;
}

void addButtons(AccountDialogPanel *view,
                const QString &tag,
                const QString &actionText,
                const QString &actionName,
                std::function<void()> onAction)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    // Cancel dismisses by tag without sending any event, so the bloc keeps the account and code it
    // holds.
    auto *cancel = new ButtonLineWidget(S::current().cancel(), [tag] { OverlayDialog::dismiss(tag); }, 60, 25, 10);
    cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(cancel);
    auto *action = new ButtonPrimaryWidget(actionText, std::move(onAction), 60, 25, 10);
    action->setObjectName(actionName);
    row->addWidget(action);
    view->column()->addSpacing(20);
    view->column()->addLayout(row);
}

} // namespace tessivane::AccountUserForm
