#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QString>

class QWidget;

namespace tessivane {

/// The sign-in dialog: by password or by a code sent to the phone or e-mail address, the
/// policy checkbox, WeChat, QQ, Google and Apple, and the ways to registration and password
/// reset. It works on the account state machines of the route that opens it (the main window
/// or the editor) and hands them to the dialogs it opens. It closes on its close mark, on a
/// sign-in, when the application gains a current user by any way, and after the binding page.
class TESSIVANE_EXPORT AccountLoginDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountLoginDialog(QString tag);

    /// Opens the dialog over `context`, which must lie in a route that provides the six account
    /// state machines. The future completes when it closes; callers learn of a sign-in through
    /// the application's current user.
    QFuture<void> show(QWidget *context) const;
    void dismiss() const;
    const QString &tag() const { return m_tag; }

    /// Opens a new sign-in dialog over `context` (what a sign-in gate does); returns its tag.
    static QString open(QWidget *context);

private:
    QString m_tag;
};

} // namespace tessivane
