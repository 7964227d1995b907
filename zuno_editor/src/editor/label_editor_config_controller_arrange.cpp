// Arranging the selection: choice mode, rotation, copy, layer order, delete, lock, alignment and
// distribution.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/utils/position_utils.h"
#include "zuno_editor/utils/timer_utils.h"

#include <log_util/log_util.h>

#include <algorithm>

namespace zuno::editor {

namespace {

// Linear search by key; gives -1 when no model in the list carries the key.
qsizetype indexOfKey(const QList<ElementConfigPtr> &list, ElementKey key)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)->key == key) {
            return i;
        }
    }
    return -1;
}

// The document list with each selected element taken out and put on top (last) or at the
// bottom (first), in selection order.
QList<ElementConfigPtr> withSelectedMoved(QList<ElementConfigPtr> list,
                                          const QList<ElementWidgetPtr> &selected,
                                          bool toTop)
{
    // Moves are made one at a time in selection order. With list [A,B,C,D] and selection [B,D],
    // moving to the top gives [A,C,D,B] and then [A,C,B,D]. Moving to the bottom gives [B,A,C,D]
    // and then [D,B,A,C], so the last selected ends lowest.
    for (const ElementWidgetPtr &view : selected) {
        const qsizetype i = indexOfKey(list, view->controller().value()->key);
        // A selected view whose key is not in the list is skipped, and the list stays as it was
        // for it.
        if (i >= 0) {
            const ElementConfigPtr model = list.takeAt(i);
            if (toTop) {
                list.append(model);
            } else {
                list.prepend(model);
            }
        }
    }
    return list;
}

} // namespace

void LabelEditorConfigController::updateChoiceMode(ChoiceMode mode)
{
    // Narrowing to single choice keeps only the most recently selected element selected and
    // deselects the rest, so the mode never starts with two selected.
    if (mode == ChoiceMode::Single && selectElementList().size() >= 2) {
        const ElementWidgetPtr kept = selectElementList().last();
        // The loop runs over a copy, so a change to the selection made while deselecting cannot
        // disturb it.
        for (const ElementWidgetPtr &view : QList<ElementWidgetPtr>(selectElementList())) {
            if (view != kept) {
                view->controller().updateSelected(false);
            }
        }
        m_selectElementNotifier.setValue({kept});
    }
    // The new mode is published first, then pushed to every document element that has a widget in
    // the map; keys without one are passed over.
    m_choiceModeNotifier.setValue(mode);
    for (const ElementConfigPtr &model : documentElementList()) {
        if (const ElementWidgetPtr view = m_elementWidgetMap.value(model->key)) {
            view->controller().updateChoiceMode(mode);
        }
    }
}

void LabelEditorConfigController::rotateSelected()
{
    LogUtil::d(lcEditor(), QStringLiteral("rotateSelected"));
    if (selectElementList().isEmpty()) {
        return;
    }
    for (const ElementWidgetPtr &view : QList<ElementWidgetPtr>(selectElementList())) {
        // Each selected element turns a quarter turn from its own current angle. For example, 270
        // is handed on as 360, and the controller receives that value as it is.
        view->controller().updateRotate(view->controller().value()->rotate + 90);
    }
    // One record for the whole batch, taken after every element has turned.
    addRecords();
}

void LabelEditorConfigController::updateCopyElement()
{
    if (selectElementList().isEmpty()) {
        return;
    }
    QList<ElementWidgetPtr> copies;
    QList<ElementConfigPtr> models;
    for (const ElementWidgetPtr &view : QList<ElementWidgetPtr>(selectElementList())) {
        view->controller().updateSelected(false);
        const ElementConfigPtr source = view->controller().value();
        // The copy gets a fresh key so the map and the document list keep it apart from its
        // source. It sits 10 right and 10 down and starts selected, while the source was
        // deselected just above.
        const ElementConfigPtr copy = source->copyWithBase(
            {.key = ElementKey::create(), .x = source->x + 10, .y = source->y + 10, .isSelected = true});
        const ElementWidgetPtr copyView = copy->toElementWidget();
        // A copied current-time date follows the clock like its source.
        registerDateTicker(copyView);
        // Copied, not Added: this listener does not report selection changes through
        // m_onSelectChanged.
        attachElementListener(copyView, ListenerKind::Copied);
        m_elementWidgetMap.insert(copy->key, copyView);
        copies.append(copyView);
        models.append(copy);
    }
    // The copies replace the whole selection and are appended last, so they stack above every
    // existing element.
    m_selectElementNotifier.setValue(copies);
    setElementList(value()->elementConfigList + models);
    addRecords();
}

void LabelEditorConfigController::layerUp()
{
    if (selectElementList().isEmpty()) {
        return;
    }
    // The selected elements jump to the very top of the stacking order, not up one step.
    const QList<ElementConfigPtr> list = withSelectedMoved(
        value()->elementConfigList, QList<ElementWidgetPtr>(selectElementList()), true);
    LogUtil::d(lcEditor(), QStringLiteral("layerUp selectElementList -> %1 elementConfigList -> %2")
                             .arg(selectElementList().size())
                             .arg(list.size()));
    setElementList(list);
    addRecords();
}

void LabelEditorConfigController::layerBottom()
{
    if (selectElementList().isEmpty()) {
        return;
    }
    // Same move to the front of the list, which puts the selection beneath all other elements.
    const QList<ElementConfigPtr> list = withSelectedMoved(
        value()->elementConfigList, QList<ElementWidgetPtr>(selectElementList()), false);
    setElementList(list);
    addRecords();
}

void LabelEditorConfigController::removeSelected()
{
    if (selectElementList().isEmpty()) {
        return;
    }
    deleteAssociatedElementReset();
    // Keys are gathered first so the document is filtered in one pass, whatever the order of the
    // selection.
    QSet<ElementKey> removed;
    for (const ElementWidgetPtr &view : QList<ElementWidgetPtr>(selectElementList())) {
        removed.insert(view->controller().value()->key);
    }
    QList<ElementConfigPtr> kept;
    for (const ElementConfigPtr &model : documentElementList()) {
        if (!removed.contains(model->key)) {
            kept.append(model);
        } else if (dynamic_cast<const DateElementConfig *>(model.get())) {
            TimerUtils::instance().removeTimerCallback(model->key);
        }
    }
    // The selection is emptied before the list shrinks, so no removed widget stays selected.
    m_selectElementNotifier.setValue({});
    setElementList(kept);
    addRecords();
}

void LabelEditorConfigController::lockForSelected(bool isLock)
{
    if (selectElementList().isEmpty()) {
        return;
    }
    for (const ElementWidgetPtr &view : QList<ElementWidgetPtr>(selectElementList())) {
        LogUtil::d(lcEditor(), QStringLiteral("updateIsLock -> %1").arg(isLock ? "true" : "false"));
        // The flag is written through a copied model, so locking and unlocking both go through the
        // controller's setValue.
        view->controller().setValue(view->controller().value()->copyWithBase({.isLock = isLock}));
    }
    addRecords();
}

// ---- alignment and distribution

namespace {

// Passed to alignSelected as a plain int, Left as 0 through VerticalCenter as 5. An int outside
// these moves nothing, but a record is still added.
enum Align { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };

} // namespace

void LabelEditorConfigController::alignSelected(int which)
{
    const QList<ElementWidgetPtr> selection = selectElementList();
    if (selection.isEmpty()) {
        return;
    }
    if (selection.size() == 1) {
        // Against the label box; without a canvas of its own the box is the label at the
        // controller's own ratio.
        const QSizeF canvas = canvasSize().value_or(
            QSizeF(value()->width, value()->height) * getCanvasRatio());
        BaseElementController &c = selection.first()->controller();
        const BaseElementConfig &m = *c.value();
        switch (which) {
        case Left:
            c.updateX(0);
            break;
        case Right:
            // On an 800-wide box, an element 100 wide goes to x 700, so its right edge touches the
            // box.
            c.updateX(canvas.width() - m.width);
            break;
        case Top:
            c.updateY(0);
            break;
        case Bottom:
            c.updateY(canvas.height() - m.height);
            break;
        case HorizontalCenter:
            c.updateX(canvas.width() / 2 - m.width / 2);
            break;
        case VerticalCenter:
            c.updateY(canvas.height() / 2 - m.height / 2);
            break;
        }
    } else {
        // With several elements, the target is the bounding box of the whole selection. Locked
        // members stay put but still count toward that box.
        const double left = PositionUtils::getMinX(selection);
        const double right = PositionUtils::getMaxX(selection);
        const double top = PositionUtils::getMinY(selection);
        const double bottom = PositionUtils::getMaxY(selection);
        for (const ElementWidgetPtr &view : selection) {
            BaseElementController &c = view->controller();
            const ElementConfigPtr m = c.value();
            if (m->isLock) {
                continue;
            }
            BaseElementPatch patch;
            switch (which) {
            case Left:
                patch.x = left;
                break;
            case Right:
                patch.x = right - m->width;
                break;
            case Top:
                patch.y = top;
                break;
            case Bottom:
                patch.y = bottom - m->height;
                break;
            case HorizontalCenter:
                // With left 50, right 250 and width 40, x becomes 50 + 100 − 20 = 130, so the
                // centre sits at 150.
                patch.x = left + (right - left) / 2 - m->width / 2;
                break;
            case VerticalCenter:
                patch.y = top + (bottom - top) / 2 - m->height / 2;
                break;
            }
            c.setValue(m->copyWithBase(patch));
        }
    }
    addRecords();
}

void LabelEditorConfigController::leftAlign()
{
    alignSelected(Left);
}
void LabelEditorConfigController::rightAlign()
{
    alignSelected(Right);
}
void LabelEditorConfigController::topAlign()
{
    alignSelected(Top);
}
void LabelEditorConfigController::bottomAlign()
{
    alignSelected(Bottom);
}
void LabelEditorConfigController::horizontalCenterAlign()
{
    alignSelected(HorizontalCenter);
}
void LabelEditorConfigController::verticalCenterAlign()
{
    alignSelected(VerticalCenter);
}

// The selection is sorted along the axis; the first and last elements stay put, and the ones
// between are spaced so that every gap is equal.
void LabelEditorConfigController::distributeSelected(bool horizontal)
{
    QList<ElementWidgetPtr> sorted = selectElementList();
    const qsizetype n = sorted.size();
    if (n < 3) {
        return;
    }
    const auto start = [horizontal](const ElementWidgetPtr &v) {
        return horizontal ? v->controller().value()->x : v->controller().value()->y;
    };
    const auto extent = [horizontal](const ElementWidgetPtr &v) {
        return horizontal ? v->controller().value()->width : v->controller().value()->height;
    };
    // A stable sort leaves elements with equal starts in selection order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const ElementWidgetPtr &a, const ElementWidgetPtr &b) { return start(a) < start(b); });
    const ElementWidgetPtr first = sorted.first();
    const ElementWidgetPtr last = sorted.last();
    double inner = 0;
    for (qsizetype i = 1; i < n - 1; ++i) {
        inner += extent(sorted.at(i));
    }
    // Example: the first at 0 with width 20, the last at 200, and inner widths 30 and 30 with four
    // elements. The gap is (200 − 20 − 60) / 3 = 40, which places the inner ones at 60 and 130.
    const double gap = (start(last) - (start(first) + extent(first)) - inner) / double(n - 1);
    double position = start(first) + extent(first);
    for (qsizetype i = 1; i < n - 1; ++i) {
        BaseElementController &c = sorted.at(i)->controller();
        const ElementConfigPtr m = c.value();
        position += gap;
        // A locked inner element is not moved, yet its extent still advances the position, so the
        // elements after it are placed as if it had moved.
        if (!m->isLock) {
            c.setValue(horizontal ? m->copyWithBase({.x = position}) : m->copyWithBase({.y = position}));
        }
        position += horizontal ? m->width : m->height;
    }
    addRecords();
}

void LabelEditorConfigController::horizontalDistribution()
{
    distributeSelected(true);
}

void LabelEditorConfigController::verticalDistribution()
{
    distributeSelected(false);
}

} // namespace zuno::editor
