#pragma once

#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/public/date_time_type.h"

namespace zuno::editor {

class DateElementConfig;
using DateElementConfigPtr = std::shared_ptr<const DateElementConfig>;

/// Fields a date copy may replace.
struct DateElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<QString> content;
    std::optional<QString> prefixContent;
    std::optional<QString> suffixContent;
    std::optional<double> fontSize;
    std::optional<QString> fontFamily;
    std::optional<bool> isBold;
    std::optional<bool> isItalic;
    std::optional<bool> isUnderline;
    std::optional<bool> isMirror;
    std::optional<bool> isAntiMirror;
    std::optional<double> wordSpace;
    std::optional<double> lineSpace;
    std::optional<TextAlignType> alignType;
    std::optional<bool> isWordWrap;
    std::optional<DateTimeType> timeType;
    std::optional<QString> timeFormat;
    std::optional<int> dayOffset;
    std::optional<int> minuteOffset;
};

/// A date/time element: a text whose `content` is its time source's time plus the offsets,
/// formatted with `timeFormat` (a CLDR pattern). It never has data sources, is never a cell and
/// is never edited in place; every copy restores those invariants.
class DateElementConfig : public TextElementConfig
{
public:
    DateElementConfig() = default;

    DateTimeType timeType;
    QString timeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");
    int dayOffset = 0;
    int minuteOffset = 0;

    DateElementConfigPtr copyWith(const DateElementPatch &patch) const;
    TextElementConfigPtr copyWithText(const TextElementPatch &patch) const override;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;

    /// Clears what a date model may not hold (sources, locations, in-place input).
    void applyDateInvariants();
};

} // namespace zuno::editor
