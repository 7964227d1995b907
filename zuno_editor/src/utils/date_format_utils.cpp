/*
 * Formats a QDateTime with an ICU date pattern, in the date-time's own UTC offset rather than
 * ICU's default zone. Symbols come from simplified Chinese for a Chinese QLocale and from US
 * English for every other language. An invalid date-time, or a pattern ICU refuses, gives an empty
 * string.
 */
#include "zuno_editor/utils/date_format_utils.h"

#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace zuno::editor::DateFormatUtils {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // QString and ICU both hold UTF-16, so the code units and the count of units carry over as
    // they are.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString format(const QDateTime &dateTime, const QString &pattern, const QLocale &locale)
{
    if (!dateTime.isValid()) {
        return {};
    }
    // Any other language, for example German, falls back to US month and day names.
    const icu::Locale icuLocale = locale.language() == QLocale::Chinese
                                      ? icu::Locale::getSimplifiedChinese()
                                      : icu::Locale::getUS();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toIcu(pattern), icuLocale, status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Show the wall-clock time of the QDateTime itself, whatever ICU's default zone is.
    formatter.adoptTimeZone(
        new icu::SimpleTimeZone(dateTime.offsetFromUtc() * 1000, icu::UnicodeString(u"Label")));
    icu::UnicodeString out;
    // toMSecsSinceEpoch counts UTC milliseconds, which is the unit UDate uses.
    formatter.format(static_cast<UDate>(dateTime.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

} // namespace zuno::editor::DateFormatUtils
