#pragma once

#include "tessivane_export.h"

#include <QString>
#include <QWidget>

namespace tessivane {

/// The password reset dialog over the sign-in dialog: account, code, the new password twice,
/// "Reset". A reset signs nobody in: 3 seconds after the success notice the dialog closes and
/// the sign-in dialog is in front again.
class TESSIVANE_EXPORT AccountResetDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountResetDialog(QString tag);

    /// Opens the dialog over `context`, on the reset, count-down and image-check state machines
    /// of its route.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

/// The same form as a page of its own ("/resetPassword"), with the logo at its left; its route
/// provides its own state machines. Going back, or 3 seconds after a reset, leaves the route.
class TESSIVANE_EXPORT AccountResetPasswordPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AccountResetPasswordPage(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_built = false;
};

} // namespace tessivane
