/*
 * Builds the registration dialog's widgets and wires them to the route's AccountRegisterBloc.
 * Field edits, the code link, the type link, the policy box and the button each add one event,
 * while the bloc does the validating and registering. A listener keeps the code link's busy mark,
 * the type link and hint, the progress overlay and the tip in step with the state. When a new user
 * is set, it tells AppBloc, closes this dialog and may replace the main window.
 */
#include "feature/account/register/account_register_dialog.h"

#include "common/navigator.h"
#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/register/account_register_bloc.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "feature/account/widget/account_policy_widget.h"
#include "feature/app/app_bloc.h"
#include "generated/l10n.h"
#include "common/router_extension.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_text_widget.h"
#include "widget/rice_text_widget.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Panel width: with 20 of margin on each side this leaves exactly the 240 of a field.
constexpr int kRegisterWidth = 280;
constexpr QSize kRegisterFieldSize(240, 28);

/// The account field's hint for the chosen type.
QString accountHint(AccountType type)
{
    return type == AccountType::Email ? S::current().account_email_input_hint()
                                      : S::current().account_phone_input_hint();
}

/// Replaces the screen by the main window only when the main window is the screen shown: over
/// the editor the user stays signed in with the unsaved design in front of them.
void showMainWindowIfCurrent(QWidget *context)
{
    Navigator *navigator = navigatorOf(context);
    PageRoute *route = navigator != nullptr ? navigator->currentRoute() : nullptr;
    // A missing navigator or route counts as not the main window, so nothing is pushed.
    if (route != nullptr && route->name() == QLatin1String("/portal")) {
        RouterExtension::pushReplacement(context);
    }
}

} // namespace

AccountRegisterDialog::AccountRegisterDialog(QString tag)
    : m_tag(std::move(tag))
{}

void AccountRegisterDialog::show(QWidget *context) const
{
    const S &s = S::current();
    auto bloc = readShared<AccountRegisterBloc>(context);
    // Callbacks hold only this weak pointer, so widgets that outlive the route's bloc do not keep
    // it alive.
    std::weak_ptr<AccountRegisterBloc> weak = bloc;
    const QString tag = m_tag;
    // As tall as the form, with no empty band below it.
    auto *view = new AccountDialogPanel(kRegisterWidth, 0, QMargins(20, 30, 20, 24), [tag] { OverlayDialog::dismiss(tag); });
    view->setObjectName(QStringLiteral("account_register_dialog"));
    auto *column = view->column();
    column->setSpacing(8);
    // Every widget callback goes through send, so an event raised after the bloc is gone is
    // dropped.
    auto send = [weak](account::AccountRegisterEvent event) {
        if (auto b = weak.lock()) {
            b->add(std::move(event));
        }
    };

    auto *header = accountTitleRow(s.register_(), view);
    // The link only closes this dialog by its tag, which uncovers the sign-in dialog it was opened
    // over.
    auto *toLogin = new RiceTextWidget(Qt::AlignRight | Qt::AlignVCenter,
                                       s.register_hava_account_to_login(s.account_login_now()),
                                       TextStyleBuilder::instance().build(10, {.color = WidgetColors::hint()}),
                                       TextStyleBuilder::instance().build(10, {.color = WidgetColors::primary()}),
                                       {std::make_shared<ContentLink>(s.account_login_now(), [tag] { OverlayDialog::dismiss(tag); })},
                                       view);
    toLogin->setObjectName(QStringLiteral("login_now"));
    toLogin->setMaxLines(1);
    header->addSpacing(8);
    header->addWidget(toLogin, 1);
    column->addLayout(header);

    auto *username = accountTextField(s.register_username_hint(), kRegisterFieldSize, 10, new TextEditingController({}, view),
                                      [send](const QString &text) { send(account::AccountRegisterEvent::usernameChange(text)); }, view);
    username->setObjectName(QStringLiteral("username"));
    column->addWidget(username);

    // Kept by name so the code link reads the account text as it is typed at that moment, not the
    // bloc's copy.
    auto *accountText = new TextEditingController({}, view);
    auto *account = new InputTextWidget(false, accountHint(bloc->state().accountType), KeyboardType::text(), 10, false,
                                        [send](const QString &text) { send(account::AccountRegisterEvent::accountChange(text)); },
                                        kRegisterFieldSize, accountText, {}, view);
    account->setObjectName(QStringLiteral("account"));
    column->addWidget(account);

    // Guards the asynchronous code flow: if the panel is deleted before the callback runs, neither
    // the lookup nor the send happens.
    QPointer<QWidget> self(view);
    auto *code = new AccountCodeWidget(
        9, kRegisterFieldSize, [send](const QString &text) { send(account::AccountRegisterEvent::codeChange(text)); },
        [self, accountText, send] {
            if (!self) {
                return;
            }
            // The answer and session from the callback go unchanged into SendCodeEvent as
            // verifyCode and sessionId.
            getCodeFor(self, accountText->text(), CodeType::Register, S::current().account_phone_email_input_hint(),
                       [self, send](const QString &answer, const QString &session) {
                           if (self) {
                               send(account::AccountRegisterEvent::sendCode(self, answer, session));
                           }
                       });
        },
        view);
    code->setObjectName(QStringLiteral("code"));
    column->addWidget(code);

    auto *password = new AccountPasswordWidget(s.reset_password_hint(), false, 10, kRegisterFieldSize, new TextEditingController({}, view),
                                               [send](const QString &text) { send(account::AccountRegisterEvent::passwordChange(text)); });
    // Created without a parent, then given the panel as parent so the panel deletes it.
    password->setParent(view);
    password->setObjectName(QStringLiteral("password"));
    column->addWidget(password);
    auto *confirm = new AccountPasswordWidget(s.reset_password_confirm_hint(), false, 10, kRegisterFieldSize, new TextEditingController({}, view),
                                              [send](const QString &text) { send(account::AccountRegisterEvent::confirmPasswordChange(text)); });
    confirm->setParent(view);
    confirm->setObjectName(QStringLiteral("confirm_password"));
    column->addWidget(confirm);

    column->addSpacing(12);
    auto *registerButton = new ButtonPrimaryWidget(
        s.register_(),
        [send] { send(account::AccountRegisterEvent::registerEvent()); },
        kRegisterFieldSize.width(),
        kRegisterFieldSize.height(),
        11);
    registerButton->setObjectName(QStringLiteral("register"));
    column->addWidget(registerButton);

    auto *typeLink = new QLabel(view);
    typeLink->setObjectName(QStringLiteral("account_type"));
    TextStyleBuilder::instance().build(10, {.color = WidgetColors::primary()}).applyTo(typeLink);
    // The new kind is the opposite of the bloc's kind at tap time: Phone becomes Email, and Email
    // becomes Phone.
    onTap(typeLink, [weak, send] {
        if (auto b = weak.lock()) {
            send(account::AccountRegisterEvent::accountTypeChange(b->state().accountType == AccountType::Phone ? AccountType::Email
                                                                                                      : AccountType::Phone));
        }
    });
    column->addWidget(typeLink, 0, Qt::AlignLeft);
    auto showType = [typeLink, account](AccountType type) {
        // The link names the other kind: while Phone is chosen it offers e-mail. The hint and the
        // input method follow the chosen kind.
        typeLink->setText(type == AccountType::Phone ? S::current().register_email() : S::current().register_phone());
        account->editor()->setPlaceholderText(accountHint(type));
        account->editor()->setInputMethodHints(type == AccountType::Email ? Qt::ImhEmailCharactersOnly : Qt::ImhDialableCharactersOnly);
    };
    // Sets the link and hint once for the starting kind, because the listener reacts only to
    // changes.
    showType(bloc->state().accountType);

    column->addSpacing(2);
    auto *policy = new AccountPolicyWidget(
        kRegisterFieldSize.width(),
        9,
        new PolicyAgreeController(view),
        [send](bool agree) { send(account::AccountRegisterEvent::agreePolicyChange(agree)); },
        view);
    column->addWidget(policy);

    // What a registration sends is what the dialog shows: empty fields, the box unticked.
    for (auto event : {account::AccountRegisterEvent::usernameChange({}), account::AccountRegisterEvent::accountChange({}),
                       account::AccountRegisterEvent::codeChange({}), account::AccountRegisterEvent::passwordChange({}),
                       account::AccountRegisterEvent::confirmPasswordChange({}), account::AccountRegisterEvent::agreePolicyChange(false)}) {
        // These go through the ordinary field handlers, and accountType is not among them, so the
        // kind chosen at the last opening is kept.
        bloc->add(event);
    }

    bloc->listen(view, [view, code, tag, showType](const account::AccountRegisterState &previous, const account::AccountRegisterState &current) {
        // Runs on every state, so the code link's busy mark follows sendingCode even when nothing
        // else changed.
        code->setBusy(current.sendingCode);
        if (previous.accountType != current.accountType) {
            showType(current.accountType);
        }
        // True only for a user pointer the previous state did not hold, so one successful
        // registration triggers this once.
        const bool client = current.loginClient && current.loginClient != previous.loginClient;
        // Edits of the name, code or passwords change neither text nor user and stop here, so the
        // overlays are not reset on each keystroke.
        if (previous.loadingMsg == current.loadingMsg && previous.errorMsg == current.errorMsg && !client) {
            return;
        }
        view->showLoading(current.loadingMsg);
        view->showError(current.errorMsg);
        if (client) {
            accountNotice(view, NoticeKind::Success, S::current().login_success());
            try {
                // Tells the application who signed in. A view with no AppBloc above it skips this
                // and still closes.
                read<AppBloc>(view).add(app::AppEvent::loginStatusChange(current.loginClient));
            } catch (const ProviderNotFoundException &) {
            }
            // The view is closed, not gone yet: it still leads to its route's navigator.
            OverlayDialog::dismiss(tag);
            showMainWindowIfCurrent(view);
        }
    });
    // Shown under m_tag, the same tag that every close path of this dialog dismisses.
    OverlayDialog::show(m_tag, view, OverlayOptions{}, context);
}

} // namespace tessivane
