#pragma once

#include "tessivane_export.h"

#include <QString>

#include <optional>

namespace tessivane::sql {

/// One MySQL connection: where the server is, who logs in, which database. The password is held
/// in memory only; it is never part of a connection text that the application writes.
struct TESSIVANE_EXPORT DataBaseModel
{
    QString host;
    /// Parsed as a decimal port number when connecting.
    QString port;
    QString userId;
    QString password;
    /// None while the databases of a server are listed.
    std::optional<QString> database;
    /// Connect time-out in whole seconds.
    int connectTimeout = 10;

    /// Reads a stored connection text: ";"-separated "key=value" pieces ("Data Source", "port",
    /// "User id", "Database", "Connect Timeout", and the password piece "PWD" of older labels).
    /// A piece without exactly one "=" is skipped; keys are matched exactly; blanks around keys
    /// and values are dropped, except around a password. Never fails.
    static DataBaseModel fromConnectionString(const QString &text);

    /// The connection text the connect dialog stores: host, database, user and port with the
    /// time-out 10; it never holds the password.
    QString toConnectionString() const;

    friend bool operator==(const DataBaseModel &, const DataBaseModel &) = default;
};

} // namespace tessivane::sql
