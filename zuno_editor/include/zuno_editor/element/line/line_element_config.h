#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/public/line_type.h"

namespace zuno::editor {

class LineElementConfig;
using LineElementConfigPtr = std::shared_ptr<const LineElementConfig>;

/// Fields a line copy may replace.
struct LineElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<double> lineWidth;
    std::optional<LineType> lineType;
};

/// A straight line through its box along its direction (fixed when built).
class LineElementConfig : public BaseElementConfig
{
public:
    LineElementConfig() = default;

    double lineWidth = 1;
    LineType lineType;
    LineDirection lineDirection = LineDirection::Horizontal;

    LineElementConfigPtr copyWith(const LineElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
};

} // namespace zuno::editor
