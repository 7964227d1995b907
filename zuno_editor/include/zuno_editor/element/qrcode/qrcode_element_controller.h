#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"

namespace zuno::editor {

/// The controller of one two-dimensional code element: holds its current model and applies its edits.
class QRCodeElementController : public BaseElementController
{
public:
    explicit QRCodeElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const QRCodeElementConfig> config() const { return valueAs<QRCodeElementConfig>(); }
};

} // namespace zuno::editor
