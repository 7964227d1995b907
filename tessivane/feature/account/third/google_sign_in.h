#pragma once

#include "feature/account/third/external_identity.h"
#include "feature/account/third/third_party_settings.h"
#include "tessivane_export.h"

#include <QObject>
#include <QUrl>

#include <functional>

class QOAuth2AuthorizationCodeFlow;

namespace tessivane {

/// Sign-in with a Google account through the user's browser: the authorisation code flow with
/// a proof key (PKCE, S256) and a fresh `state`, the browser coming back to a listener on
/// 127.0.0.1 at a free port. Once the code is exchanged, the user-info endpoint gives the
/// account's identifier (`sub`), which is reported; the tokens are dropped right after, so
/// nothing of the Google account is kept.
class TESSIVANE_EXPORT GoogleSignIn final : public QObject
{
    Q_OBJECT

public:
    using BrowserOpener = std::function<void(const QUrl &address)>;

    explicit GoogleSignIn(ThirdPartySettings settings, QObject *parent = nullptr);
    ~GoogleSignIn() override;

    bool isConfigured() const;

    /// Opens Google's sign-in page; a sign-in still running is given up first.
    void signIn();
    /// Restores a signed-in account without asking: none is ever kept, so nothing is reported.
    void signInSilently();
    /// Gives up a running sign-in; the next one starts from scratch.
    void signOut();
    bool isRunning() const { return m_flow != nullptr; }

    /// How the sign-in page is opened: the system browser unless replaced (tests).
    void setBrowserOpener(BrowserOpener opener);

Q_SIGNALS:
    /// The signed-in account.
    void accountChanged(const tessivane::ExternalIdentity &identity);
    /// The sign-in ended without an account (refused, a state that did not match, a failed
    /// exchange); nothing is shown for it.
    void signInEnded();

private:
    void fetchAccount();
    void finish();

    ThirdPartySettings m_settings;
    BrowserOpener m_opener;
    /// The running sign-in, owned by this object; null between sign-ins.
    QOAuth2AuthorizationCodeFlow *m_flow = nullptr;
};

} // namespace tessivane
