#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// The account cancellation of the account page: account and code, Confirm. It closes when the
/// account is cancelled and stays open after a refusal.
class TESSIVANE_EXPORT AccountLogoutDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountLogoutDialog(QString tag);

    /// Opens the dialog over `context` (the account page), on the state machines found there;
    /// the cancellation leaves from that page.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace tessivane
