#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/shape/shape_element_config.h"

namespace zuno::editor {

/// The controller of one shape element: holds its current model and applies its edits.
class ShapeElementController : public BaseElementController
{
public:
    explicit ShapeElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const ShapeElementConfig> config() const { return valueAs<ShapeElementConfig>(); }
};

} // namespace zuno::editor
