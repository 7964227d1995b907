#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/table/table_element_config.h"

namespace zuno::editor {

/// The controller of one table element: holds its current model and applies its edits.
class TableElementController : public BaseElementController
{
public:
    explicit TableElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const TableElementConfig> config() const { return valueAs<TableElementConfig>(); }
};

} // namespace zuno::editor
