#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/line/line_element_config.h"

namespace zuno::editor {

/// The controller of one line element: a horizontal or vertical line is as thick as its width.
class LineElementController : public BaseElementController
{
public:
    explicit LineElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    LineElementConfigPtr config() const { return valueAs<LineElementConfig>(); }

    /// The width clamped to 1 … 20; the box's thickness follows for straight lines.
    void updateLineWidth(double width);
};

} // namespace zuno::editor
