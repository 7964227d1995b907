#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// The registration dialog over the sign-in dialog: user name, phone number or e-mail address,
/// code, password twice and the policy checkbox. A registration signs the new user in; over
/// the main window the window is built anew for the user, over the editor the design stays.
class TESSIVANE_EXPORT AccountRegisterDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountRegisterDialog(QString tag);

    /// Opens the dialog over `context`, on the registration, count-down and image-check state
    /// machines of its route.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace tessivane
