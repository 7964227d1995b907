/*
 * Pushes one show-background setting to every table element in the controller's list; an element
 * whose controller is not a table controller is skipped.
 */
#include "zuno_editor/editor/label_editor_controller_table_ext.h"

#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/table/table_element_controller.h"

namespace zuno::editor::LabelEditorControllerTableExt {

void changeTableTextShowBackground(LabelEditorConfigController &controller, bool isShow)
{
    for (const ElementWidgetPtr &view : controller.getElementList()) {
        if (auto *table = dynamic_cast<TableElementController *>(&view->controller())) {
            table->updateShowBackgroundState(isShow);
        }
    }
}

} // namespace zuno::editor::LabelEditorControllerTableExt
