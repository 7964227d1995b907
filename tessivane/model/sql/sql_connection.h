#pragma once

#include "data_base_model.h"
#include "tessivane_export.h"

#include <QSqlDatabase>
#include <QString>

namespace tessivane::sql {

/// One MySQL connection of its own, opened in the calling thread under a name no other
/// connection uses, and closed and removed with this object. Every reader call makes one in its
/// worker thread, so two calls never share a connection and none outlives its call. LOCAL
/// INFILE is switched off on the client before any statement, so a server can never make the
/// application send one of the user's files.
class TESSIVANE_EXPORT SqlConnection
{
public:
    /// Opens the connection with the model's host, port, user, password, database (when
    /// present) and connect time-out. `password` is the one to use (the model's or the saved one).
    SqlConnection(const DataBaseModel &model, const QString &password);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    bool isOpen() const { return m_open; }
    /// Why it did not open, in plain words (the server's message; never the password).
    const QString &error() const { return m_error; }
    QSqlDatabase database() const { return m_db; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
    bool m_open = false;
};

} // namespace tessivane::sql
