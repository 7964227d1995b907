#include "xlsx_cell_text_p.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace tessivane::sql::xlsx {

namespace {

constexpr int kMaxColumns = 16'384;
constexpr int kMaxRows = 1'048'576;
constexpr qint64 kSecondsPerDay = 86'400;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Already the shortest form: an optional minus, an integer part without leading zeros and an
// optional fraction without trailing zeros, at most 15 digits (exact in a double).
bool isCanonicalNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        ++i;
    }
    const std::size_t intStart = i;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
    }
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == '0')) {
        return false;
    }
    std::size_t digits = intDigits;
    if (i < s.size()) {
        if (s[i] != '.') {
            return false;
        }
        ++i;
        const std::size_t fracStart = i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
        }
        if (i != s.size() || i == fracStart || s[i - 1] == '0') {
            return false;
        }
        digits += i - fracStart;
    }
    if (s == "-0") {
        return false;
    }
    return digits <= 15;
}

std::optional<double> parseDouble(std::string_view raw)
{
    // from_chars takes no leading "+" and no blanks; the file format writes neither.
    double value = 0;
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    if (res.ec != std::errc() || res.ptr != raw.data() + raw.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString shortestText(double value)
{
    if (value == 0) {
        return QStringLiteral("0");
    }
    char buffer[400];
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && value == std::trunc(value)) {
        return QString::number(static_cast<qint64>(value));
    }
    // Plain digits where a spreadsheet would show them so; an exponent for the extremes.
    const auto format = (magnitude >= 1e-6 && magnitude < 1e21) ? std::chars_format::fixed
                                                                 : std::chars_format::general;
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QString::fromLatin1(buffer, static_cast<int>(res.ptr - buffer));
}

/// Writes `value` as `width` digits, zero-padded, and returns the end.
char *putDigits(char *out, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// Written digit by digit: a sheet holds dates by the hundred thousand, and a format string
// parsed for each of them is most of the time a date takes.
QString dateText(qint64 days, qint64 seconds, const QDate &epoch, bool withTime)
{
    int year = 0;
    int month = 0;
    int day = 0;
    epoch.addDays(days).getDate(&year, &month, &day);
    // The callers keep dates within the years 1899 to 10000 (the last second of 9999 rounds
    // up to it) and times within a day.
    char buffer[24];
    char *out = putDigits(buffer, year, year >= 10'000 ? 5 : 4);
    *out++ = '-';
    out = putDigits(out, month, 2);
    *out++ = '-';
    out = putDigits(out, day, 2);
    if (withTime) {
        *out++ = ' ';
        out = putDigits(out, seconds / 3600, 2);
        *out++ = ':';
        out = putDigits(out, seconds / 60 % 60, 2);
        *out++ = ':';
        out = putDigits(out, seconds % 60, 2);
    }
    return QString::fromLatin1(buffer, out - buffer);
}

int hexValue(char c)
{
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

DateKind builtinFormatKind(int id)
{
    // The built-in date and time formats, with those that East Asian versions of the
    // spreadsheet program number 27 to 36 and 50 to 58.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54)
        || id == 57 || id == 58) {
        return DateKind::Date;
    }
    if (id == 22) {
        return DateKind::DateTime;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47 || id == 55
        || id == 56) {
        return DateKind::Time;
    }
    return DateKind::None;
}

DateKind formatCodeKind(const QString &code)
{
    bool date = false;
    bool time = false;
    bool month = false;
    // Only the first section (positive numbers) decides; quoted text, escaped characters, fill
    // and padding characters and bracketed colours or locales are not format letters. An
    // elapsed-time bracket ([h], [mm], [ss]) shows a duration: a number, not a date.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';') {
            break;
        }
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0) {
                break;
            }
            i = close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) {
                break;
            }
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (!inside.isEmpty()
                && std::all_of(inside.begin(), inside.end(), [](QChar ch) {
                       return ch == u'h' || ch == u'm' || ch == u's';
                   })) {
                return DateKind::None;
            }
            i = close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y':
        case u'd':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        case u'm':
            month = true;
            break;
        default:
            break;
        }
    }
    if (date && time) {
        return DateKind::DateTime;
    }
    if (date || (month && !time)) {
        return DateKind::Date;
    }
    if (time) {
        return DateKind::Time;
    }
    return DateKind::None;
}

QString numberText(std::string_view raw)
{
    if (isCanonicalNumber(raw)) {
        return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    const auto value = parseDouble(raw);
    if (!value) {
        return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    return shortestText(*value);
}

QString serialDateText(std::string_view raw, DateKind kind, bool date1904)
{
    const auto value = parseDouble(raw);
    // 2958466 is 10000-01-01 in the 1900 system; the 1904 system counts 1462 days fewer.
    if (!value || *value < 0 || *value >= (date1904 ? 2'957'004.0 : 2'958'466.0)) {
        return numberText(raw);
    }
    qint64 days = static_cast<qint64>(std::floor(*value));
    qint64 seconds = std::llround((*value - static_cast<double>(days)) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        ++days;
        seconds -= kSecondsPerDay;
    }
    const bool withTime = kind == DateKind::DateTime || kind == DateKind::Time || seconds != 0;
    if (kind == DateKind::Time && days == 0) {
        return dateText(0, seconds, QDate(2000, 1, 1), true).mid(11);
    }
    if (date1904) {
        return dateText(days, seconds, QDate(1904, 1, 1), withTime);
    }
    // The 1900 system counts a 29 February 1900 that never was: day 60.
    if (days == 60) {
        QString text = QStringLiteral("1900-02-29");
        if (withTime) {
            text += dateText(0, seconds, QDate(2000, 1, 1), true).mid(10);
        }
        return text;
    }
    return dateText(days, seconds, QDate(1899, 12, days < 60 ? 31 : 30), withTime);
}

QString isoDateText(std::string_view raw)
{
    QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    text.replace(u'T', u' ');
    if (text.size() > 19) {
        text.truncate(19);
    }
    if (text.endsWith(QLatin1String(" 00:00:00"))) {
        text.chop(9);
    }
    return text;
}

QString stringText(std::string_view raw)
{
    QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    if (raw.find("_x") == std::string_view::npos) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x'
            && text.at(i + 6) == u'_') {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                const char ch = text.at(i + k).toLatin1();
                const int v = hexValue(ch);
                if (v < 0) {
                    ok = false;
                    break;
                }
                code = code * 16 + v;
            }
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

bool parseCellReference(std::string_view ref, int &column, int &row)
{
    std::size_t i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > kMaxColumns) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == ref.size()) {
        return false;
    }
    if (!parseRowNumber(ref.substr(i), row)) {
        return false;
    }
    column = col - 1;
    return true;
}

bool parseRowNumber(std::string_view text, int &row)
{
    if (text.empty()) {
        return false;
    }
    int r = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
        // Checked before every step, so the number never grows past the sheet.
        r = r * 10 + (c - '0');
        if (r > kMaxRows) {
            return false;
        }
    }
    if (r < 1) {
        return false;
    }
    row = r;
    return true;
}

} // namespace tessivane::sql::xlsx
