/*
 * Builds the password-reset form and hosts it in two ways, as an overlay dialog and as a page of
 * its own. buildResetForm lays out the fields, turns every edit into an event for the route's
 * AccountResetBloc, and listens to the bloc's states to show busy, loading, error and success. The
 * `leave` callback it receives is the only way the form closes: the dialog dismisses its overlay
 * by tag, and the page pops its route. Both hosts fetch the bloc with readShared from the widget
 * tree, so they need an ancestor that provides it.
 */
#include "feature/account/reset/account_reset_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/reset/account_reset_bloc.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/widget/account_fields.h"
#include "generated/l10n.h"
#include "common/router_extension.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// Width and height shared by every field and by the reset button.
constexpr QSize kResetFieldSize(240, 28);
/// How long the success notice shows before the form goes away.
constexpr int kCloseAfterSuccessMs = 3000;

/// Fills `view`'s column with the reset form on `bloc`; `leave` closes the form (back link and
/// after a reset).
void buildResetForm(AccountDialogPanel *view, const std::shared_ptr<AccountResetBloc> &bloc, std::function<void()> leave)
{
    const S &s = S::current();
    // The callbacks keep only a weak pointer. The widgets therefore do not keep the bloc alive,
    // and an event sent after the bloc is gone is dropped.
    std::weak_ptr<AccountResetBloc> weak = bloc;
    auto send = [weak](account::AccountResetEvent event) {
        if (auto b = weak.lock()) {
            b->add(std::move(event));
        }
    };
    auto *column = view->column();
    column->setSpacing(0);
    auto *header = accountTitleRow(s.reset_password(), view);
    header->addStretch(1);
    auto *back = accountLink(s.reset_password_back_login(), 10, leave, view);
    back->setObjectName(QStringLiteral("back_login"));
    header->addWidget(back, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);

    column->addSpacing(16);
    // Kept in a variable so the code button can read the account text at the moment it is pressed.
    auto *accountText = new TextEditingController({}, view);
    auto *account = accountTextField(s.login_phone_email(), kResetFieldSize, 10, accountText,
                                     [send](const QString &text) { send(account::AccountResetEvent::accountChange(text)); }, view);
    account->setObjectName(QStringLiteral("account"));
    column->addWidget(account);

    column->addSpacing(12);
    // The code callbacks can run after an asynchronous check, when the view may already be gone,
    // so each one tests this QPointer first.
    QPointer<QWidget> self(view);
    auto *code = new AccountCodeWidget(
        9, kResetFieldSize, [send](const QString &text) { send(account::AccountResetEvent::codeChange(text)); },
        [self, accountText, send] {
            if (!self) {
                return;
            }
            // The answer and session returned by getCodeFor go into SendCodeEvent, with the view
            // as the context whose route counts down.
            getCodeFor(self, accountText->text(), CodeType::Reset, S::current().account_phone_email_input_hint(),
                       [self, send](const QString &answer, const QString &session) {
                           if (self) {
                               send(account::AccountResetEvent::sendCode(self, answer, session));
                           }
                       });
        },
        view);
    code->setObjectName(QStringLiteral("code"));
    column->addWidget(code);

    column->addSpacing(12);
    auto *password = new AccountPasswordWidget(s.reset_password_hint(), false, 10, kResetFieldSize, new TextEditingController({}, view),
                                               [send](const QString &text) { send(account::AccountResetEvent::passwordChange(text)); },
                                               {}, view);
    password->setObjectName(QStringLiteral("password"));
    column->addWidget(password);
    column->addSpacing(12);
    auto *confirm = new AccountPasswordWidget(
        s.reset_password_confirm_hint(),
        false,
        10,
        kResetFieldSize,
        new TextEditingController({}, view),
        [send](const QString &text) {
            send(account::AccountResetEvent::confirmPasswordChange(text));
        },
        {},
        view);
    confirm->setObjectName(QStringLiteral("confirm_password"));
    column->addWidget(confirm);

    column->addSpacing(16);
    auto *reset = new ButtonPrimaryWidget(s.reset(), [send] { send(account::AccountResetEvent::resetPassword()); }, kResetFieldSize.width(),
                                          kResetFieldSize.height(), 11);
    reset->setObjectName(QStringLiteral("reset"));
    column->addWidget(reset);

    // What a reset sends is what the form shows.
    for (auto event : {account::AccountResetEvent::accountChange({}), account::AccountResetEvent::codeChange({}),
                       account::AccountResetEvent::passwordChange({}), account::AccountResetEvent::confirmPasswordChange({})}) {
        // Sent straight to the bloc, which is alive here. Without these events, a bloc that still
        // held text from an earlier opening would send values that the new, empty fields do not
        // show.
        bloc->add(event);
    }
    bloc->listen(view, [view, code, leave](const account::AccountResetState &previous, const account::AccountResetState &current) {
        // Updated on every state, before the early return, because sendingCode is not part of the
        // comparison below.
        code->setBusy(current.sendingCode);
        // Only changes to the messages or to success repaint, so typing does not show an unchanged
        // error again.
        if (previous.loadingMsg == current.loadingMsg && previous.errorMsg == current.errorMsg
            && previous.resetSuccess == current.resetSuccess) {
            return;
        }
        view->showLoading(current.loadingMsg);
        view->showError(current.errorMsg);
        // Fires only on the false-to-true edge. The bloc clears resetSuccess at each attempt, so
        // each success shows one notice. The timer takes the view as its context, so if the view
        // is destroyed within the 3000 ms, `leave` is not called.
        if (current.resetSuccess && !previous.resetSuccess) {
            accountNotice(view, NoticeKind::Success, S::current().reset_password_success());
            QTimer::singleShot(kCloseAfterSuccessMs, view, leave);
        }
    });
}

} // namespace

AccountResetDialog::AccountResetDialog(QString tag)
    : m_tag(std::move(tag))
{}

void AccountResetDialog::show(QWidget *context) const
{
    // The tag is copied into the lambda, so `leave` does not depend on this dialog object
    // outliving show().
    const QString tag = m_tag;
    auto leave = [tag] { OverlayDialog::dismiss(tag); };
    // As tall as the form (the spacings above leave no room for more).
    auto *view = new AccountDialogPanel(280, 0, QMargins(20, 30, 20, 30), leave);
    view->setObjectName(QStringLiteral("account_reset_dialog"));
    buildResetForm(view, readShared<AccountResetBloc>(context), leave);
    // The overlay is registered under m_tag, which is the same tag `leave` dismisses.
    OverlayDialog::show(m_tag, view, OverlayOptions{}, context);
}

AccountResetPasswordPage::AccountResetPasswordPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("account_reset_password_page"));
    setAutoFillBackground(true);
}

void AccountResetPasswordPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs on every show, and building again would add a second form to the page.
    if (m_built) {
        return;
    }
    // Built once it sits in its route, whose state machines it uses.
    m_built = true;
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto *card = new QWidget(this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QPointer<QWidget> self(this);
    // Pops the route only while the page still exists.
    auto leave = [self] {
        if (self) {
            RouterHolder::pop(self);
        }
    };
    // The wide left margin keeps the form fields clear of the logo, which sits over the panel's
    // left side.
    auto *form = new AccountDialogPanel(600, 340, QMargins(300 + 30, 56, 30, 20), {});
    form->setObjectName(QStringLiteral("reset_form"));
    auto *logo = new AccountLogoWidget(form);
    logo->setFixedHeight(340);
    // Offset by the panel's shadow so the logo starts inside the drawn panel and not on its
    // shadow.
    logo->move(DialogPanel::kShadow, DialogPanel::kShadow);
    buildResetForm(form, readShared<AccountResetBloc>(this), leave);
    row->addWidget(form);
    outer->addWidget(card, 0, Qt::AlignCenter);
}

} // namespace tessivane
