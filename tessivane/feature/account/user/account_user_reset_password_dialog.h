#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// The password change of the account page: account, code, the new password twice. Save closes
/// the dialog first; the state machine checks the form and reports by notice.
class TESSIVANE_EXPORT AccountUserResetPasswordDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountUserResetPasswordDialog(QString tag);

    /// Opens the dialog over `context` (the account page), on the state machines found there.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace tessivane
