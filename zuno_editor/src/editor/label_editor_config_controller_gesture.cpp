// Selection by touch: what a press that starts a drag does to the selection, and what the end of
// a tap or a drag does. None of these takes an undo record.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/base/base_element_config.h"

#include <log_util/log_util.h>

namespace zuno::editor {

// Compares the models' keys, not the widget pointers. If either side is null the result is false.
bool isSameElement(const BaseElementWidget *a, const BaseElementWidget *b)
{
    return a && b && a->controller().value()->key == b->controller().value()->key;
}

namespace {

// Membership by key, using isSameElement, so a different widget object for the same element still
// counts as held.
bool listHolds(const QList<ElementWidgetPtr> &list, const ElementWidgetPtr &view)
{
    return std::any_of(list.begin(), list.end(), [&](const ElementWidgetPtr &entry) {
        return isSameElement(entry.get(), view.get());
    });
}

QString selectionText(const QList<ElementWidgetPtr> &list)
{
    QStringList keys;
    for (const ElementWidgetPtr &view : list) {
        keys << view->controller().value()->key.toString();
    }
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// In Single mode, a tap on empty canvas queues the whole selection for removal at tap-up, and a
// tap on an unselected element replaces the selection at once. In Multiple mode, an empty tap
// switches to Single and clears at once, an unselected element is appended, and an already
// selected element is queued for removal. In Single mode, a tap on an already selected element
// changes nothing.
void LabelEditorConfigController::gestureTapDown(const ElementWidgetPtr &view)
{
    const QList<ElementWidgetPtr> selection = selectElementList();
    if (choiceMode() == ChoiceMode::Single) {
        if (!view) {
            // Queued rather than cleared, so a drag that starts here and ends in gestureDragEnd
            // keeps the selection.
            m_pendingDeselectList.append(selection);
        } else if (!listHolds(selection, view)) {
            for (const ElementWidgetPtr &selected : selection) {
                selected->controller().updateSelected(false);
            }
            view->controller().updateSelected(true);
            m_selectElementNotifier.setValue({view});
        }
    } else if (!view) {
        // Only the controller's mode: the element models keep their own.
        m_choiceModeNotifier.setValue(ChoiceMode::Single);
        for (const ElementWidgetPtr &selected : selection) {
            selected->controller().updateSelected(false);
        }
        m_selectElementNotifier.setValue({});
    } else if (!view->controller().value()->isSelected) {
        if (!listHolds(selection, view)) {
            QList<ElementWidgetPtr> extended = selection;
            view->controller().updateSelected(true);
            extended.append(view);
            m_selectElementNotifier.setValue(extended);
        }
    } else {
        // Removal is deferred to tap-up, so that pressing a selected element to drag the group
        // does not drop it.
        m_pendingDeselectList.append(view);
    }
    LogUtil::d(lcEditor(), QStringLiteral("tapDown result selectElementList: ")
                             + selectionText(selectElementList()));
}

// Deselects every queued view, removes its first key match from a working copy of the selection,
// and publishes the result once. With nothing queued, the selection is left as it is.
void LabelEditorConfigController::gestureTapUp()
{
    if (!m_pendingDeselectList.isEmpty()) {
        QList<ElementWidgetPtr> selection = selectElementList();
        const QList<ElementWidgetPtr> pending = m_pendingDeselectList;
        for (const ElementWidgetPtr &view : pending) {
            view->controller().updateSelected(false);
            const auto it = std::find_if(selection.begin(), selection.end(),
                                         [&](const ElementWidgetPtr &entry) {
                                             return isSameElement(entry.get(), view.get());
                                         });
            if (it != selection.end()) {
                selection.erase(it);
            }
        }
        m_pendingDeselectList.clear();
        m_selectElementNotifier.setValue(selection);
    }
    LogUtil::d(lcEditor(), QStringLiteral("tapUp result selectElementList: ")
                             + selectionText(selectElementList()));
}

// Dropping the queue means a press that turned into a drag deselects nothing at its end.
void LabelEditorConfigController::gestureDragEnd()
{
    m_pendingDeselectList.clear();
}

} // namespace zuno::editor
