#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/barcode/barcode_element_config.h"

namespace zuno::editor {

/// The controller of one barcode element: holds its current model and applies its edits.
class BarCodeConfigController : public BaseElementController
{
public:
    explicit BarCodeConfigController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const BarCodeElementConfig> config() const { return valueAs<BarCodeElementConfig>(); }

    /// Draws the element again after the element it shows has changed.
    void updateController()
    {
        QList<DataSource> list = config()->dataSourceList;
        list.detach();
        setValue(config()->copyWith({.dataSourceList = list}));
    }
};

} // namespace zuno::editor
