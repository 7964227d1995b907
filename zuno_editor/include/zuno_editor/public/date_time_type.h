#pragma once

#include <QDateTime>

namespace zuno::editor {

/// Where a date element takes its time from: the current time (code 0), refreshed every second,
/// or a fixed local date and time (code 1). Operations tell the two apart by kind; the code is
/// what the template file keeps.
struct DateTimeType
{
    enum class Kind { System, Appointed };

    Kind kind = Kind::System;
    /// The fixed time; invalid for the current-time kind.
    QDateTime dateTime;

    static DateTimeType system() { return {}; }
    static DateTimeType appointed(const QDateTime &dateTime) { return {Kind::Appointed, dateTime}; }

    bool isSystem() const { return kind == Kind::System; }
    bool isAppointed() const { return kind == Kind::Appointed; }
    int code() const { return isSystem() ? 0 : 1; }

    friend bool operator==(const DateTimeType &, const DateTimeType &) = default;
};

} // namespace zuno::editor
