#pragma once

#include "feature/account/third/external_identity.h"
#include "tessivane_export.h"

#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// The binding page, opened by the sign-in dialog when no account of the service knows the
/// external account yet: a phone number or e-mail address, a code sent to it, "Bind and log
/// in". `onResult` hears true after a binding (the bound user is then the current user) and
/// false when the page is closed.
class TESSIVANE_EXPORT AccountBindPage
{
public:
    AccountBindPage(QString tag, ExternalIdentity identity, std::function<void(bool)> onResult);

    /// Opens the page over `context`, on the binding, count-down and image-check state
    /// machines found there.
    void show(QWidget *context) const;
    void dismiss() const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    ExternalIdentity m_identity;
    std::function<void(bool)> m_onResult;
};

} // namespace tessivane
