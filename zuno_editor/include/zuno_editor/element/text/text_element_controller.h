#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/text/text_element_config.h"

namespace zuno::editor {

/// The controller of one text element: holds its current model and applies its edits.
class TextElementController : public BaseElementController
{
public:
    explicit TextElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const TextElementConfig> config() const { return valueAs<TextElementConfig>(); }
};

} // namespace zuno::editor
