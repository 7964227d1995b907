/*
 * Keeps a date element's text in step with its settings. Each setter builds the text with
 * createContent from the day and minute offsets, a format pattern and a base time in epoch
 * milliseconds (the appointed time, or now), then publishes a new config through publishDate. When
 * the time is not appointed, registerTicker hooks updateTimeStamp to the shared timer under the
 * element key, so each tick rewrites the text; updateTimeType and the destructor remove that hook.
 */
#include "zuno_editor/element/date/date_element_controller.h"

#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/utils/date_format_utils.h"
#include "zuno_editor/utils/timer_utils.h"

#include <log_util/log_util.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace zuno::editor {

namespace {

constexpr qint64 msPerDay = 86'400'000;
// Bound on the shifted time: at most this many days either side of the epoch.
constexpr qint64 maxDays = 100'000'000;

} // namespace

DateElementController::~DateElementController()
{
    // Drops the timer callback registered under the element key, which captured this controller.
    TimerUtils::instance().removeTimerCallback(value()->key);
}

QString DateElementController::createContent(int dayOffset,
                                             int minuteOffset,
                                             const QString &pattern,
                                             qint64 milliseconds)
{
    // E.g. milliseconds 0, dayOffset 1, minuteOffset -30: 86,400,000 - 1,800,000 = 84,600,000 ms.
    const qint64 t = milliseconds + dayOffset * msPerDay + qint64(minuteOffset) * 60'000;
    // Times beyond 100,000,000 days from the epoch throw RangeError instead of being formatted.
    if (std::llabs(t) > maxDays * msPerDay) {
        throw RangeError(QStringLiteral("Time out of range: %1").arg(t));
    }
    return DateFormatUtils::format(QDateTime::fromMSecsSinceEpoch(t), pattern, QLocale());
}

qint64 DateElementController::baseTime() const
{
    const DateElementConfig &c = *dateConfig();
    return c.timeType.isAppointed() ? c.timeType.dateTime.toMSecsSinceEpoch()
                                    : QDateTime::currentMSecsSinceEpoch();
}

void DateElementController::publishDate(const DateElementPatch &patch)
{
    DateElementPatch p = patch;
    // Every update made through here is published without asking for a record.
    p.shouldAddRecords = false;
    setValue(dateConfig()->copyWith(p));
}

void DateElementController::updateTimeStamp(qint64 milliseconds)
{
    const DateElementConfig &c = *dateConfig();
    const QString content = createContent(c.dayOffset, c.minuteOffset, c.timeFormat, milliseconds);
    // For an appointed time the stored time becomes the given milliseconds, as well as the text.
    if (c.timeType.isAppointed()) {
        publishDate({.content = content,
                     .timeType = DateTimeType::appointed(QDateTime::fromMSecsSinceEpoch(milliseconds))});
    } else {
        publishDate({.content = content});
    }
}

void DateElementController::updateTimeFormat(const QString &pattern)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateTimeFormat -> timeFormat: ") + pattern);
    const DateElementConfig &c = *dateConfig();
    const QString content = createContent(c.dayOffset, c.minuteOffset, pattern, baseTime());
    // The size is measured on a copy holding the new text, before publishing; 5 is added to the
    // measured width.
    const QSizeF size = getTextSize(*c.copyWith({.content = content}));
    publishDate({.width = size.width() + 5, .height = size.height(), .content = content, .timeFormat = pattern});
}

void DateElementController::updateTimeType(const DateTimeType &type)
{
    const DateElementConfig &c = *dateConfig();
    const qint64 base = type.isAppointed() ? type.dateTime.toMSecsSinceEpoch()
                                           : QDateTime::currentMSecsSinceEpoch();
    const QString content = createContent(c.dayOffset, c.minuteOffset, c.timeFormat, base);
    publishDate({.content = content, .timeType = type});
    // An appointed time is fixed, so the ticker is removed; otherwise the ticker keeps the text on
    // the current time.
    if (type.isAppointed()) {
        TimerUtils::instance().removeTimerCallback(value()->key);
    } else {
        registerTicker();
    }
}

void DateElementController::updateDayOffset(int days)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateDayOffset -> dayOffset: %1").arg(days));
    const DateElementConfig &c = *dateConfig();
    publishDate({.content = createContent(days, c.minuteOffset, c.timeFormat, baseTime()), .dayOffset = days});
}

void DateElementController::updateMinuteOffset(int minutes)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateMinuteOffset -> minuteOffset: %1").arg(minutes));
    const DateElementConfig &c = *dateConfig();
    publishDate({.content = createContent(c.dayOffset, minutes, c.timeFormat, baseTime()),
                 .minuteOffset = minutes});
}

void DateElementController::registerTicker()
{
    // The registration is removed when this controller goes, so the raw pointer never dangles.
    TimerUtils::instance().addTimerCallback(value()->key,
                                            [this](qint64 ms) { updateTimeStamp(ms); });
}

} // namespace zuno::editor
