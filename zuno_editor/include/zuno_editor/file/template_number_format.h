#pragma once

#include <QString>

#include <optional>

/// Number texts of the template file. Lengths go out in the two-decimal form (10 is written
/// "10.00"); label sizes and angles go out as the shortest text that reads back as the same double.
namespace zuno::editor::DoubleExt {

/// Two-decimal text: v rounded once from its exact binary value to two decimals, exact ties away
/// from zero; "0" for a value that rounds to zero; "NaN" for a value that is not a number. A text
/// read back is written as the same text.
QString toFixed(double value);

/// Shortest round-trip text: plain decimal with at least one digit after the point for
/// magnitudes from 1e-6 below 1e21 ("40.0", "0.5"), exponent form outside ("1e+21", "1e-7").
QString toShortest(double value);

} // namespace zuno::editor::DoubleExt

/// Parsers of the template reader's number values.
namespace zuno::editor::StringExt {

/// Empty text gives 0; otherwise a decimal number, or nothing when the text is not one.
std::optional<double> toDouble(const QString &text);
/// Empty text gives 0; otherwise a decimal integer ("1.0" is not one), or nothing.
std::optional<qint64> toInt(const QString &text);
/// True only for "yes".
bool toBool(const QString &text);

} // namespace zuno::editor::StringExt
