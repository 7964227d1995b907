#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace tessivane::sql::xlsx {

/// What a cell style's number format shows of a number: the number itself, or a date, a date
/// with its time, or a time of day.
enum class DateKind : std::uint8_t { None, Date, DateTime, Time };

/// The kind of one of the number formats that have no format code in the file.
DateKind builtinFormatKind(int numFmtId);
/// The kind of a format code ("yyyy-mm-dd", "h:mm", "0.00", "[h]:mm" ...).
DateKind formatCodeKind(const QString &code);

/// A number cell's stored text in its shortest form: "12", "1.25", "-0.5", "1e+21".
QString numberText(std::string_view raw);
/// A date-formatted number: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss"; the plain number
/// when it lies outside the years 1900 (1904) to 9999.
QString serialDateText(std::string_view raw, DateKind kind, bool date1904);
/// A cell of the date type, stored as ISO 8601 text, in the same form as `serialDateText`.
QString isoDateText(std::string_view raw);
/// Text of a string part with its "_xHHHH_" escapes turned back into characters.
QString stringText(std::string_view raw);

/// Column index (0 for "A") and row number (from 1) of a cell reference such as "AB12".
/// False when the text is not a reference inside the sheet's largest extent.
bool parseCellReference(std::string_view ref, int &column, int &row);
/// A row number from 1 to the sheet's last row, written in decimal digits only.
bool parseRowNumber(std::string_view text, int &row);

} // namespace tessivane::sql::xlsx
