#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/line/line_element_config.h"

namespace zuno::editor {

/// The controller of one line element: holds its current model and applies its edits.
class LineElementController : public BaseElementController
{
public:
    explicit LineElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const LineElementConfig> config() const { return valueAs<LineElementConfig>(); }
};

} // namespace zuno::editor
