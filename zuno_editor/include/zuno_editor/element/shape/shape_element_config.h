#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/public/line_type.h"

namespace zuno::editor {

class ShapeElementConfig;
using ShapeElementConfigPtr = std::shared_ptr<const ShapeElementConfig>;

/// Fields a shape copy may replace.
struct ShapeElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<double> lineWidth;
    std::optional<LineType> lineType;
    std::optional<double> radius;
};

/// A rectangle, rounded rectangle, rhombus, ellipse, triangle or filled rectangle; the kind and
/// the fill are fixed when built.
class ShapeElementConfig : public BaseElementConfig
{
public:
    ShapeElementConfig() = default;

    double lineWidth = 1;
    bool isFill = false;
    ShapeType shapeType = ShapeType::Rect;
    LineType lineType;
    double radius = 0;

    ShapeElementConfigPtr copyWith(const ShapeElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
};

} // namespace zuno::editor
