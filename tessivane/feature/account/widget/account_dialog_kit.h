#pragma once

#include "model/enums/account_enums.h"
#include "feature/account/account_hooks.h"
#include "tessivane_export.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;

namespace tessivane {

class ProgressDialog;
class TipDialog;

/// A short notice over the window of `context`.
TESSIVANE_EXPORT void accountNotice(QWidget *context, NoticeKind kind, const QString &text);

/// The hooks the account state machines of the application use: notices as toasts over the
/// application's window, the rest the defaults.
TESSIVANE_EXPORT AccountHooks applicationAccountHooks();
/// For tests of the whole application: the hooks `applicationAccountHooks` gives from now on
/// (none: the application's own again).
TESSIVANE_EXPORT void setApplicationAccountHooksForTesting(std::optional<AccountHooks> hooks);

/// The white box of an account dialog: a fixed width, the close mark in its top right corner,
/// and a column for the content. It keeps the progress overlay and the tip dialog its state
/// machine drives, and closes both when it goes.
class TESSIVANE_EXPORT AccountDialogPanel : public QWidget
{
    Q_OBJECT

public:
    /// `onClose` runs on a tap of the close mark; none shows no mark.
    AccountDialogPanel(int width, int minimumHeight, QMargins margins, std::function<void()> onClose);
    ~AccountDialogPanel() override;

    QBoxLayout *column() const { return m_column; }

    /// Shows the progress overlay with `text`, or closes it for none.
    void showLoading(const std::optional<QString> &text);
    /// Shows the tip dialog with `text` and "I understand", or closes it for none.
    void showError(const std::optional<QString> &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout *m_column;
    ProgressDialog *m_progress;
    TipDialog *m_tip;
};

/// A header row: the bold title at the left; the caller adds the rest (a stretch, a link).
TESSIVANE_EXPORT QHBoxLayout *accountTitleRow(const QString &title, QWidget *parent);

/// A text link in the accent colour.
TESSIVANE_EXPORT QWidget *accountLink(const QString &text, double fontSize, std::function<void()> onTap, QWidget *parent);

/// What the code link of an account screen does: an empty account warns with `emptyWarning`;
/// an e-mail address asks for the code at once; anything else first passes the image check of
/// `codeType` and asks with its answer and session.
TESSIVANE_EXPORT void getCodeFor(QWidget *context,
                                 const QString &account,
                                 CodeType codeType,
                                 const QString &emptyWarning,
                                 std::function<void(const QString &answer, const QString &sessionId)> send);

} // namespace tessivane
