// Each model kind makes its controller and its view here, in one place, so that the views can be
// swapped without touching the models.
#include "zuno_editor/element/barcode/barcode_config_controller.h"
#include "zuno_editor/element/barcode/barcode_element_widget.h"
#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/date/date_element_controller.h"
#include "zuno_editor/element/date/date_element_widget.h"
#include "zuno_editor/element/image/image_element_controller.h"
#include "zuno_editor/element/image/image_element_widget.h"
#include "zuno_editor/element/line/line_element_controller.h"
#include "zuno_editor/element/line/line_element_widget.h"
#include "zuno_editor/element/qrcode/qrcode_element_controller.h"
#include "zuno_editor/element/qrcode/qrcode_element_widget.h"
#include "zuno_editor/element/shape/shape_element_controller.h"
#include "zuno_editor/element/shape/shape_element_widget.h"
#include "zuno_editor/element/table/table_element_controller.h"
#include "zuno_editor/element/table/table_element_widget.h"
#include "zuno_editor/element/text/text_element_controller.h"
#include "zuno_editor/element/text/text_element_widget.h"

namespace zuno::editor {

namespace {

// Builds the view for one config kind: the controller shares the config the model already is, and
// the view takes sole ownership of the controller.
template<typename View, typename Controller>
std::shared_ptr<BaseElementWidget> makeWidget(const BaseElementConfig &model)
{
    // shared_from_this needs the config to be held by a shared pointer already; the controller
    // then works on that same config object.
    auto controller = std::make_unique<Controller>(model.shared_from_this());
    // The view starts selected or not, as the model says.
    return std::make_shared<View>(std::move(controller), model.isSelected);
}

} // namespace

// Each kind below pairs its config with its own view and controller type, so changing a pair
// touches only that function.
std::shared_ptr<BaseElementWidget> TextElementConfig::toElementWidget() const
{
    return makeWidget<TextElementWidget, TextElementController>(*this);
}

// The date view owns a DateElementController, whose destructor removes any timer callback it
// registered.
std::shared_ptr<BaseElementWidget> DateElementConfig::toElementWidget() const
{
    return makeWidget<DateElementWidget, DateElementController>(*this);
}

// The barcode view is driven by BarCodeConfigController.
std::shared_ptr<BaseElementWidget> BarCodeElementConfig::toElementWidget() const
{
    return makeWidget<BarCodeElementWidget, BarCodeConfigController>(*this);
}

std::shared_ptr<BaseElementWidget> QRCodeElementConfig::toElementWidget() const
{
    return makeWidget<QRCodeElementWidget, QRCodeElementController>(*this);
}

std::shared_ptr<BaseElementWidget> ImageElementConfig::toElementWidget() const
{
    return makeWidget<ImageElementWidget, ImageElementController>(*this);
}

std::shared_ptr<BaseElementWidget> LineElementConfig::toElementWidget() const
{
    return makeWidget<LineElementWidget, LineElementController>(*this);
}

std::shared_ptr<BaseElementWidget> ShapeElementConfig::toElementWidget() const
{
    return makeWidget<ShapeElementWidget, ShapeElementController>(*this);
}

std::shared_ptr<BaseElementWidget> TableElementConfig::toElementWidget() const
{
    return makeWidget<TableElementWidget, TableElementController>(*this);
}

} // namespace zuno::editor
