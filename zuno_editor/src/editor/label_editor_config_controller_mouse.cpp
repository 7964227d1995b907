// Mouse selection on the desktop: a left press on an element selects it, a left press on empty
// canvas starts the rubber-band box, which on release selects every element it overlaps, and a
// press with ctrl held toggles one element in a multiple selection. Selection takes no undo
// record.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/editor/editor_canvas_geometry.h"
#include "zuno_editor/editor/label_editor_controller_mouse_ext.h"
#include "zuno_editor/editor/label_editor_controller_ope_ext.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/table/table_element_controller.h"
#include "zuno_editor/element/table/table_element_controller_ext.h"

#include <log_util/log_util.h>

namespace zuno::editor {

namespace {

// Formats a point with one decimal, for logging only.
QString pointText(const QPointF &point)
{
    return QStringLiteral("Offset(%1, %2)").arg(point.x(), 0, 'f', 1).arg(point.y(), 0, 'f', 1);
}

QString eventText(const EditorPointerEvent &event)
{
    return QStringLiteral("PointerEvent(position: %1, windowPosition: %2, buttons: %3)")
        .arg(pointText(event.position), pointText(event.windowPosition))
        .arg(int(event.buttons));
}

TableElementConfigPtr tableOf(const BaseElementWidget &view)
{
    return view.controller().valueAs<TableElementConfig>();
}

// Returns a copy of every cell, in the same order, with isSelected set by pick. The input cells
// are not modified.
QList<TextElementConfigPtr> cellsSelected(const QList<TextElementConfigPtr> &cells,
                                          const std::function<bool(const TextElementConfig &)> &pick)
{
    QList<TextElementConfigPtr> result;
    result.reserve(cells.size());
    for (const TextElementConfigPtr &cell : cells) {
        result.append(cell->copyWith({.isSelected = pick(*cell)}));
    }
    return result;
}

/// The shown cell of a table under a window position, or null. The table's box is taken at the
/// document's zoom from its window origin.
TextElementConfigPtr clickedCell(const LabelEditorConfigController &controller,
                                 const BaseElementWidget &view, const QPointF &windowPosition)
{
    // Gives null when the view is not a table controller or has no window box on the canvas.
    const auto *table = dynamic_cast<const TableElementController *>(&view.controller());
    const double zoom = controller.value()->scale;
    const auto box = EditorCanvasGeometry::elementWindowBox(controller.canvas(), view, zoom);
    if (!table || !box) {
        return nullptr;
    }
    return TableElementControllerExt::getClickCellTextElementConfig(*table, zoom, box->topLeft(),
                                                                    windowPosition);
}

// Logs the new cells and publishes a table config carrying them; tableOf must not be null here.
void replaceCells(BaseElementWidget &view, const QList<TextElementConfigPtr> &cells)
{
    QStringList texts;
    for (const TextElementConfigPtr &cell : cells) {
        texts << cell->toString();
    }
    LogUtil::d(lcEditor(), QStringLiteral("updateTextList -> [") + texts.join(QStringLiteral(", "))
                             + QLatin1Char(']'));
    view.controller().setValue(tableOf(view)->copyWith({.textList = cells}));
}

} // namespace

// Cell state is updated first for a table, and other tables' cells are cleared otherwise. If the
// element is already selected, it only moves to the front. If not, the whole selection is cleared,
// the mode becomes Single, and only this element is selected.
void LabelEditorConfigController::mouseChickElementBoxPointerStart(const EditorPointerEvent &event,
                                                                   const ElementWidgetPtr &view)
{
    Q_UNUSED(event)
    LogUtil::d(lcEditor(), QStringLiteral("mouseChickElementBoxPointerStart element -> ")
                             + view->controller().value()->toString());
    // Hides the rubber band but keeps its coordinates, through copyWith on the current box.
    hideMouseBox();
    if (tableOf(*view)) {
        LabelEditorControllerTableExt::changeTableTextState(*this, event, view);
    } else {
        cleanTableTextSelected();
    }
    QList<ElementWidgetPtr> selection = selectElementList();
    const auto it = std::find_if(selection.begin(), selection.end(), [&](const ElementWidgetPtr &e) {
        return isSameElement(e.get(), view.get());
    });
    if (it != selection.end()) {
        // Pressed first: the property panels show the element pressed last. Listeners are not
        // told; the selected set did not change.
        ElementWidgetPtr pressed = *it;
        selection.erase(it);
        selection.prepend(pressed);
        m_selectElementNotifier.replaceWithoutNotifying(selection);
        return;
    }
    // Everything is deselected before the new element is marked, so exactly one element stays
    // selected.
    cancelSelectAllElement();
    updateChoiceMode(ChoiceMode::Single);
    view->controller().updateSelected(true);
    m_selectElementNotifier.setValue({view});
}

// m_pointerOffset is the difference between position and windowPosition, which lets the box drawn
// in position coordinates be moved into window coordinates at release. For example, position (120,
// 80) with windowPosition (20, 30) gives an offset of (100, 50).
void LabelEditorConfigController::mouseChickCanvasBoxPointerStart(const EditorPointerEvent &event)
{
    LogUtil::d(lcEditor(), QStringLiteral("mouseChickCanvasBoxPointerStart event -> ")
                             + eventText(event) + QStringLiteral(" event.position.dx -> ")
                             + QString::number(event.windowPosition.x()));
    m_pointerOffset = event.position - event.windowPosition;
    cancelSelectAllElement();
    // The box starts with zero size at the press point, already visible; moves only change its
    // end.
    m_mouseBoxNotifier.setValue(LabelEditorMouseBoxConfig{
        event.position.x(), event.position.y(), event.position.x(), event.position.y(), true});
    updateChoiceMode(ChoiceMode::Single);
}

void LabelEditorConfigController::updateMouseBoxPointerMove(const EditorPointerEvent &event)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateMouseBoxPointerMove event -> ") + eventText(event));
    m_mouseBoxNotifier.setValue(m_mouseBoxNotifier.value().copyWith(
        {.endX = event.position.x(), .endY = event.position.y()}));
}

// A release without any drag gives zero width or height, so nothing is selected and the selection
// stays cleared from the press. Otherwise, each element whose window box strictly overlaps is
// selected, and the mode becomes Multiple only if at least one was taken. The box is reset in both
// cases.
void LabelEditorConfigController::updateMouseBoxPointerUp(const EditorPointerEvent &event, double zoom)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateMouseBoxPointerUp event -> ") + eventText(event));
    // With the offset (100, 50), a box from (120, 80) to (220, 180) becomes (20, 30) to (120,
    // 130). normalizedRect makes the size positive whatever the direction of the drag.
    const QRectF box = m_mouseBoxNotifier.value().normalizedRect().translated(-m_pointerOffset);
    if (box.width() > 0 && box.height() > 0) {
        QList<ElementWidgetPtr> taken;
        for (const ElementWidgetPtr &view : getElementList()) {
            const auto element = EditorCanvasGeometry::elementWindowBox(canvas(), *view, zoom);
            if (element && EditorCanvasGeometry::overlapsStrictly(box, *element)) {
                view->controller().updateSelected(true);
                taken.append(view);
            }
        }
        m_selectElementNotifier.setValue(taken);
        if (!taken.isEmpty()) {
            updateChoiceMode(ChoiceMode::Multiple);
        }
    }
    m_mouseBoxNotifier.setValue(LabelEditorMouseBoxConfig{});
}

// Toggles one element and sets its own choice mode to match. The selection is then rebuilt from
// every element's isSelected, so its order follows the document order, not the order of the
// clicks.
void LabelEditorConfigController::hotKeySelectElement(const ElementWidgetPtr &view)
{
    updateChoiceMode(ChoiceMode::Multiple);
    hideMouseBox();
    BaseElementController &element = view->controller();
    if (element.value()->isSelected) {
        element.updateChoiceMode(ChoiceMode::Single);
        element.updateSelected(false);
    } else {
        element.updateChoiceMode(ChoiceMode::Multiple);
        element.updateSelected(true);
    }
    QList<ElementWidgetPtr> selection;
    for (const ElementWidgetPtr &candidate : getElementList()) {
        if (candidate->controller().value()->isSelected) {
            selection.append(candidate);
        }
    }
    m_selectElementNotifier.setValue(selection);
}

void LabelEditorConfigController::updateHotKeyIsCtrl(bool isCtrl)
{
    m_isPressCtrlNotifier.setValue(isCtrl);
}

void LabelEditorConfigController::mouseRightClick(const QPointF &windowPosition,
                                                  const ElementWidgetPtr &view) const
{
    // The right-click callback may be unset, in which case the click is ignored.
    if (m_onMouseRightClick) {
        m_onMouseRightClick(windowPosition, view);
    }
}

void LabelEditorConfigController::hideMouseBox()
{
    m_mouseBoxNotifier.setValue(m_mouseBoxNotifier.value().copyWith({.isShowBox = false}));
}

namespace LabelEditorControllerTableExt {

// Walks every table. Tables other than the pressed one get all cells deselected. On the pressed
// table, a press on an operation area stops the walk. A press on no cell selects the first cell
// only if none is selected yet. Otherwise the hit cell is toggled in multiple mode, or becomes the
// only selected cell.
void changeTableTextState(LabelEditorConfigController &controller,
                          const EditorPointerEvent &event, const ElementWidgetPtr &table)
{
    for (const ElementWidgetPtr &view : controller.getElementList()) {
        const TableElementConfigPtr model = tableOf(*view);
        if (!model) {
            continue;
        }
        if (!isSameElement(view.get(), table.get())) {
            replaceCells(*view, cellsSelected(model->textList,
                                              [](const TextElementConfig &) { return false; }));
            continue;
        }
        if (LabelEditorControllerOpeExt::isCheckElementAnyOpeRect(controller, *view,
                                                                  event.windowPosition)) {
            // return, not continue: tables later in the list keep their cell selection unchanged.
            return;
        }
        const TextElementConfigPtr hit = clickedCell(controller, *view, event.windowPosition);
        if (!hit) {
            // An existing cell selection is left alone, and an empty table has no first cell to
            // pick.
            if (model->selectTextElementConfig() || model->textList.isEmpty()) {
                continue;
            }
            const ElementKey first = model->textList.first()->key;
            replaceCells(*view, cellsSelected(model->textList, [&](const TextElementConfig &cell) {
                             // Since no cell is selected at this point, this selects just the
                             // first cell.
                             return cell.key == first || cell.isSelected;
                         }));
            continue;
        }
        if (model->isMultiple) {
            replaceCells(*view, cellsSelected(model->textList, [&](const TextElementConfig &cell) {
                             return cell.key == hit->key ? !cell.isSelected : cell.isSelected;
                         }));
        } else {
            replaceCells(*view, cellsSelected(model->textList, [&](const TextElementConfig &cell) {
                             return cell.key == hit->key;
                         }));
        }
    }
}

} // namespace LabelEditorControllerTableExt

} // namespace zuno::editor
