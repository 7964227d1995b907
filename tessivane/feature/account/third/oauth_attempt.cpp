/*
 * Provides the random values a browser sign-in needs (the state and the PKCE verifier and
 * challenge), two URL helpers for logging and for building queries, and the check an OAuthAttempt
 * applies to a returning callback. All random bytes come from the system generator and are encoded
 * as Base64url without padding. An attempt holds its expected callback address and state. takeCode
 * first matches the address with isCallback, then requires exactly one state equal to the
 * attempt's own and exactly one non-empty code. It then marks the attempt spent, so only the first
 * good callback yields a code.
 */
#include "feature/account/third/oauth_attempt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace tessivane {

namespace {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    // Each 32-bit word fills up to four bytes, lowest byte first, and the inner bound stops at
    // count. For example, count 22 takes six words and uses two bytes of the last one.
    for (int i = 0; i < count; i += 4) {
        const quint32 word = generator->generate();
        for (int j = 0; j < 4 && i + j < count; ++j) {
            bytes[i + j] = static_cast<char>((word >> (8 * j)) & 0xff);
        }
    }
    return bytes;
}

QString base64Url(const QByteArray &bytes)
{
    // Base64url uses '-' and '_' instead of '+' and '/', so the text can go into a query
    // unescaped.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

/// The one value of `key`, or none when it is missing or given more than once.
std::optional<QString> singleValue(const QUrlQuery &query, const QString &key)
{
    // Values are fully decoded, so a percent-encoded state still compares equal to the plain one.
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
    // A repeated key is refused instead of picking one of its values, so a callback cannot carry a
    // second state or code.
    if (values.size() != 1) {
        return std::nullopt;
    }
    return values.first();
}

} // namespace

QString OAuthSupport::newState()
{
    return base64Url(randomBytes(16));
}

OAuthSupport::Pkce OAuthSupport::Pkce::generate()
{
    Pkce pkce;
    pkce.verifier = base64Url(randomBytes(32));
    // The challenge is derived from the verifier, so the pair always matches.
    pkce.challenge = challengeOf(pkce.verifier);
    return pkce;
}

QString OAuthSupport::Pkce::challengeOf(const QString &verifier)
{
    // For a verifier from generate, Latin-1 and ASCII give the same bytes, since it holds only
    // Base64url characters.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QString OAuthSupport::redactedAddress(const QUrl &address)
{
    // User info is removed along with the query and the fragment, since it can hold a password.
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString OAuthSupport::encodedQuery(const QList<std::pair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[name, value] : items) {
        // toPercentEncoding leaves only unreserved characters as they are, so '&', '=' or '#'
        // inside a value cannot split it. For example, "a&b" becomes "a%26b".
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '='
                                         + QUrl::toPercentEncoding(value)));
    }
    return parts.join(QLatin1Char('&'));
}

OAuthAttempt::OAuthAttempt(ThirdPartyLoginType type, QUrl callbackAddress, QString state)
    : m_type(type)
    , m_callback(std::move(callbackAddress))
    , m_state(std::move(state))
{}

bool OAuthAttempt::isCallback(const QUrl &address) const
{
    const int defaultPort = address.scheme() == QLatin1String("https") ? 443 : 80;
    return address.isValid() && m_callback.isValid() && address.scheme() == m_callback.scheme()
           && address.userInfo().isEmpty()
           && address.host().compare(m_callback.host(), Qt::CaseInsensitive) == 0
           && address.port(defaultPort) == m_callback.port(defaultPort)
           && address.path(QUrl::FullyEncoded) == m_callback.path(QUrl::FullyEncoded);
}

std::optional<QString> OAuthAttempt::takeCode(const QUrl &address)
{
    // An attempt with an empty state takes nothing; otherwise a callback with an empty `state=`
    // would match it.
    if (m_spent || m_state.isEmpty() || !isCallback(address)) {
        return std::nullopt;
    }
    const QUrlQuery query(address);
    const std::optional<QString> state = singleValue(query, QStringLiteral("state"));
    const std::optional<QString> code = singleValue(query, QStringLiteral("code"));
    if (!state || *state != m_state || !code || code->isEmpty()) {
        return std::nullopt;
    }
    // The attempt is spent only after every check passes, so a refused callback leaves it open for
    // the real one.
    m_spent = true;
    return code;
}

QDebug operator<<(QDebug debug, const OAuthAttempt &attempt)
{
    QDebugStateSaver saver(debug);
    // Only the redacted address is printed; the state is never shown.
    debug.nospace() << "OAuthAttempt(" << "third type " << thirdTypeValue(attempt.type()) << ", "
                    << qUtf8Printable(OAuthSupport::redactedAddress(attempt.callbackAddress()))
                    << (attempt.isSpent() ? ", spent)" : ")");
    return debug;
}

} // namespace tessivane
