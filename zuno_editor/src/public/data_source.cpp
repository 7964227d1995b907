/*
 * Converts a DataSource to and from JSON, and builds sources for a chosen type. toJson and
 * toJsonString write the same fifteen members, the enums as indexes and the rest as texts.
 * fromJson reads them back through readIndex and readText: a missing or null member becomes index
 * 0 or an empty text, and any other value that does not fit throws. initializeDataSource and
 * getUpdatedDataSource set only the members that belong to the given type, and throw ArgumentError
 * through unsupportedType for any type they do not handle.
 */
#include "zuno_editor/public/data_source.h"

#include "element/base/element_patch_p.h"
#include "zuno_editor/exception/editor_exception.h"

#include <QJsonValue>

#include <cmath>

namespace zuno::editor {

namespace {

// JSON string literal with the standard escapes; characters outside ASCII are kept as they are.
QString jsonString(const QString &text)
{
    QString out;
    // Two extra characters for the quotes; escapes can still make the string grow past this.
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (ch.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                // Everything at or above 0x20, non-ASCII included, is copied unchanged.
                out += ch;
            }
        }
    }
    out += u'"';
    return out;
}

// Reads an enum member stored as its index. Missing or null gives the enum with value 0; a
// non-number or fractional number is a TypeError; an integer outside the enum is a RangeError.
template<typename E>
E readIndex(const QJsonObject &json, const QString &name)
{
    const QJsonValue value = json.value(name);
    if (value.isUndefined() || value.isNull()) {
        return static_cast<E>(0);
    }
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number) {
        throw TypeError(QStringLiteral("DataSource member \"%1\" is not an integer").arg(name));
    }
    // Compare as a double first: a huge index must not be cast.
    const std::optional<E> result = (number >= 0 && number < enumCount<E>())
                                        ? enumAt<E>(static_cast<long long>(number))
                                        : std::nullopt;
    // Empty when the number is out of range or enumAt finds no enumerator. For an enum of 5 values
    // and input 7, the message ends "Not in inclusive range 0..4: 7".
    if (!result) {
        throw RangeError(QStringLiteral("Invalid value for \"%1\": Not in inclusive range 0..%2: %3")
                             .arg(name)
                             .arg(enumCount<E>() - 1)
                             .arg(QString::number(number, 'g', 17)));
    }
    return *result;
}

QString readText(const QJsonObject &json, const QString &name)
{
    const QJsonValue value = json.value(name);
    // A missing member, a null one and an empty string all read as the same empty text.
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isString()) {
        throw TypeError(QStringLiteral("DataSource member \"%1\" is not a text").arg(name));
    }
    return value.toString();
}

// Names the type by toText when it is a known enumerator, else as "TextDataSourceType.N" with its
// index; it always throws.
[[noreturn]] void unsupportedType(TextDataSourceType type)
{
    const QString name = enumAt<TextDataSourceType>(enumIndex(type))
                             ? toText(type)
                             : QStringLiteral("TextDataSourceType.%1").arg(enumIndex(type));
    throw ArgumentError(QStringLiteral("Unsupported data source type: ") + name);
}

} // namespace

QJsonObject DataSource::toJson() const
{
    // The enums go out as their indexes, which is the form readIndex accepts when fromJson reads
    // them back.
    return QJsonObject{
        {QStringLiteral("type"), enumIndex(type)},
        {QStringLiteral("textValue"), textValue},
        {QStringLiteral("cellValue"), cellValue},
        {QStringLiteral("tableName"), tableName},
        {QStringLiteral("columnName"), columnName},
        {QStringLiteral("querySql"), querySql},
        {QStringLiteral("connectionStr"), connectionStr},
        {QStringLiteral("excelLocalPath"), excelLocalPath},
        {QStringLiteral("startValue"), startValue},
        {QStringLiteral("serializeValue"), serializeValue},
        {QStringLiteral("addedValue"), addedValue},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("sequenceType"), enumIndex(sequenceType)},
        {QStringLiteral("elementId"), elementId},
        {QStringLiteral("elementValue"), elementValue},
    };
}

QString DataSource::toJsonString() const
{
    // Member names are escaped the same way as values, so each member is written as "name":value.
    const auto member = [](const char *name, const QString &value) {
        return jsonString(QLatin1String(name)) + u':' + value;
    };
    // The members are written in this order, with no whitespace between them.
    const QString members[] = {
        member("type", QString::number(enumIndex(type))),
        member("textValue", jsonString(textValue)),
        member("cellValue", jsonString(cellValue)),
        member("tableName", jsonString(tableName)),
        member("columnName", jsonString(columnName)),
        member("querySql", jsonString(querySql)),
        member("connectionStr", jsonString(connectionStr)),
        member("excelLocalPath", jsonString(excelLocalPath)),
        member("startValue", jsonString(startValue)),
        member("serializeValue", jsonString(serializeValue)),
        member("addedValue", jsonString(addedValue)),
        member("quantity", jsonString(quantity)),
        member("sequenceType", QString::number(enumIndex(sequenceType))),
        member("elementId", jsonString(elementId)),
        member("elementValue", jsonString(elementValue)),
    };
    QString out = QStringLiteral("{");
    for (const QString &m : members) {
        // Anything past the opening brace means a member is already written, so a comma goes
        // before each member except the first.
        if (out.size() > 1) {
            out += u',';
        }
        out += m;
    }
    return out + u'}';
}

// Members are read in order, and the first bad one throws, so no partly filled source is ever
// returned. Keys that fromJson does not read are ignored.
DataSource DataSource::fromJson(const QJsonObject &json)
{
    DataSource s;
    s.type = readIndex<TextDataSourceType>(json, QStringLiteral("type"));
    s.textValue = readText(json, QStringLiteral("textValue"));
    s.cellValue = readText(json, QStringLiteral("cellValue"));
    s.tableName = readText(json, QStringLiteral("tableName"));
    s.columnName = readText(json, QStringLiteral("columnName"));
    s.querySql = readText(json, QStringLiteral("querySql"));
    s.connectionStr = readText(json, QStringLiteral("connectionStr"));
    s.excelLocalPath = readText(json, QStringLiteral("excelLocalPath"));
    s.startValue = readText(json, QStringLiteral("startValue"));
    s.serializeValue = readText(json, QStringLiteral("serializeValue"));
    s.addedValue = readText(json, QStringLiteral("addedValue"));
    s.quantity = readText(json, QStringLiteral("quantity"));
    s.sequenceType = readIndex<SequenceType>(json, QStringLiteral("sequenceType"));
    s.elementId = readText(json, QStringLiteral("elementId"));
    s.elementValue = readText(json, QStringLiteral("elementValue"));
    return s;
}

DataSource DataSource::copyWith(const DataSourcePatch &p) const
{
    // Starts from a copy, so detail::assign decides per member whether the patch value replaces
    // the existing one.
    DataSource c = *this;
    detail::assign(c.type, p.type);
    detail::assign(c.textValue, p.textValue);
    detail::assign(c.cellValue, p.cellValue);
    detail::assign(c.tableName, p.tableName);
    detail::assign(c.columnName, p.columnName);
    detail::assign(c.querySql, p.querySql);
    detail::assign(c.connectionStr, p.connectionStr);
    detail::assign(c.excelLocalPath, p.excelLocalPath);
    detail::assign(c.startValue, p.startValue);
    detail::assign(c.serializeValue, p.serializeValue);
    detail::assign(c.addedValue, p.addedValue);
    detail::assign(c.quantity, p.quantity);
    detail::assign(c.sequenceType, p.sequenceType);
    detail::assign(c.elementId, p.elementId);
    detail::assign(c.elementValue, p.elementValue);
    return c;
}

DataSource DataSource::initializeDataSource(TextDataSourceType type,
                                            const QString &textValue,
                                            const QString &cellValue,
                                            const QString &startValue,
                                            const QString &addedValue,
                                            const QString &quantity,
                                            const QString &elementValue)
{
    // Only an empty text falls back to the default; whitespace or non-numeric text is kept as it
    // is.
    const auto orDefault = [](const QString &value, const char *fallback) {
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    DataSource s;
    s.type = type;
    switch (type) {
    case TextDataSourceType::Normal:
        s.textValue = textValue;
        break;
    case TextDataSourceType::Sql:
        s.cellValue = cellValue;
        break;
    case TextDataSourceType::SerialNumber:
        // serializeValue starts equal to the start value after the default is applied. An empty
        // startValue, addedValue and quantity give "0", "0", "0" and "1" for startValue,
        // serializeValue, addedValue and quantity.
        s.startValue = orDefault(startValue, "0");
        s.serializeValue = s.startValue;
        s.addedValue = orDefault(addedValue, "0");
        s.quantity = orDefault(quantity, "1");
        break;
    case TextDataSourceType::ElementValue:
        s.elementValue = elementValue;
        break;
    // Any type without a case here throws instead of returning a source with only its type set.
    default:
        unsupportedType(type);
    }
    return s;
}

DataSource DataSource::getUpdatedDataSource(TextDataSourceType newType,
                                            const QString &newTextValue,
                                            const QString &newCellValue,
                                            const QString &newStartValue,
                                            const QString &newAddedValue,
                                            const QString &newQuantity,
                                            const QString &newElementValue) const
{
    // Unlike initializeDataSource, this keeps every member of this source and applies no defaults.
    // A new start value also resets serializeValue to it.
    DataSource s = *this;
    s.type = newType;
    switch (newType) {
    case TextDataSourceType::Normal:
        s.textValue = newTextValue;
        break;
    case TextDataSourceType::Sql:
        s.cellValue = newCellValue;
        break;
    case TextDataSourceType::SerialNumber:
        s.startValue = newStartValue;
        s.serializeValue = newStartValue;
        s.addedValue = newAddedValue;
        s.quantity = newQuantity;
        break;
    case TextDataSourceType::ElementValue:
        s.elementValue = newElementValue;
        break;
    default:
        unsupportedType(newType);
    }
    return s;
}

QString DataSource::toString() const
{
    // Includes only the type and five of the text members, joined without escaping.
    return QStringLiteral("DataSource{type: ") + editor::toText(type)
           + QStringLiteral(", textValue: ") + textValue + QStringLiteral(", tableName: ")
           + tableName + QStringLiteral(", columnName: ") + columnName
           + QStringLiteral(", quantity: ") + quantity + QStringLiteral(", addedValue: ")
           + addedValue + u'}';
}

} // namespace zuno::editor
