/*
 * Keeps template records in one table of the local store, one column per field of `TemplateData`,
 * through the `StoreQuery` helpers. `read` turns a result row into a record, and `put` lays a
 * record out as values in the order of `columns`, so `columns`, `read` and `put` must stay
 * aligned. The canvas image list is stored as one compact JSON array text, and the unit is stored
 * as 0 or 1. The list and single-record queries go through the private `select` and `first`, which
 * always add an ORDER BY so results come in a fixed order.
 */
#include "model/local/template_collection.h"

#include "model/local/store_query.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessivane::TemplateCollection {

namespace {

// Table name used by every query, the create and the delete.
const QString table = QStringLiteral("TemplateData");
// Key column passed to create, put and remove; the ORDER BY texts below also spell "id" literally,
// so renaming it means changing those too.
const QString identity = QStringLiteral("id");
// Properties in alphabetical order.
const QStringList columns = {
    QStringLiteral("addTime TEXT"),
    QStringLiteral("appSort INTEGER"),
    QStringLiteral("canvasImg TEXT"),
    QStringLiteral("column INTEGER"),
    QStringLiteral("columnSpace REAL"),
    QStringLiteral("filePc TEXT"),
    QStringLiteral("fileWeb TEXT"),
    QStringLiteral("height TEXT"),
    QStringLiteral("imageAddress TEXT"),
    QStringLiteral("isShareTemplate INTEGER"),
    QStringLiteral("localImagePath TEXT"),
    QStringLiteral("localTemplateId INTEGER"),
    QStringLiteral("localTemplatePath TEXT"),
    QStringLiteral("name TEXT"),
    QStringLiteral("parentId INTEGER"),
    QStringLiteral("remark TEXT"),
    QStringLiteral("row INTEGER"),
    QStringLiteral("rowSpace REAL"),
    QStringLiteral("shopUrl TEXT"),
    QStringLiteral("size TEXT"),
    QStringLiteral("templateId INTEGER"),
    QStringLiteral("templateUnit INTEGER"),
    QStringLiteral("unitSize TEXT"),
    QStringLiteral("updateTime TEXT"),
    QStringLiteral("uploadTemplateImageKey TEXT"),
    QStringLiteral("uploadTemplateKey TEXT"),
    QStringLiteral("width TEXT"),
};

// Latest change first; records changed at the same second keep the order they were stored in.
const QString newestFirst = QStringLiteral(" ORDER BY \"updateTime\" DESC, \"id\" ASC");

// Stores the image list as one compact JSON array text: the list "a.png", "b.png" becomes
// ["a.png","b.png"], and an empty list becomes [].
QString canvasText(const QStringList &images)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(images)).toJson(QJsonDocument::Compact));
}

// Reverses `canvasText`. Text that is empty, malformed or not a JSON array gives a null document
// whose array is empty, so the record gets no images instead of an error; an element that is not a
// string becomes an empty string.
QStringList canvasList(const QString &text)
{
    QStringList images;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &image : array) {
        images.append(image.toString());
    }
    return images;
}

// Fills a record column by column. The last argument of `integer` and `real` is the fallback given
// to `StoreQuery`, so `id` falls back to `autoIncrement` and `column` and `row` fall back to 1.
TemplateData read(const QSqlQuery &row)
{
    using namespace StoreQuery;
    TemplateData data;
    data.id = integer(row, identity, TemplateData::autoIncrement);
    data.addTime = text(row, QStringLiteral("addTime"));
    data.appSort = integer(row, QStringLiteral("appSort"), 0);
    data.canvasImg = canvasList(text(row, QStringLiteral("canvasImg")));
    data.column = integer(row, QStringLiteral("column"), 1);
    data.columnSpace = real(row, QStringLiteral("columnSpace"), 0.0);
    data.filePc = text(row, QStringLiteral("filePc"));
    data.fileWeb = text(row, QStringLiteral("fileWeb"));
    data.height = text(row, QStringLiteral("height"));
    data.imageAddress = text(row, QStringLiteral("imageAddress"));
    // `put` writes 1 or 0, but any nonzero number reads as shared.
    data.isShareTemplate = integer(row, QStringLiteral("isShareTemplate"), 0) != 0;
    data.localImagePath = text(row, QStringLiteral("localImagePath"));
    data.localTemplateId = integer(row, QStringLiteral("localTemplateId"), 0);
    data.localTemplatePath = text(row, QStringLiteral("localTemplatePath"));
    data.name = text(row, QStringLiteral("name"));
    data.parentId = integer(row, QStringLiteral("parentId"), 0);
    data.remark = text(row, QStringLiteral("remark"));
    data.row = integer(row, QStringLiteral("row"), 1);
    data.rowSpace = real(row, QStringLiteral("rowSpace"), 0.0);
    data.shopUrl = text(row, QStringLiteral("shopUrl"));
    data.size = text(row, QStringLiteral("size"));
    data.templateId = integer(row, QStringLiteral("templateId"), 0);
    // Only 0 is inch; any other byte reads as millimetres.
    data.templateUnit = integer(row, QStringLiteral("templateUnit"), 1) == 0 ? TemplateUnit::Inch
                                                                             : TemplateUnit::Mm;
    // Kept apart because the conversion above turns a null unit into millimetres through its
    // fallback of 1 and cannot tell the two apart. `put` always writes 0 or 1, so a record read
    // back after `put` has a unit.
    data.hasUnit = !row.value(QStringLiteral("templateUnit")).isNull();
    data.unitSize = text(row, QStringLiteral("unitSize"));
    data.updateTime = text(row, QStringLiteral("updateTime"));
    data.uploadTemplateImageKey = text(row, QStringLiteral("uploadTemplateImageKey"));
    data.uploadTemplateKey = text(row, QStringLiteral("uploadTemplateKey"));
    data.width = text(row, QStringLiteral("width"));
    return data;
}

// Runs a query whose tail holds the WHERE and ORDER BY clauses; each `?` in the tail is bound from
// `values` in order.
QList<TemplateData> select(QSqlDatabase &db, const QString &tail, const QVariantList &values)
{
    return StoreQuery::select(db, table, tail, values, read);
}

// The earliest stored record that meets the condition.
std::optional<TemplateData> first(QSqlDatabase &db, const QString &where, const QVariant &value)
{
    // Sorting by ascending id makes the lowest-id match win when several rows meet the condition.
    return StoreQuery::selectFirst(db,
                                   table,
                                   QStringLiteral(" WHERE ") + where
                                       + QStringLiteral(" ORDER BY \"id\" ASC"),
                                   {value},
                                   read);
}

} // namespace

void create(QSqlDatabase &db)
{
    // Builds the table from `identity` and `columns`; the type after each column name is used as
    // its declared type.
    StoreQuery::createTable(db, table, identity, columns);
}

QList<TemplateData> all(QSqlDatabase &db)
{
    // No condition, so there is nothing to bind.
    return select(db, newestFirst, {});
}

// A row whose name is NULL never matches: instr then gives NULL, and NULL > 0 is not true.
QList<TemplateData> withNameContaining(QSqlDatabase &db, const QString &keyword)
{
    // instr compares exactly; LIKE would ignore the case of Latin letters.
    return select(db, QStringLiteral(" WHERE instr(\"name\", ?) > 0") + newestFirst, {keyword});
}

std::optional<TemplateData> firstNamed(QSqlDatabase &db, const QString &name)
{
    // Exact, case-sensitive text equality; a NULL name never equals the argument.
    return first(db, QStringLiteral("\"name\" = ?"), name);
}

std::optional<TemplateData> firstWithLocalTemplateId(QSqlDatabase &db, qint64 localTemplateId)
{
    // Bound as a 64-bit integer against the INTEGER column.
    return first(db, QStringLiteral("\"localTemplateId\" = ?"), localTemplateId);
}

// Values go in the order of `columns`, with the id first. A new column must be added at the same
// position here and in `columns`, and read in `read`.
qint64 put(QSqlDatabase &db, const TemplateData &r)
{
    // A null id lets the store assign a new key; any other id addresses the row to store under.
    const QVariant id = r.id == TemplateData::autoIncrement ? QVariant() : QVariant(r.id);
    return StoreQuery::put(db,
                           table,
                           identity,
                           columns,
                           {id,
                            r.addTime,
                            r.appSort,
                            canvasText(r.canvasImg),
                            r.column,
                            r.columnSpace,
                            r.filePc,
                            r.fileWeb,
                            r.height,
                            r.imageAddress,
                            r.isShareTemplate ? 1 : 0,
                            r.localImagePath,
                            r.localTemplateId,
                            r.localTemplatePath,
                            r.name,
                            r.parentId,
                            r.remark,
                            r.row,
                            r.rowSpace,
                            r.shopUrl,
                            r.size,
                            r.templateId,
                            r.templateUnit == TemplateUnit::Inch ? 0 : 1,
                            r.unitSize,
                            r.updateTime,
                            r.uploadTemplateImageKey,
                            r.uploadTemplateKey,
                            r.width});
}

// Returns `StoreQuery::remove`'s result unchanged.
bool remove(QSqlDatabase &db, qint64 id)
{
    return StoreQuery::remove(db, table, identity, id);
}

} // namespace tessivane::TemplateCollection
