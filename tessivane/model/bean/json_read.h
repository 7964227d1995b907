#pragma once

#include "tessivane_export.h"

#include <QJsonObject>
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

/// A text parsed as a whole number in decimal (surrounding blanks and a leading sign allowed),
/// or none.
TESSIVANE_EXPORT std::optional<qint64> parseInteger(const QString &text);

} // namespace tessivane::JsonRead
