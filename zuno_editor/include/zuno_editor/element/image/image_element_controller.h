#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/image/image_element_config.h"

namespace zuno::editor {

/// The controller of one image element: holds its current model and applies its edits.
class ImageElementController : public BaseElementController
{
public:
    explicit ImageElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const ImageElementConfig> config() const { return valueAs<ImageElementConfig>(); }
};

} // namespace zuno::editor
