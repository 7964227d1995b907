#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

namespace tessivane {

class SvgIcon;

/// The value of the policy checkbox, kept by the dialog that shows it.
class TESSIVANE_EXPORT PolicyAgreeController final : public QObject
{
    Q_OBJECT

public:
    explicit PolicyAgreeController(QObject *parent = nullptr)
        : QObject(parent)
    {}

    bool value() const { return m_value; }
    void setValue(bool value);

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value = false;
};

/// The addresses of the service agreement (id 1) and the privacy policy (id 4) below the
/// maker's pages; invalid while no address of the pages is set.
TESSIVANE_EXPORT QString policyPageAddress(int id);

/// The agreement row: the checkbox and "I have read and agreed to the Service Agreement and the
/// Privacy Policy", the two names being links to the pages in the browser. A tap on the box
/// flips the controller and reports the new value; a link leaves the box alone.
class TESSIVANE_EXPORT AccountPolicyWidget : public QWidget
{
    Q_OBJECT

public:
    AccountPolicyWidget(int width,
                        double fontSize,
                        PolicyAgreeController *controller,
                        std::function<void(bool)> onChanged,
                        QWidget *parent = nullptr);

    /// Taps the checkbox, as the user would.
    void toggle();

private:
    PolicyAgreeController *m_controller;
    std::function<void(bool)> m_onChanged;
    SvgIcon *m_box;
};

/// The prompt shown when sign-in is pressed before the policy is accepted: "Please read and
/// agree to ... first", with Cancel and Agree. Each button closes the prompt, then calls its
/// callback. The holder keeps one tag for its life.
class TESSIVANE_EXPORT AccountPolicyConfirmDialog
{
public:
    AccountPolicyConfirmDialog(std::function<void()> onDisagree, std::function<void()> onAgree);

    void show(QWidget *context);
    void dismiss();
    bool isShowing() const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    std::function<void()> m_onDisagree;
    std::function<void()> m_onAgree;
};

} // namespace tessivane
