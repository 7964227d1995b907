/*
 * Turns a press and its release into selection changes. gestureTapDown works out what was hit,
 * selects at once and publishes the result through selectElementNotifier. Any deselection is only
 * queued in the controller's pendingDeselectList. gestureTapUp then clears the selected flag of
 * each queued view, removes it from the selection and publishes the result. Elements are matched
 * by their model key, not by pointer.
 */
#include "zuno_editor/editor/label_editor_controller_gesture_ext.h"

#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/element/base/base_element_config.h"

#include <log_util/log_util.h>

namespace zuno::editor {

// False when either pointer is null; otherwise the two views count as the same when their current
// models share a key.
bool isSameElement(const BaseElementWidget *a, const BaseElementWidget *b)
{
    return a && b && a->controller().value()->key == b->controller().value()->key;
}

namespace {

bool listHolds(const QList<ElementWidgetPtr> &list, const ElementWidgetPtr &view)
{
    return std::any_of(list.begin(), list.end(), [&](const ElementWidgetPtr &entry) {
        return isSameElement(entry.get(), view.get());
    });
}

// Log text of the selection's keys: views keyed a and b give "[a, b]", and an empty list gives
// "[]".
QString selectionText(const QList<ElementWidgetPtr> &list)
{
    QStringList keys;
    for (const ElementWidgetPtr &view : list) {
        keys << view->controller().value()->key.toString();
    }
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

namespace LabelEditorControllerGestureExt {

void gestureTapDown(LabelEditorConfigController &controller, const ElementWidgetPtr &view)
{
    const QList<ElementWidgetPtr> selection = controller.selectElementList();
    // Single mode: a tap on empty canvas queues the whole selection for the release. A tap on an
    // element outside the selection replaces it with just that element at once. A tap inside the
    // selection changes nothing.
    if (controller.choiceMode() == ChoiceMode::Single) {
        if (!view) {
            controller.pendingDeselectList.append(selection);
        } else if (!listHolds(selection, view)) {
            for (const ElementWidgetPtr &selected : selection) {
                selected->controller().updateSelected(false);
            }
            view->controller().updateSelected(true);
            controller.selectElementNotifier.setValue({view});
        }
    } else if (!view) {
        // Only the controller's mode: the element models keep their own.
        controller.choiceModeNotifier.setValue(ChoiceMode::Single);
        for (const ElementWidgetPtr &selected : selection) {
            selected->controller().updateSelected(false);
        }
        controller.selectElementNotifier.setValue({});
    } else if (!view->controller().value()->isSelected) {
        if (!listHolds(selection, view)) {
            QList<ElementWidgetPtr> extended = selection;
            view->controller().updateSelected(true);
            extended.append(view);
            controller.selectElementNotifier.setValue(extended);
        }
    } else {
        controller.pendingDeselectList.append(view);
    }
    LogUtil::d(lcEditor(), QStringLiteral("tapDown result selectElementList: ")
                             + selectionText(controller.selectElementList()));
}

void gestureTapUp(LabelEditorConfigController &controller)
{
    // With nothing queued, the selection is neither changed nor published again.
    if (!controller.pendingDeselectList.isEmpty()) {
        QList<ElementWidgetPtr> selection = controller.selectElementList();
        const QList<ElementWidgetPtr> pending = controller.pendingDeselectList;
        for (const ElementWidgetPtr &view : pending) {
            view->controller().updateSelected(false);
            const auto it = std::find_if(selection.begin(), selection.end(),
                                         [&](const ElementWidgetPtr &entry) {
                                             return isSameElement(entry.get(), view.get());
                                         });
            if (it != selection.end()) {
                // Only the first entry with the view's key is removed; a queued view that is no
                // longer in the selection is skipped.
                selection.erase(it);
            }
        }
        controller.pendingDeselectList.clear();
        controller.selectElementNotifier.setValue(selection);
    }
    LogUtil::d(lcEditor(), QStringLiteral("tapUp result selectElementList: ")
                             + selectionText(controller.selectElementList()));
}

} // namespace LabelEditorControllerGestureExt

} // namespace zuno::editor
