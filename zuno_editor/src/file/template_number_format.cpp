#include "zuno_editor/file/template_number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zuno::editor::DoubleExt {

QString toFixed(double value)
{
    if (value == 0) {
        return QStringLiteral("0");
    }
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Rounded once, from the value itself: a value read back from a file is written as the same
    // text again, so saving never moves a design.
    // printf rounds the exact binary value correctly, but an exact tie goes to the even digit.
    // A double lies exactly halfway between two hundredths only when it is an odd multiple of
    // 1/8 (200·v odd means v = odd/8, since 25 must divide out); multiplying by 8 is exact. In
    // that case the next double away from zero lies just past the tie and rounds up in
    // magnitude, which is the rule of the file.
    const double eighths = value * 8;
    if (std::isfinite(eighths) && std::trunc(eighths) == eighths && std::fmod(eighths, 2.0) != 0) {
        value = std::nextafter(value, std::copysign(HUGE_VAL, value));
    }
    // A value that rounds to zero reads back as zero, which is written "0": written so at once,
    // the next save writes the same text.
    if (std::fabs(value) < 0.005) {
        return QStringLiteral("0");
    }
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QString::fromLatin1(buffer, n);
}

QString toShortest(double value)
{
    if (value == 0) {
        return QStringLiteral("0.0");
    }
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // Shortest round-trip digits and exponent, then laid out as plain or exponent text.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<std::size_t>(res.ptr - buffer));
    const std::size_t ePos = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    const int exponent = std::stoi(std::string(sci.substr(ePos + 1)));
    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const int intDigits = exponent + 1; // digits before the point
        if (intDigits <= 0) {
            // Appended piece by piece: g++ 12 warns falsely on "literal" + std::string.
            out += "0.";
            out.append(static_cast<std::size_t>(-intDigits), '0');
            out += digits;
        } else if (static_cast<std::size_t>(intDigits) >= digits.size()) {
            out += digits + std::string(static_cast<std::size_t>(intDigits) - digits.size(), '0')
                   + ".0";
        } else {
            out.append(digits, 0, static_cast<std::size_t>(intDigits));
            out += '.';
            out.append(digits, static_cast<std::size_t>(intDigits));
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace zuno::editor::DoubleExt

namespace zuno::editor::StringExt {

std::optional<double> toDouble(const QString &text)
{
    if (text.isEmpty()) {
        return 0.0;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

std::optional<qint64> toInt(const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

bool toBool(const QString &text)
{
    return text == QLatin1String("yes");
}

} // namespace zuno::editor::StringExt
