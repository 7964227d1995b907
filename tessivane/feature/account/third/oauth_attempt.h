#pragma once

#include "model/enums/account_enums.h"
#include "tessivane_export.h"

#include <QString>
#include <QUrl>

#include <optional>

class QDebug;

namespace tessivane {

/// The pieces every browser sign-in needs: an unguessable `state` per attempt and the proof key
/// (PKCE) of the code exchange.
namespace OAuthSupport {

/// 128 random bits from the system's secure generator, Base64url without padding (22
/// characters).
TESSIVANE_EXPORT QString newState();

/// A PKCE pair: the verifier stays here until the code is exchanged; the challenge
/// (S256) goes with the authorisation request.
struct TESSIVANE_EXPORT Pkce
{
    QString verifier;
    QString challenge;

    /// 32 random bytes as the verifier (43 characters), and its challenge.
    static Pkce generate();
    /// Base64url without padding of SHA-256 of the verifier's ASCII bytes.
    static QString challengeOf(const QString &verifier);
};

/// An address for the log: scheme, host, port and path, never the query (codes, states,
/// secrets) or the fragment.
TESSIVANE_EXPORT QString redactedAddress(const QUrl &address);

/// `name=value` pairs joined by "&", every name and value fully percent-encoded (so an address
/// given as a value arrives as one value).
TESSIVANE_EXPORT QString encodedQuery(const QList<std::pair<QString, QString>> &items);

} // namespace OAuthSupport

/// One sign-in attempt through a browser page (WeChat, QQ): where the browser has to come back
/// and with which `state`. The callback is taken only when its scheme, host, port and path are
/// exactly the callback address's and it carries exactly this attempt's state; the first one
/// taken spends the attempt, so a second callback is refused.
class TESSIVANE_EXPORT OAuthAttempt
{
public:
    OAuthAttempt(ThirdPartyLoginType type, QUrl callbackAddress, QString state);

    ThirdPartyLoginType type() const { return m_type; }
    const QUrl &callbackAddress() const { return m_callback; }
    const QString &state() const { return m_state; }
    bool isSpent() const { return m_spent; }

    /// Whether `address` is this attempt's callback (ignoring whether it carries a code).
    bool isCallback(const QUrl &address) const;
    /// The authorisation code of `address` when it is this attempt's callback with a code, the
    /// right state and the attempt not yet spent; the attempt is spent then. None otherwise.
    std::optional<QString> takeCode(const QUrl &address);

private:
    ThirdPartyLoginType m_type;
    QUrl m_callback;
    QString m_state;
    bool m_spent = false;
};

/// The attempt's kind and callback address without state or query.
TESSIVANE_EXPORT QDebug operator<<(QDebug debug, const OAuthAttempt &attempt);

} // namespace tessivane
