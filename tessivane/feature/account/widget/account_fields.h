#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tessivane {

class SvgIcon;
class TextEditingController;

/// The password field of the account screens: the caller's text controller, characters shown as
/// "•" until the eye beside them is tapped, read-only on the account page. Its owner hears of
/// every change of the text.
class TESSIVANE_EXPORT AccountPasswordWidget : public QWidget
{
    Q_OBJECT

public:
    AccountPasswordWidget(const QString &hintText,
                          bool readOnly,
                          double fontSize,
                          QSize size,
                          TextEditingController *controller,
                          std::function<void(const QString &)> onChanged = {},
                          std::function<void()> onSubmit = {},
                          QWidget *parent = nullptr);

    bool isPasswordVisible() const { return m_visible; }
    void setPasswordVisible(bool visible);
    QLineEdit *editor() const { return m_edit; }

private:
    void pull();

    QPointer<TextEditingController> m_controller;
    std::function<void(const QString &)> m_onChanged;
    QLineEdit *m_edit;
    SvgIcon *m_toggle;
    bool m_visible = false;
};

/// The verification-code field: digits, then the get-code link that follows the route's
/// count-down ("Get code" at 0, else "59s"). The link calls `onGetCode` only at 0, so a running
/// count-down and a request on its way (`setBusy`) keep it shut. A new field shows the link open
/// again: it puts the route's count-down to 0.
class TESSIVANE_EXPORT AccountCodeWidget : public QWidget
{
    Q_OBJECT

public:
    AccountCodeWidget(double fontSize,
                      QSize size,
                      std::function<void(const QString &)> onChanged,
                      std::function<void()> onGetCode,
                      QWidget *parent = nullptr);

    QLineEdit *editor() const { return m_edit; }
    QString text() const;
    /// The link text shown now.
    QString linkText() const;
    /// A code request of this screen is on its way: the link takes no tap meanwhile.
    void setBusy(bool busy) { m_busy = busy; }
    /// Presses the link, as a tap would.
    void pressGetCode();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSeconds(int seconds);

    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onGetCode;
    QLineEdit *m_edit;
    QLabel *m_link;
    int m_seconds = 0;
    bool m_busy = false;
    bool m_listening = false;
};

/// The logo column at the left of the password reset page.
class TESSIVANE_EXPORT AccountLogoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AccountLogoWidget(QWidget *parent = nullptr);
};

/// A plain one-line account field (phone number, e-mail address, user name) of the account
/// dialogs, on the caller's controller.
TESSIVANE_EXPORT QWidget *accountTextField(const QString &hint,
                                           QSize size,
                                           double fontSize,
                                           TextEditingController *controller,
                                           std::function<void(const QString &)> onChanged,
                                           QWidget *parent,
                                           bool emailKeyboard = false);

} // namespace tessivane
