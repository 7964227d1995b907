/*
 * Reads and writes printer-catalogue entries through one table that pairs each JSON member name
 * with its kind and the PrinterModelData member it fills. fromJson walks the table, reading each
 * member in turn, then derives the command sets from `print_mode`. toJson walks the same table
 * back, so a row added or changed there affects both directions at once. The lookups match a
 * printer's reported name exactly and a Bluetooth device name by prefix, both ignoring case.
 */
#include "model/bean/printer_model_data.h"

#include "util/json_read.h"

#include <variant>

namespace tessivane {

namespace {

using M = PrinterModelData;

// How a catalogue member is checked on reading and written back; each kind pairs with one
// member-pointer type in Field.
enum class Kind {
    Integer,
    Text,
    List,
    /// A text holding a decimal whole number, kept as the number.
    IntegerText,
    /// A text that may be absent or null, kept as "".
    NullableText,
};

struct Field
{
    const char *key;
    Kind kind;
    // The alternative held must match `kind`: qint64 for Integer and IntegerText, QString for Text
    // and NullableText, QJsonArray for List; otherwise std::get throws std::bad_variant_access.
    std::variant<qint64 M::*, QString M::*, QJsonArray M::*> member;
};

// The catalogue's members in the catalogue's order.
const Field fields[] = {
    {"model_id", Kind::Integer, &M::modelId},
    {"model_name", Kind::Text, &M::modelName},
    {"print_head_width", Kind::IntegerText, &M::printHeadWidth},
    {"app_code", Kind::Text, &M::appCode},
    {"printer_type", Kind::Text, &M::printerType},
    {"sn_rules", Kind::Text, &M::snRules},
    {"printer_preview", Kind::Text, &M::printerPreview},
    {"print_mode", Kind::Text, &M::printMode},
    {"paper_type", Kind::Text, &M::paperType},
    {"is_check", Kind::Integer, &M::isCheck},
    {"is_compress", Kind::Integer, &M::isCompress},
    {"subcontract_size", Kind::Integer, &M::subcontractSize},
    {"is_encipher", Kind::Integer, &M::isEncipher},
    {"print_paper_width", Kind::Integer, &M::printPaperWidth},
    {"dpi", Kind::Text, &M::dpi},
    {"is_two_tone", Kind::Integer, &M::isTwoTone},
    {"loading_position", Kind::Text, &M::loadingPosition},
    {"command_version", Kind::Integer, &M::commandVersion},
    {"paper_length", Kind::Integer, &M::paperLength},
    {"mall_link", Kind::Text, &M::mallLink},
    {"label_learning", Kind::Integer, &M::labelLearning},
    {"pre_detective_learning", Kind::Integer, &M::preDetectiveLearning},
    {"print_self_page", Kind::Integer, &M::printSelfPage},
    {"restore_factory", Kind::Integer, &M::restoreFactory},
    {"feats", Kind::Text, &M::feats},
    {"tearing_mode", Kind::Integer, &M::tearingMode},
    {"is_electric_quantity", Kind::Integer, &M::isElectricQuantity},
    {"is_printer_info", Kind::Integer, &M::isPrinterInfo},
    {"sort", Kind::Integer, &M::sort},
    {"remark", Kind::Text, &M::remark},
    {"params", Kind::List, &M::params},
    {"create_time", Kind::Integer, &M::createTime},
    {"update_time", Kind::NullableText, &M::updateTime},
    {"create_uid", Kind::Integer, &M::createUid},
    {"bluetooth_name", Kind::Text, &M::bluetoothName},
    {"creation_dimension", Kind::Text, &M::creationDimension},
    {"other_params", Kind::List, &M::otherParams},
    {"refer_to_printer", Kind::Text, &M::referToPrinter},
    {"print_head_width_mm", Kind::Text, &M::printHeadWidthMm},
};

// Stores one member into `model` according to the field's kind, using the member pointer the table
// row holds.
void readField(const QJsonObject &json, const Field &field, M &model)
{
    const QString key = QString::fromLatin1(field.key);
    switch (field.kind) {
    case Kind::Integer:
        model.*std::get<qint64 M::*>(field.member) = JsonRead::requiredInteger(json, key);
        return;
    case Kind::Text:
        model.*std::get<QString M::*>(field.member) = JsonRead::requiredText(json, key);
        return;
    case Kind::NullableText:
        // Absent or null gives an empty text, since JsonRead::text's fallback is empty by default.
        model.*std::get<QString M::*>(field.member) = JsonRead::text(json, key);
        return;
    case Kind::List: {
        // A list is taken whole as JSON; its elements are not looked at.
        const QJsonValue value = json.value(key);
        if (!value.isArray()) {
            JsonRead::failKind(key, QStringLiteral("a list"), value);
        }
        model.*std::get<QJsonArray M::*>(field.member) = value.toArray();
        return;
    }
    case Kind::IntegerText: {
        // The print-head width comes as text: "384" and " 384 " both give 384, while "384dots" is
        // not a whole number and is rejected with its text quoted.
        const QString text = JsonRead::requiredText(json, key);
        const std::optional<qint64> number = JsonRead::parseInteger(text);
        if (!number) {
            throw ParseException(
                QStringLiteral("The member \"%1\" holds \"%2\", which is not a whole number")
                    .arg(key, text));
        }
        model.*std::get<qint64 M::*>(field.member) = *number;
        return;
    }
    }
}

QJsonValue writeField(const Field &field, const M &model)
{
    switch (field.kind) {
    case Kind::Integer:
        return model.*std::get<qint64 M::*>(field.member);
    case Kind::IntegerText:
        // Written back as text, so reading it again through IntegerText gives the same number: 384
        // goes out as "384".
        return QString::number(model.*std::get<qint64 M::*>(field.member));
    case Kind::Text:
    case Kind::NullableText:
        return model.*std::get<QString M::*>(field.member);
    case Kind::List:
        return model.*std::get<QJsonArray M::*>(field.member);
    }
    // Reached only for a kind outside the enum; gives a JSON null.
    return {};
}

} // namespace

PrinterModelData PrinterModelData::fromJson(const QJsonObject &json)
{
    PrinterModelData model;
    for (const Field &field : fields) {
        readField(json, field, model);
    }
    // Derived after the loop because it needs `printMode`, which the table has filled by then.
    model.cmdTypes = parseCmdTypes(model.printMode);
    return model;
}

QJsonObject PrinterModelData::toJson() const
{
    QJsonObject json;
    for (const Field &field : fields) {
        // Keys are inserted in table order, but QJsonObject keeps its keys sorted, so the output
        // is alphabetical.
        json.insert(QString::fromLatin1(field.key), writeField(field, *this));
    }
    return json;
}

QString PrinterModelData::toString() const
{
    return QStringLiteral("model_id: %1 model_name: %2").arg(modelId).arg(modelName);
}

QList<PrinterCmdType> PrinterModelData::parseCmdTypes(const QString &printMode)
{
    QList<PrinterCmdType> types;
    // "2,1" splits into "2" and "1", giving Tspl then Cpcl; an empty print mode gives one empty
    // item, which parses to nothing and is dropped.
    const QStringList items = printMode.split(QLatin1Char(','));
    for (const QString &item : items) {
        // An item that is not a number becomes -1 and falls to default, as does any code outside 1
        // to 5; a repeated code such as "1,1" is appended twice.
        switch (JsonRead::parseInteger(item).value_or(-1)) {
        case 1:
            types.append(PrinterCmdType::Cpcl);
            break;
        case 2:
            types.append(PrinterCmdType::Tspl);
            break;
        case 3:
            types.append(PrinterCmdType::Zpl);
            break;
        case 4:
            types.append(PrinterCmdType::Esc);
            break;
        case 5:
            types.append(PrinterCmdType::Poli);
            break;
        default:
            break;
        }
    }
    return types;
}

std::optional<PrinterModelData> PrinterModelData::findByModelName(
    const QList<PrinterModelData> &models, const QString &reportedName)
{
    // Both sides are upper-cased, so "abc" matches a catalogue name "ABC"; the first match in list
    // order wins.
    const QString wanted = reportedName.toUpper();
    for (const PrinterModelData &model : models) {
        if (model.modelName.toUpper() == wanted) {
            return model;
        }
    }
    return std::nullopt;
}

std::optional<PrinterModelData> PrinterModelData::findByDeviceName(
    const QList<PrinterModelData> &models, const QString &deviceName)
{
    const QString name = deviceName.toUpper();
    for (const PrinterModelData &model : models) {
        // An entry without a Bluetooth name uses its model name as the prefix; if both are empty
        // the prefix is empty, and every device name starts with it.
        const QString prefix = model.bluetoothName.isEmpty() ? model.modelName
                                                             : model.bluetoothName;
        // A prefix match: device "XY-1234" matches an entry with Bluetooth name "xy". Entries are
        // tried in list order, so an earlier shorter prefix wins over a later longer one.
        if (name.startsWith(prefix.toUpper())) {
            return model;
        }
    }
    return std::nullopt;
}

} // namespace tessivane
