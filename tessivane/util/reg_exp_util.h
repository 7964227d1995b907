#pragma once

#include "tessivane_export.h"

#include <QString>

namespace tessivane::RegExpUtil {

/// True when the whole text is an e-mail address of the form the account service takes: a local
/// part of at least two ASCII letters and digits, which may be split by single "-", "|" or ".",
/// beginning and ending with a letter or digit; "@"; one or more labels of letters and digits
/// with at most one inner "-", each followed by "."; then at least two ASCII letters. One pass,
/// time linear in the length; false for an empty text.
TESSIVANE_EXPORT bool isEmail(const QString &text);

/// Whether a serial number's start value can be counted in a base: the whole text made only of
/// the base's digits (ASCII, case as listed). False for an empty text.
/// Decimal: 0-9.
TESSIVANE_EXPORT bool isBase10(const QString &text);
/// Hexadecimal: 0-9, a-f, A-F.
TESSIVANE_EXPORT bool isBase16(const QString &text);
/// Letters only: a-z, A-Z.
TESSIVANE_EXPORT bool isBase26(const QString &text);
/// Digits and letters: 0-9, a-z, A-Z.
TESSIVANE_EXPORT bool isBase36(const QString &text);

} // namespace tessivane::RegExpUtil
