/*
 * Reads typed members out of parsed JSON objects and turns a wrong kind into ParseException,
 * naming the member, the expected kind and the kind found. Absent and null members count alike as
 * missing: the text, optional and fallback readers return a default for them, while the required
 * readers fail. Whole numbers are recognised by the integer form the JSON reader keeps, and some
 * readers also accept decimal text through parseInteger.
 */
#include "util/json_read.h"

#include "exception/app_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>
#include <QVariant>

namespace tessivane::JsonRead {

namespace {

// An absent key yields Undefined and an explicit null yields Null; both are treated as missing.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // Null and Undefined both land here and are reported as missing.
    default:
        return QStringLiteral("missing");
    }
}

// The JSON reader keeps integral numbers as 64-bit integers and the rest as doubles.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // For 3 the variant is LongLong and 3 is returned; 3.5 arrives as a double and gives none.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    return std::nullopt;
}

qint64 integerFromText(const QJsonValue &value, const QString &key)
{
    // Both callers pass only string values here.
    const std::optional<qint64> parsed = parseInteger(value.toString());
    if (!parsed) {
        throw ParseException(
            QStringLiteral("The member \"%1\" holds \"%2\", which is not a whole number")
                .arg(key, value.toString()));
    }
    return *parsed;
}

} // namespace

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    // After trimming, the pattern allows only an optional sign and digits, so " 42 " passes while
    // "4.2", "0x1A" and "" fail.
    if (!decimal.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // QString's parser takes no leading "+".
    const qint64 number = (trimmed.front() == u'+' ? trimmed.mid(1) : trimmed).toLongLong(&ok, 10);
    // Text that matches the pattern can still overflow 64 bits, such as twenty nines; toLongLong
    // then reports failure and none is returned.
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

QString text(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        return fallback;
    }
    if (!value.isString()) {
        failKind(key, QStringLiteral("a text"), value);
    }
    return value.toString();
}

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    // Unlike text, a missing member is an error here and is reported as "missing".
    if (!value.isString()) {
        failKind(key, QStringLiteral("a text"), value);
    }
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        return std::nullopt;
    }
    if (!value.isString()) {
        failKind(key, QStringLiteral("a text"), value);
    }
    return value.toString();
}

QString anyText(const QJsonObject &json, const QString &key)
{
    return anyText(json.value(key));
}

QString anyText(const QJsonValue &value)
{
    // Turns any value into text: true gives "true", 2 gives "2", 2.5 gives "2.5", [1,2] gives the
    // compact "[1,2]", and null or absent gives "null".
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (const std::optional<qint64> whole = wholeNumber(value)) {
            return QString::number(*whole);
        }
        // Uses the shortest form that reads back to the same double, so 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// Always throws, so the code after a call in the readers never runs on a wrong kind.
void failKind(const QString &key, const QString &expected, const QJsonValue &value)
{
    throw ParseException(QStringLiteral("The member \"%1\" must be %2, but it is %3")
                             .arg(key, expected, kindName(value)));
}

QString textValue(const QJsonValue &value, const QString &what)
{
    if (!value.isString()) {
        failKind(what, QStringLiteral("a text"), value);
    }
    return value.toString();
}

QJsonObject object(const QJsonValue &value, const QString &what)
{
    if (!value.isObject()) {
        failKind(what, QStringLiteral("an object"), value);
    }
    return value.toObject();
}

qint64 requiredInteger(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole) {
        failKind(key, QStringLiteral("a whole number"), value);
    }
    return *whole;
}

std::optional<qint64> optionalInteger(const QJsonObject &json, const QString &key)
{
    // Only a missing member gives none; a present value that is not a whole number still fails
    // through requiredInteger.
    if (isMissing(json.value(key))) {
        return std::nullopt;
    }
    return requiredInteger(json, key);
}

qint64 integer(const QJsonObject &json, const QString &key, qint64 fallback)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        return fallback;
    }
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole) {
        failKind(key, QStringLiteral("a whole number"), value);
    }
    return *whole;
}

// Missing gives 0. Text such as "42" is parsed strictly, so "4x" throws; a number must be whole,
// so 4.5 throws.
qint64 integerOrText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        return 0;
    }
    if (value.isString()) {
        return integerFromText(value, key);
    }
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole) {
        failKind(key, QStringLiteral("a whole number"), value);
    }
    return *whole;
}

// Text is parsed strictly and throws when it is not a whole number. Any other kind that is not a
// whole number, including null, a boolean or 4.5, quietly becomes 0.
qint64 lenientInteger(const QJsonValue &value, const QString &key)
{
    if (value.isString()) {
        return integerFromText(value, key);
    }
    return wholeNumber(value).value_or(0);
}

QStringList textList(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        return {};
    }
    if (!value.isArray()) {
        failKind(key, QStringLiteral("a list of texts"), value);
    }
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString()) {
            // An element of another kind throws with that element's kind under the list's key, so
            // ["a", 1] reports a number.
            failKind(key, QStringLiteral("a list of texts"), element);
        }
        result.append(element.toString());
    }
    return result;
}

} // namespace tessivane::JsonRead
