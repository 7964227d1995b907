#pragma once

#include "zuno_editor/element/text/text_element_controller.h"
#include "zuno_editor/element/date/date_element_config.h"

namespace zuno::editor {

/// The controller of one date element: holds its current model and applies its edits.
class DateElementController : public TextElementController
{
public:
    explicit DateElementController(ElementConfigPtr value)
        : TextElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const DateElementConfig> dateConfig() const { return valueAs<DateElementConfig>(); }
};

} // namespace zuno::editor
