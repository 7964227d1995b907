#pragma once

#include "model/enums/account_enums.h"
#include "tessivane_export.h"

#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// The image check before a code goes to a phone: the picture the service supplies, "Change
/// one" for another, the answer field, Cancel and Confirm. Confirm with an answer closes the
/// dialog and hands the answer (exactly as typed) and the check's session to `onVerify`; it
/// works on the `AccountSmsCodeBloc` of the opener's route.
class TESSIVANE_EXPORT AccountSmsCodeVerifyPage
{
public:
    using OnVerify = std::function<void(const QString &answer, const QString &sessionId)>;

    AccountSmsCodeVerifyPage(OnVerify onVerify, CodeType codeType, QString tag);

    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

    /// Opens a check under a new tag over `context`.
    static void open(QWidget *context, CodeType codeType, OnVerify onVerify);

private:
    OnVerify m_onVerify;
    CodeType m_codeType;
    QString m_tag;
};

} // namespace tessivane
