/*
 * Builds the nickname dialog: a label, an input field prefilled with the profile's nickname, and
 * Cancel and Save. Each keystroke sends the typed text to the bloc as its nickname, and the
 * field's starting text is sent once as well. A state listener rewrites the field when the loaded
 * profile's nickname changes. Save closes the dialog and asks the bloc to save, and the bloc then
 * reads the nickname from its own state.
 */
#include "feature/account/user/account_reset_nickname_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/user/account_user_bloc.h"
#include "feature/account/user/account_user_form.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "generated/l10n.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QBoxLayout>
#include <QLabel>

namespace tessivane {

namespace {

// Empty while the profile has not loaded yet.
QString profileNickname(const AccountUserState &state)
{
    return state.userInfoData ? state.userInfoData->nickname : QString();
}

} // namespace

AccountResetNicknameDialog::AccountResetNicknameDialog()
    : m_tag(OverlayDialog::newTag())
{}

void AccountResetNicknameDialog::show(QWidget *context) const
{
    const S &s = S::current();
    const auto bloc = readShared<AccountUserBloc>(context);
    const auto send = AccountUserForm::sender(bloc);
    const QString tag = m_tag;
    AccountDialogPanel *view = AccountUserForm::dialog(tag, 375, 0, s.account_nickname_modify());
    view->setObjectName(QStringLiteral("account_nickname_dialog"));
    auto *column = view->column();
    column->addSpacing(15);
    auto *label = new QLabel(s.account_nickname_edit(), view);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(11, {.color = WidgetColors::text()}).applyTo(label);
    column->addWidget(label);
    column->addSpacing(10);
    auto *text = new TextEditingController(profileNickname(bloc->state()), view);
    auto *field = new InputTextWidget(false, s.account_nickname_input_hint(), KeyboardType::text(), 10, true,
                                      [send](const QString &typed) { send(AccountUserEvent::nicknameChanged(typed)); },
                                      QSize(333, 25), text, {}, view);
    field->setObjectName(QStringLiteral("nickname"));
    column->addWidget(field);
    // The bloc's nickname may still hold an earlier dialog's typing, or the username set by
    // `ClientEntityChangeEvent`. Sending the field's text makes Save act on what is shown.
    send(AccountUserEvent::nicknameChanged(text->text()));
    bloc->listen(view, [text](const AccountUserState &previous, const AccountUserState &current) {
        // Comparing only the profile's nickname keeps unrelated state emissions, such as loading
        // messages, from overwriting what the user is typing.
        if (profileNickname(previous) != profileNickname(current)) {
            text->setText(profileNickname(current));
        }
    });
    std::weak_ptr<AccountUserBloc> weak = bloc;
    AccountUserForm::addButtons(view, tag, s.save(), QStringLiteral("save"), [weak, text, tag] {
        const auto b = weak.lock();
        if (!b) {
            return;
        }
        // An empty field warns and keeps the dialog open; nothing is sent.
        if (text->text().isEmpty()) {
            b->hooks().notice(NoticeKind::Warn, S::current().account_nickname_input_hint());
            return;
        }
        // The dialog closes before the save starts, so the result appears as a notice or an error
        // state on the page.
        OverlayDialog::dismiss(tag);
        b->add(AccountUserEvent::saveNickname());
    });
    AccountUserForm::open(tag, view, context);
}

} // namespace tessivane
