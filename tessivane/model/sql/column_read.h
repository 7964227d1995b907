#pragma once

#include <QString>
#include <QStringList>

namespace tessivane::sql {

/// A whole column read for printing: its values, or why it could not be read. Printing tells
/// an unreadable column (stop, say why) apart from a column that is merely empty.
struct ColumnRead
{
    enum class Failure {
        None,
        /// The workbook, the sheet or the column cannot be read.
        Unreadable,
        /// The MySQL server cannot be reached or refused the login.
        Connect,
        /// The MySQL statement failed (a table dropped, a column without read rights).
        Query,
    };

    QStringList values;
    Failure failure = Failure::None;
    /// The cause in plain words, for the log and the error dialog; never holds a password.
    QString cause;

    bool ok() const { return failure == Failure::None; }
};

} // namespace tessivane::sql
