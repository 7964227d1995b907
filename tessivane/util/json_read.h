#pragma once

#include "exception/app_exception.h"
#include "tessivane_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Readers for the members of a web-service reply object, shared by the records and beans. Each
/// names the member in its error, a `ParseException`; a member that is absent and one that holds
/// JSON null are treated alike everywhere.
namespace tessivane::JsonRead {

/// A text member; absent or null gives `fallback`; any other kind fails.
TESSIVANE_EXPORT QString text(const QJsonObject &json,
                              const QString &key,
                              const QString &fallback = {});

/// A text member that must be there: absent, null or any other kind fails.
TESSIVANE_EXPORT QString requiredText(const QJsonObject &json, const QString &key);

/// A text member, or none when absent or null; any other kind fails.
TESSIVANE_EXPORT std::optional<QString> optionalText(const QJsonObject &json, const QString &key);

/// The text form of whatever stands there: a text as it is, a number in decimal, "true" or
/// "false", and "null" for an absent or null member. Never fails.
TESSIVANE_EXPORT QString anyText(const QJsonObject &json, const QString &key);

/// A whole-number member; absent or null gives `fallback`; a fractional number or any other kind
/// fails.
TESSIVANE_EXPORT qint64 integer(const QJsonObject &json, const QString &key, qint64 fallback = 0);

/// A whole number given as a number or as a text holding one (ids come both ways); absent or null
/// gives 0; a text that is not a whole number, a fractional number or any other kind fails.
TESSIVANE_EXPORT qint64 integerOrText(const QJsonObject &json, const QString &key);

/// A whole number given as a number or as a text holding one; a text that is not a whole number
/// fails; anything else (absent, null, a fractional number, a boolean, a list) gives 0.
TESSIVANE_EXPORT qint64 lenientInteger(const QJsonValue &value, const QString &key);

/// A list of texts; absent or null gives an empty list; any other kind, or an element that is not
/// a text, fails.
TESSIVANE_EXPORT QStringList textList(const QJsonObject &json, const QString &key);

/// A whole-number member that must be there: absent, null, a fractional number or any other kind
/// fails.
TESSIVANE_EXPORT qint64 requiredInteger(const QJsonObject &json, const QString &key);

/// A whole-number member, or none when absent or null; any other kind fails.
TESSIVANE_EXPORT std::optional<qint64> optionalInteger(const QJsonObject &json, const QString &key);

/// The text form of a value, as `anyText` of a member.
TESSIVANE_EXPORT QString anyText(const QJsonValue &value);

/// A value that must be a text; `what` names it in the error.
TESSIVANE_EXPORT QString textValue(const QJsonValue &value, const QString &what);

/// A value that must be an object; `what` names it in the error.
TESSIVANE_EXPORT QJsonObject object(const QJsonValue &value, const QString &what);

/// Fails with the error of a member `key` that should have been `expected`.
[[noreturn]] TESSIVANE_EXPORT void failKind(const QString &key,
                                            const QString &expected,
                                            const QJsonValue &value);

/// Every element of a list value, each an object read by `read`, in order; a value that is not a
/// list, or an element that is not an object, fails.
template<typename Read>
auto list(const QJsonValue &value, const QString &what, Read read)
{
    using T = decltype(read(QJsonObject()));
    if (!value.isArray()) {
        failKind(what, QStringLiteral("a list"), value);
    }
    const QJsonArray array = value.toArray();
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        result.append(read(object(array.at(i), QStringLiteral("%1[%2]").arg(what).arg(i))));
    }
    return result;
}

/// A list member that must be there.
template<typename Read>
auto requiredList(const QJsonObject &json, const QString &key, Read read)
{
    return list(json.value(key), key, read);
}

/// A list member; absent or null gives an empty list; another kind fails.
template<typename Read>
auto optionalList(const QJsonObject &json, const QString &key, Read read)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return decltype(list(value, key, read))();
    }
    return list(value, key, read);
}

/// A text parsed as a whole number in decimal (surrounding blanks and a leading sign allowed),
/// or none.
TESSIVANE_EXPORT std::optional<qint64> parseInteger(const QString &text);

} // namespace tessivane::JsonRead
