/*
 * Converts a MySQL connection between the struct and its stored ";"-separated text, which parses
 * back to the same host, database, user and port.
 */
#include "data_base_model.h"

#include <QHash>
#include <QStringList>

namespace tessivane::sql {

DataBaseModel DataBaseModel::fromConnectionString(const QString &text)
{
    QHash<QString, QString> values;
    // A key given twice keeps its last value, since insert replaces the earlier entry.
    for (const QString &piece : text.split(u';')) {
        const QStringList parts = piece.split(u'=');
        if (parts.size() != 2) {
            continue;
        }
        // Trimming the key lets the written "User id =" piece parse back as "User id".
        const QString key = parts.at(0).trimmed();
        // A password may begin or end with a blank: it is kept as written.
        values.insert(key, key == u"PWD" ? parts.at(1) : parts.at(1).trimmed());
    }
    DataBaseModel model;
    model.host = values.value(QStringLiteral("Data Source"));
    model.port = values.value(QStringLiteral("port"));
    model.userId = values.value(QStringLiteral("User id"));
    model.database = values.value(QStringLiteral("Database"));
    model.password = values.value(QStringLiteral("PWD"));
    bool ok = false;
    const int timeout = values.value(QStringLiteral("Connect Timeout")).toInt(&ok);
    // A missing or non-numeric time-out gives 10; the written "Connect Timeout = 10" trims to "10"
    // and reads as 10.
    model.connectTimeout = ok ? timeout : 10;
    return model;
}

QString DataBaseModel::toConnectionString() const
{
    // An unset database is written as an empty value.
    return QStringLiteral("Data Source=%1;Database=%2;User id =%3;port=%4;Connect Timeout = 10")
        .arg(host, database.value_or(QString()), userId, port);
}

} // namespace tessivane::sql
