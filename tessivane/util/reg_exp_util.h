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

} // namespace tessivane::RegExpUtil
