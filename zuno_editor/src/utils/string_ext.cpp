/*
 * Text helpers for labels. One puts zero-width spaces between grapheme clusters so a line can
 * break anywhere. Others convert between integers and letter strings in base 26, where a is 0, and
 * pad or upper-case serial text to match a start value. Serial numbers are added in arbitrary
 * precision: the start value is parsed into a BigValue in the sequence's radix, advanced by index
 * times step, written back and padded to the start value's length.
 */
#include "zuno_editor/utils/string_ext.h"

#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/public/data_source.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zuno::editor::StringExt {

QString fixAutoLines(const QString &text)
{
    if (text.isEmpty()) {
        return text;
    }
    // Grapheme boundaries keep surrogate pairs and combining marks together, so no space splits
    // one visible character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QString out;
    // At most each unit becomes its own cluster plus one space, so twice the size is enough.
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // No space goes before the first cluster or after the last, so "ab" becomes a, space, b.
        if (start > 0) {
            out += QChar(0x200B);
        }
        out += QStringView(text).mid(start, end - start);
        start = end;
    }
    return out;
}

QString convertToTwentySix(qint64 n)
{
    // Zero and every negative number give "a", the digit for 0.
    if (n <= 0) {
        return QStringLiteral("a");
    }
    QString out;
    // For 27: 27 % 26 = 1 gives "b", then 27 / 26 = 1 gives another "b", so the result is "bb".
    while (n != 0) {
        out.prepend(QChar(u'a' + static_cast<char16_t>(n % 26)));
        n /= 26;
    }
    return out;
}

qint64 convertToTen(const QString &text)
{
    // Unsigned arithmetic: more than 13 letters wrap around instead of overflowing.
    std::uint64_t sum = 0;
    std::uint64_t weight = 1;
    const QString lower = text.toLower();
    // Reads from the last character; only letters take a place and raise the weight, so "b-b" and
    // "bb" both give 1 + 1 × 26 = 27.
    for (qsizetype i = lower.size() - 1; i >= 0; --i) {
        const char16_t ch = lower.at(i).unicode();
        if (ch >= u'a' && ch <= u'z') {
            sum += static_cast<std::uint64_t>(ch - u'a') * weight;
            weight *= 26;
        }
    }
    return static_cast<qint64>(sum);
}

QString setBeforeZero(SequenceType type, const QString &serialText, const QString &startValue)
{
    const qsizetype length = startValue.size();
    bool upper = false;
    // The case follows the first letter; digits and signs before it are skipped, so "0A1" counts
    // as upper case.
    for (const QChar ch : startValue) {
        const char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z') {
            upper = true;
            break;
        }
        if (c >= u'a' && c <= u'z') {
            break;
        }
    }
    const QString text = upper ? serialText.toUpper() : serialText;
    // Text already as long as the start value is returned without cutting.
    if (text.size() >= length) {
        return text;
    }
    // The pad is the zero digit of the sequence. Start "007" with serial "8" gives "008"; Base26
    // start "Ab" with serial "c" gives "AC".
    const QChar pad = type == SequenceType::Base26 ? (upper ? QChar(u'A') : QChar(u'a')) : QChar(u'0');
    return QString(length - text.size(), pad) + text;
}

namespace {

/// A signed integer of any size: digits of one base, least significant first, no leading zeros.
struct BigValue
{
    // Every digit is below this base; operations take the radix from their first operand.
    int base = 10;
    bool negative = false;
    std::vector<std::uint8_t> digits;

    // Zero is an empty digit list, which trim enforces.
    bool isZero() const { return digits.empty(); }
    void trim()
    {
        while (!digits.empty() && digits.back() == 0) {
            digits.pop_back();
        }
        // Zero is never negative, so a result of -0 compares and prints like 0.
        if (digits.empty()) {
            negative = false;
        }
    }
};

// Case-insensitive: 0 to 9, then a to z as 10 to 35, and -1 otherwise; callers check the value
// against their base.
int digitValue(QChar ch)
{
    const char16_t c = ch.toLower().unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 10;
    }
    return -1;
}

// A magnitude of 0 yields no digits, and trim then clears the sign.
BigValue fromMagnitude(std::uint64_t magnitude, bool negative, int base)
{
    BigValue v{base, negative, {}};
    while (magnitude != 0) {
        v.digits.push_back(static_cast<std::uint8_t>(magnitude % static_cast<std::uint64_t>(base)));
        magnitude /= static_cast<std::uint64_t>(base);
    }
    v.trim();
    return v;
}

// Compares magnitudes and ignores signs; with trimmed digits, the longer list is always the
// larger.
int compareMagnitude(const BigValue &a, const BigValue &b)
{
    if (a.digits.size() != b.digits.size()) {
        return a.digits.size() < b.digits.size() ? -1 : 1;
    }
    for (std::size_t i = a.digits.size(); i-- > 0;) {
        if (a.digits[i] != b.digits[i]) {
            return a.digits[i] < b.digits[i] ? -1 : 1;
        }
    }
    return 0;
}

BigValue add(const BigValue &a, const BigValue &b)
{
    BigValue r{a.base, a.negative, {}};
    if (a.negative == b.negative) {
        int carry = 0;
        // The loop runs on while a carry is left. In base 10, 95 + 7: 5 + 7 = 12 writes 2 and
        // carries 1, 9 + 1 writes 0 and carries 1, and the last carry writes 1, giving 102.
        for (std::size_t i = 0; i < std::max(a.digits.size(), b.digits.size()) || carry; ++i) {
            int sum = carry;
            sum += i < a.digits.size() ? a.digits[i] : 0;
            sum += i < b.digits.size() ? b.digits[i] : 0;
            r.digits.push_back(static_cast<std::uint8_t>(sum % a.base));
            carry = sum / a.base;
        }
    } else {
        // With mixed signs the smaller magnitude is taken from the larger, and the result takes
        // the larger's sign; equal magnitudes give zero.
        const bool aLarger = compareMagnitude(a, b) >= 0;
        const BigValue &big = aLarger ? a : b;
        const BigValue &small = aLarger ? b : a;
        r.negative = big.negative;
        int borrow = 0;
        for (std::size_t i = 0; i < big.digits.size(); ++i) {
            // For 100 - 1: digit 0 is 0 - 1, which borrows and writes 9; digit 1 is 0 - 1 - 0,
            // which borrows and writes 9; digit 2 is 1 - 1 = 0. Trim then leaves 99.
            int diff = big.digits[i] - borrow - (i < small.digits.size() ? small.digits[i] : 0);
            borrow = diff < 0 ? 1 : 0;
            r.digits.push_back(static_cast<std::uint8_t>(diff + borrow * a.base));
        }
    }
    r.trim();
    return r;
}

int radix(SequenceType type)
{
    switch (type) {
    case SequenceType::Base16:
        return 16;
    case SequenceType::Base26:
        return 26;
    case SequenceType::Base36:
        return 36;
    case SequenceType::Base10:
        break;
    }
    // Base10, and any value the switch does not list, counts in base 10.
    return 10;
}

BigValue parseSerial(SequenceType type, const QString &text)
{
    const int base = radix(type);
    BigValue v{base, false, {}};
    // Base26 parsing never throws and never yields a negative value; text without letters is zero.
    if (type == SequenceType::Base26) {
        // Letters only, as convertToTen reads them: other characters are skipped.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const char16_t c = text.at(i).toLower().unicode();
            if (c >= u'a' && c <= u'z') {
                v.digits.push_back(static_cast<std::uint8_t>(c - u'a'));
            }
        }
        v.trim();
        return v;
    }
    // In the other bases, surrounding whitespace is dropped and one leading sign is allowed; there
    // is no prefix such as 0x.
    QStringView digits = QStringView(text).trimmed();
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        v.negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // An empty string, or a sign with no digits, throws FormatError.
    if (digits.isEmpty()) {
        throw FormatError(QStringLiteral("Invalid serial value: \"%1\"").arg(text));
    }
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int d = digitValue(digits.at(i));
        // A digit outside the radix, such as "g" in base 16, throws FormatError.
        if (d < 0 || d >= base) {
            throw FormatError(QStringLiteral("Invalid serial value: \"%1\"").arg(text));
        }
        v.digits.push_back(static_cast<std::uint8_t>(d));
    }
    v.trim();
    return v;
}

QString writeSerial(SequenceType type, const BigValue &v)
{
    if (type == SequenceType::Base26) {
        // A Base26 result of zero or below is shown as "a", since letters have no sign.
        if (v.isZero() || v.negative) {
            return QStringLiteral("a");
        }
        QString out;
        for (std::size_t i = v.digits.size(); i-- > 0;) {
            out += QChar(u'a' + v.digits[i]);
        }
        return out;
    }
    if (v.isZero()) {
        return QStringLiteral("0");
    }
    // Digits are written in lower case, and positive values carry no plus sign.
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out = v.negative ? QStringLiteral("-") : QString();
    for (std::size_t i = v.digits.size(); i-- > 0;) {
        out += QLatin1Char(alphabet[v.digits[i]]);
    }
    return out;
}

} // namespace

QString addToSerialValue(SequenceType type, const QString &startValue, qint64 delta)
{
    // Capping the length before parsing bounds the number of digits the addition has to walk.
    if (startValue.size() > maxSerialLength) {
        throw RangeError(QStringLiteral("Serial value longer than %1 characters").arg(maxSerialLength));
    }
    const BigValue start = parseSerial(type, startValue);
    // Negating in unsigned arithmetic also covers the most negative qint64, whose magnitude 2^63
    // fits in uint64.
    const std::uint64_t magnitude = delta < 0 ? 0 - static_cast<std::uint64_t>(delta)
                                              : static_cast<std::uint64_t>(delta);
    return writeSerial(type, add(start, fromMagnitude(magnitude, delta < 0, radix(type))));
}

// Start "009", step "2" and index 3 give a delta of 6, so 9 + 6 = "15", padded to "015".
QString serialTextAt(const DataSource &source, qint64 index)
{
    bool ok = false;
    const qint64 step = source.addedValue.trimmed().toLongLong(&ok);
    // The step must be a whole base-10 number; an empty or blank step fails here too.
    if (!ok) {
        throw FormatError(QStringLiteral("Invalid serial step: \"%1\"").arg(source.addedValue));
    }
    qint64 delta = 0;
    // If index times step overflows qint64, this throws RangeError instead of wrapping.
    if (__builtin_mul_overflow(index, step, &delta)) {
        throw RangeError(QStringLiteral("Serial step too large: \"%1\"").arg(source.addedValue));
    }
    const QString next = addToSerialValue(source.sequenceType, source.startValue, delta);
    return setBeforeZero(source.sequenceType, next, source.startValue);
}

} // namespace zuno::editor::StringExt
