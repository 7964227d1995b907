#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zuno::editor::DateFormatUtils {

/// Formats a date and time with a CLDR pattern ("yyyy/MM/dd HH:mm:ss", "EEEE", "MMM d") in
/// Chinese when `locale` is Chinese and in English otherwise. The time is shown as the
/// QDateTime's own wall-clock time.
QString format(const QDateTime &dateTime, const QString &pattern, const QLocale &locale);

} // namespace zuno::editor::DateFormatUtils
