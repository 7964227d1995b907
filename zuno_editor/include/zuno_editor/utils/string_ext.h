#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QString>

namespace zuno::editor {

struct DataSource;

/// Text operations of the element model: line-break opportunities and serial-number text.
namespace StringExt {

/// Longest serial start value accepted, in characters. Start values come from template files;
/// a longer one is refused rather than computed with.
inline constexpr int maxSerialLength = 64;

/// The text with U+200B between every two user-perceived characters (grapheme clusters).
QString fixAutoLines(const QString &text);
/// A non-negative integer in letters, base 26, "a" being 0 (26 is "ba"); negative gives "a".
QString convertToTwentySix(qint64 n);
/// The integer that the letters a-z of `text` spell in base 26 (case ignored, other characters
/// skipped). Exact for up to 13 letters; longer texts wrap around.
qint64 convertToTen(const QString &text);
/// The serial text padded to the start value's length ("0", or "a"/"A" in base 26) and cased
/// like the start value's first ASCII letter.
QString setBeforeZero(SequenceType type, const QString &serialText, const QString &startValue);

/// The start value plus `delta` in the source's base, of any size, before padding and casing.
/// Throws FormatError when the start value is not a number of that base, and RangeError when it
/// is longer than maxSerialLength.
QString addToSerialValue(SequenceType type, const QString &startValue, qint64 delta);
/// The serial text of the label with index `index`: start value plus index × step, padded and
/// cased with setBeforeZero. Throws as addToSerialValue, and FormatError when the step is not a
/// decimal integer.
QString serialTextAt(const DataSource &source, qint64 index);

} // namespace StringExt
} // namespace zuno::editor
