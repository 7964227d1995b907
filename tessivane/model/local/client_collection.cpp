/*
 * Stores ClientEntity records as rows of the ClientEntity table keyed by clientId, leaving the SQL
 * to the StoreQuery helpers. read turns one result row back into a record, and put builds the
 * value list for the same columns, so these two and the column list must stay in step. Optional
 * texts keep none and empty apart, and the update time is kept as microseconds in universal time.
 */
#include "model/local/client_collection.h"

#include "model/local/store_query.h"

namespace tessivane::ClientCollection {

namespace {

const QString table = QStringLiteral("ClientEntity");
const QString identity = QStringLiteral("clientId");
// put passes clientId first and then one value per column in exactly this order; adding, removing
// or moving a column means changing put and read to match.
const QStringList columns = {
    QStringLiteral("address TEXT"),
    QStringLiteral("city INTEGER"),
    QStringLiteral("email TEXT"),
    QStringLiteral("headPic TEXT"),
    QStringLiteral("outUserId TEXT"),
    QStringLiteral("phone TEXT"),
    QStringLiteral("province INTEGER"),
    QStringLiteral("registerTime INTEGER"),
    QStringLiteral("score INTEGER"),
    QStringLiteral("thirdType INTEGER"),
    // Microseconds since the epoch, universal time.
    QStringLiteral("updateTime INTEGER"),
    QStringLiteral("userId TEXT"),
    QStringLiteral("userType INTEGER"),
    QStringLiteral("username TEXT"),
};

// None is stored as NULL; an empty text must stay an empty text.
QVariant optionalValue(const std::optional<QString> &text)
{
    if (!text) {
        return QVariant();
    }
    // A present but null QString is turned into "", so it is stored as text and optionalText reads
    // it back as present.
    return text->isNull() ? QVariant(QStringLiteral("")) : QVariant(*text);
}

std::optional<QString> optionalText(const QSqlQuery &row, const QString &column)
{
    const QVariant value = row.value(column);
    // NULL reads as none, the counterpart of optionalValue.
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

ClientEntity read(const QSqlQuery &row)
{
    using namespace StoreQuery;
    // The numeric columns get unsetNumber as their fall-back, while clientId falls back to 0.
    constexpr qint64 unset = ClientEntity::unsetNumber;
    ClientEntity client;
    client.clientId = integer(row, identity, 0);
    client.address = optionalText(row, QStringLiteral("address"));
    client.city = integer(row, QStringLiteral("city"), unset);
    client.email = optionalText(row, QStringLiteral("email"));
    client.headPic = optionalText(row, QStringLiteral("headPic"));
    client.outUserId = optionalText(row, QStringLiteral("outUserId"));
    client.phone = optionalText(row, QStringLiteral("phone"));
    client.province = integer(row, QStringLiteral("province"), unset);
    client.registerTime = integer(row, QStringLiteral("registerTime"), unset);
    client.score = integer(row, QStringLiteral("score"), unset);
    client.thirdType = integer(row, QStringLiteral("thirdType"), unset);
    const qint64 micros = integer(row, QStringLiteral("updateTime"), 0);
    // Stored microseconds are cut to milliseconds, dropping the last three digits:
    // 1700000000123456 gives 1700000000123. The instant is read as UTC and shown in local time,
    // and a stored 0 gives the epoch rather than an invalid time.
    client.updateTime = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC).toLocalTime();
    client.userId = text(row, QStringLiteral("userId"));
    client.userType = integer(row, QStringLiteral("userType"), unset);
    client.username = text(row, QStringLiteral("username"));
    return client;
}

} // namespace

void create(QSqlDatabase &db)
{
    StoreQuery::createTable(db, table, identity, columns);
}

QList<ClientEntity> all(QSqlDatabase &db)
{
    // Returns the most recently updated client first; the query binds no values.
    return StoreQuery::select(db, table, QStringLiteral(" ORDER BY \"updateTime\" DESC"), {}, read);
}

void put(QSqlDatabase &db, const ClientEntity &c)
{
    // An invalid time is stored as 0, which read turns into the epoch; otherwise milliseconds are
    // multiplied by 1000, so 1500 ms is stored as 1500000.
    const qint64 micros = c.updateTime.isValid() ? c.updateTime.toMSecsSinceEpoch() * 1000 : 0;
    StoreQuery::put(db,
                    table,
                    identity,
                    columns,
                    {c.clientId,
                     optionalValue(c.address),
                     c.city,
                     optionalValue(c.email),
                     optionalValue(c.headPic),
                     optionalValue(c.outUserId),
                     optionalValue(c.phone),
                     c.province,
                     c.registerTime,
                     c.score,
                     c.thirdType,
                     micros,
                     c.userId,
                     c.userType,
                     c.username});
}

bool remove(QSqlDatabase &db, qint64 clientId)
{
    return StoreQuery::remove(db, table, identity, clientId);
}

} // namespace tessivane::ClientCollection
