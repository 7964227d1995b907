#pragma once

#include "model/enums/account_enums.h"
#include "feature/account/user/account_user_event.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tessivane {

class AccountCodeWidget;
class AccountDialogPanel;
class AccountUserBloc;
class TextEditingController;

/// The pieces the four dialogs of the account page share.
namespace AccountUserForm {

/// A dialog box `width` wide with `title` in bold; the close mark closes it by `tag`.
AccountDialogPanel *dialog(const QString &tag, int width, int height, const QString &title);

/// Opens `view` under `tag` over `context`; neither a click beside it nor Escape closes it.
void open(const QString &tag, AccountDialogPanel *view, QWidget *context);

/// The account field (filled from the state machine's `account` when it opens and whenever that
/// changes, every change reported) and the code field with its get-code link for `codeType`
/// (it starts empty and reports that). Returns the code field.
AccountCodeWidget *addAccountAndCode(AccountDialogPanel *view,
                                     const std::shared_ptr<AccountUserBloc> &bloc,
                                     CodeType codeType);

/// The closing row at the right: Cancel (closes by `tag`) and the filled `actionText` button.
void addButtons(AccountDialogPanel *view,
                const QString &tag,
                const QString &actionText,
                const QString &actionName,
                std::function<void()> onAction);

/// Adds events to `bloc` for as long as it lives.
std::function<void(AccountUserEvent)> sender(const std::shared_ptr<AccountUserBloc> &bloc);

} // namespace AccountUserForm

} // namespace tessivane
