/*
 * Builds the signed field sets for the two web services. Each create merges fixed defaults with
 * the caller's fields, sorts them by key and appends a signature entry last. The business
 * signature hashes the app id, time stamp and secret. The account signature hashes the whole
 * sorted field text, including the key, which is then removed before sending. The short overloads
 * take the credentials and the time from the run's service settings; the long ones take them as
 * arguments.
 */
#include "util/json_read.h"
#include "model/remote/business_request_map.h"
#include "model/remote/service_settings.h"
#include "model/remote/varrow_request_map.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace tessivane {

namespace {

// Whole seconds since 1970, read once per signing.
qint64 nowSeconds()
{
    // Truncates toward zero: 12,999 ms gives 12 s.
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

QString hexDigest(const QString &text, QCryptographicHash::Algorithm algorithm)
{
    // Hashes the UTF-8 bytes and returns the digest as lowercase hexadecimal text.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

namespace BusinessRequestMap {

RequestMap create(const RequestMap &fields)
{
    const ServiceSettings &s = ServiceSettings::current();
    return create(fields, s.businessAppId, s.businessSecret, nowSeconds());
}

RequestMap create(const RequestMap &fields,
                  const QString &appId,
                  const QString &secret,
                  qint64 seconds)
{
    const QString timeStamp = QString::number(seconds);
    // Defaults come first; a caller field with the same key replaces the value in place rather
    // than adding a second entry.
    RequestMap merged{
        {QStringLiteral("appid"), appId},
        {QStringLiteral("time_stamp"), timeStamp},
        {QStringLiteral("is_overseas"), QStringLiteral("1")},
    };
    for (const auto &[key, value] : fields.entries()) {
        merged.insert(key, value);
    }
    RequestMap signedMap = merged.sortedByKey();
    // Any caller signature is dropped, so the appended one is the only signature and stands after
    // the sorted fields.
    signedMap.remove(QStringLiteral("signature"));
    // Computed from the arguments, not from any appid or time_stamp among the fields.
    signedMap.insert(QStringLiteral("signature"), signature(appId, timeStamp, secret));
    return signedMap;
}

QString signature(const QString &appId, const QString &timeStamp, const QString &secret)
{
    const QString md5 = hexDigest(appId + timeStamp + secret, QCryptographicHash::Md5);
    // SHA-1 taken over the lowercase hex text of the MD5, and returned as hex text too.
    return hexDigest(md5, QCryptographicHash::Sha1);
}

} // namespace BusinessRequestMap

namespace VarrowRequestMap {

RequestMap create(const QString &fun, const RequestMap &fields)
{
    const ServiceSettings &s = ServiceSettings::current();
    return create(fun, fields, s.accountAppId, s.accountKey, nowSeconds());
}

RequestMap create(const QString &fun,
                  const RequestMap &fields,
                  const QString &appId,
                  const QString &appKey,
                  qint64 seconds)
{
    RequestMap merged{
        {QStringLiteral("requestType"), QStringLiteral("User")},
        {QStringLiteral("fun"), fun},
        {QStringLiteral("appId"), appId},
        {QStringLiteral("appKey"), appKey},
        {QStringLiteral("timestamp"), QString::number(seconds)},
        {QStringLiteral("is_overseas"), QStringLiteral("1")},
    };
    for (const auto &[key, value] : fields.entries()) {
        merged.insert(key, value);
    }
    RequestMap signedMap = merged.sortedByKey();
    signedMap.remove(QStringLiteral("signature"));
    // The digest covers appKey, which is in the sorted text here but is removed next, so it is
    // never sent.
    const QString digest = hexDigest(signedText(signedMap), QCryptographicHash::Sha1);
    signedMap.remove(QStringLiteral("appKey"));
    signedMap.insert(QStringLiteral("signature"), digest);
    return signedMap;
}

QString signedText(const RequestMap &sorted)
{
    QString text;
    for (const auto &[key, value] : sorted.entries()) {
        // Pairs are joined as key=value with & between them, in the map's order.
        if (!text.isEmpty()) {
            text += QLatin1Char('&');
        }
        // Nothing is escaped: the service signs the raw values.
        text += key + QLatin1Char('=') + valueText(value);
    }
    return text;
}

QString valueText(const QJsonValue &value)
{
    return JsonRead::anyText(value);
}

} // namespace VarrowRequestMap

} // namespace tessivane
