#pragma once

#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/element/text/text_element_controller.h"

namespace zuno::editor {

/// The controller of one date element: chooses the time source, the pattern and the offsets,
/// and rebuilds the shown text from them. A current-time element is kept ticking through the
/// date ticker under its key; the registration ends with the controller.
class DateElementController : public TextElementController
{
public:
    explicit DateElementController(ElementConfigPtr value)
        : TextElementController(std::move(value))
    {}
    ~DateElementController() override;

    /// The current model as its kind.
    DateElementConfigPtr dateConfig() const { return valueAs<DateElementConfig>(); }

    /// The shown text: `milliseconds` plus the offsets, as local time, formatted with the
    /// pattern in the application's language. Throws RangeError for a time out of range.
    static QString createContent(int dayOffset, int minuteOffset, const QString &pattern, qint64 milliseconds);

    void updateTimeStamp(qint64 milliseconds);
    void updateTimeFormat(const QString &pattern);
    void updateTimeType(const DateTimeType &type);
    void updateDayOffset(int days);
    void updateMinuteOffset(int minutes);

    /// Registers this element with the date ticker (replacing an earlier registration).
    void registerTicker();

private:
    qint64 baseTime() const;
    void publishDate(const DateElementPatch &patch);
};

} // namespace zuno::editor
