/*
 * Holds one label document, the element views built for it, its selection and its undo history,
 * and tells listeners when any of them changes. Each edit replaces the document with a patched
 * copy; addRecords then snapshots it, and undo and redo restore snapshots along with the selection
 * and the date tickers. Notices are coalesced: changes only call scheduleSignals, and a single
 * queued flushSignals compares against what was last told and emits documentChanged,
 * selectionChanged and undoRedoChanged. An open gesture holds documentChanged back until it ends.
 */
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/editor/canvas_key.h"
#include "zuno_editor/element/date/date_element_controller.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/utils/timer_utils.h"

#include <log_util/log_util.h>

#include <QPointer>

#include <algorithm>

namespace zuno::editor {

LabelEditorConfigController::LabelEditorConfigController(LabelEditorConfigPtr config,
                                                         ChoiceModeCallback onChoiceModeChanged,
                                                         SelectCallback onSelect)
    : LabelEditorConfigController(std::move(config),
                                  std::move(onChoiceModeChanged),
                                  std::move(onSelect),
                                  Options{})
{}

LabelEditorConfigController::LabelEditorConfigController(LabelEditorConfigPtr config,
                                                         ChoiceModeCallback onChoiceModeChanged,
                                                         SelectCallback onSelect,
                                                         Options options)
    : m_canvasCanMove(options.canvasCanMove)
    , m_isUploadTemplate(options.isUploadTemplate)
    , m_printPxPoint(options.printPxPoint)
    , m_onSelectChanged(std::move(onSelect))
    , m_onMouseRightClick(std::move(options.onMouseRightClick))
    , m_document(config)
{
    // The first record never holds elements, whatever the document holds.
    m_recordList.append(config->copyWith({.elementConfigList = QList<ElementConfigPtr>{}}));
    // Set before the listener is added, so building the controller calls no choice callback.
    m_choiceModeNotifier.setValue(ChoiceMode::Single);
    // The outside callback is moved into the listener; an empty one is skipped on every change.
    m_choiceModeNotifier.addListener([this, cb = std::move(onChoiceModeChanged)] {
        if (cb) {
            cb(m_choiceModeNotifier.value());
        }
    });
    // Each selection change calls the outside callback at once but only schedules the queued
    // selection signal.
    m_selectElementNotifier.addListener([this] {
        if (m_onSelectChanged) {
            m_onSelectChanged(m_selectElementNotifier.value());
        }
        scheduleSignals();
    });
    // Only whole-document replacements reach this listener; elementConfigChange marks its own
    // changes without notifying.
    m_document.addListener([this] { markDocumentChanged(); });
}

LabelEditorConfigController::~LabelEditorConfigController()
{
    // Models kept elsewhere (records, a clipboard, a rendering) stop reaching this document.
    detachDocumentLinks();
    // Views may outlive the controller (someone holds one); their listeners point at us.
    for (const ElementWidgetPtr &view : std::as_const(m_elementWidgetMap)) {
        view->controller().dispose();
    }
}

QList<ElementConfigPtr> LabelEditorConfigController::documentElementList() const
{
    return value()->elementConfigList;
}

// Views come in document order; a model with no view is skipped.
QList<ElementWidgetPtr> LabelEditorConfigController::getElementList() const
{
    QList<ElementWidgetPtr> views;
    for (const ElementConfigPtr &model : documentElementList()) {
        if (const ElementWidgetPtr view = m_elementWidgetMap.value(model->key)) {
            views.append(view);
        }
    }
    return views;
}

std::optional<QSizeF> LabelEditorConfigController::canvasSize() const
{
    if (m_canvas) {
        return m_canvas->canvasBoxSize();
    }
    return std::nullopt;
}

double LabelEditorConfigController::getCanvasRatio() const
{
    // Print pixels per label unit. An uploaded template always uses printPxPoint, and so does a
    // controller with no canvas or with a width that is not positive; the negated test also
    // catches a NaN width.
    if (m_isUploadTemplate) {
        return m_printPxPoint;
    }
    // Only this controller's own canvas counts: a print preview or a thumbnail must not take
    // its resolution from whatever editor happens to be on screen.
    const std::optional<QSizeF> size = canvasSize();
    if (!size || !(value()->width > 0)) {
        return m_printPxPoint;
    }
    // A canvas 400 px wide for a label 50 wide gives 8.
    return size->width() / value()->width;
}

void LabelEditorConfigController::updateEditorScale(double scale)
{
    // The scale is clamped to 0.1 to 1, so 0.05 becomes 0.1; unlike a size change, this makes no
    // history record.
    setValue(value()->copyWith({.scale = std::clamp(scale, 0.1, 1.0)}));
}

void LabelEditorConfigController::changeEditorConfig(double width,
                                                     double height,
                                                     int row,
                                                     int column,
                                                     double rowSpace,
                                                     double columnSpace)
{
    LogUtil::d(lcEditor(), QStringLiteral("modifyEditorSize -> width: %1, height: %2").arg(width).arg(height));
    setValue(value()->copyWith({.column = column,
                                .columnSpace = columnSpace,
                                .height = height,
                                .row = row,
                                .rowSpace = rowSpace,
                                .width = width}));
    // Size and grid changes together form one undo step.
    addRecords();
}

void LabelEditorConfigController::updateCanvasImageIndex(int index)
{
    setValue(value()->copyWith({.canvasImageIndex = index}));
    addRecords();
}

void LabelEditorConfigController::selectAllElement()
{
    LogUtil::d(lcEditor(), QStringLiteral("selectAllElement"));
    // Switches to multiple choice before any view is marked.
    m_choiceModeNotifier.setValue(ChoiceMode::Multiple);
    for (const ElementConfigPtr &model : documentElementList()) {
        if (const ElementWidgetPtr view = m_elementWidgetMap.value(model->key)) {
            view->controller().updateSelected(true);
        }
    }
    // Every view in document order becomes the selection; an element without a view stays
    // unselected.
    m_selectElementNotifier.setValue(getElementList());
    // Selecting all is an undo step, while cancelling it is not.
    addRecords();
}

void LabelEditorConfigController::cancelSelectAllElement()
{
    LogUtil::d(lcEditor(), QStringLiteral("cancelSelectAllElement"));
    for (const ElementWidgetPtr &view : getElementList()) {
        view->controller().updateSelected(false);
    }
    m_selectElementNotifier.setValue({});
}

void LabelEditorConfigController::cleanTableTextSelected()
{
    // Clears the selected flag of every cell of every table, giving each table to its own view
    // controller as one new model; nothing is recorded for undo.
    for (const ElementWidgetPtr &view : getElementList()) {
        const auto table = view->controller().valueAs<TableElementConfig>();
        if (!table) {
            continue;
        }
        QList<TextElementConfigPtr> cells;
        cells.reserve(table->textList.size());
        for (const TextElementConfigPtr &cell : table->textList) {
            cells.append(cell->copyWith({.isSelected = false}));
        }
        LogUtil::d(lcEditor(), QStringLiteral("updateTextList -> %1 cells").arg(cells.size()));
        view->controller().setValue(table->copyWith({.textList = cells}));
    }
}

void LabelEditorConfigController::dispose()
{
    for (const ElementWidgetPtr &view : std::as_const(m_elementWidgetMap)) {
        view->controller().dispose();
        // Each view's date callback goes with it, so no tick reaches a disposed element
        // controller.
        TimerUtils::instance().removeTimerCallback(view->controller().value()->key);
    }
    m_elementWidgetMap.clear();
    m_choiceModeNotifier.dispose();
    m_selectElementNotifier.dispose();
    m_isPressCtrlNotifier.dispose();
    m_document.dispose();
    m_disposed = true;
}

void LabelEditorConfigController::beginGesture()
{
    // Gestures nest, and only the outermost endGesture lets a held-back documentChanged go out.
    ++m_gestureDepth;
}

void LabelEditorConfigController::endGesture()
{
    // An extra endGesture at depth 0 does nothing.
    if (m_gestureDepth > 0 && --m_gestureDepth == 0) {
        scheduleSignals();
    }
}

void LabelEditorConfigController::markDocumentChanged()
{
    m_documentDirty = true;
    scheduleSignals();
}

void LabelEditorConfigController::scheduleSignals()
{
    // At most one flush is queued at a time; any change made before it runs is covered by that
    // same flush.
    if (m_flushPosted) {
        return;
    }
    m_flushPosted = true;
    // A queued call to this object is dropped if it is destroyed first.
    QMetaObject::invokeMethod(this, [this] { flushSignals(); }, Qt::QueuedConnection);
}

void LabelEditorConfigController::flushSignals()
{
    // Cleared first, so a change made by a receiver of these signals queues a new flush.
    m_flushPosted = false;
    QList<ElementKey> selection;
    for (const ElementWidgetPtr &view : m_selectElementNotifier.value()) {
        selection.append(view->controller().value()->key);
    }
    // The selection is compared by element keys in order, so replacing the views of the same
    // elements emits nothing.
    const bool selectionMoved = selection != m_toldSelection;
    m_toldSelection = selection;
    const bool history = canUndo() != m_toldCanUndo || canRedo() != m_toldCanRedo;
    m_toldCanUndo = canUndo();
    m_toldCanRedo = canRedo();
    // During a gesture the dirty flag stays set, and the flush scheduled by endGesture sends it.
    const bool document = m_documentDirty && m_gestureDepth == 0;
    if (document) {
        m_documentDirty = false;
    }
    // A receiver may destroy the controller, and the guard stops the later emits on a destroyed
    // object.
    QPointer<LabelEditorConfigController> self(this);
    if (document) {
        Q_EMIT documentChanged();
    }
    if (self && selectionMoved) {
        Q_EMIT selectionChanged();
    }
    if (self && history) {
        Q_EMIT undoRedoChanged();
    }
}

void LabelEditorConfigController::setElementList(QList<ElementConfigPtr> list)
{
    // Records no undo step; callers that want one call addRecords.
    setValue(value()->copyWith({.elementConfigList = std::move(list)}));
}

void LabelEditorConfigController::forEachSelected(const std::function<void(const ElementWidgetPtr &)> &op)
{
    // Runs op on each selected view and then records one undo step. If op changes the number of
    // selected views, StateError is thrown before the next view or after the last, and no step is
    // recorded.
    const QList<ElementWidgetPtr> &selection = m_selectElementNotifier.value();
    const qsizetype length = selection.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (m_selectElementNotifier.value().size() != length) {
            throw StateError(QStringLiteral("Concurrent modification during iteration"));
        }
        const ElementWidgetPtr view = m_selectElementNotifier.value().at(i);
        op(view);
    }
    if (m_selectElementNotifier.value().size() != length) {
        throw StateError(QStringLiteral("Concurrent modification during iteration"));
    }
    addRecords();
}

// ---- undo and redo

void LabelEditorConfigController::addRecords()
{
    // Snapshots the current document with its element models shared, and drops the redo list, as
    // any new step does.
    m_recordList.append(value()->copyWith({.elementConfigList = value()->elementConfigList}));
    m_redoList.clear();
    // The first record is the empty ground every history starts from; the oldest step above it
    // goes when the history is full.
    while (m_recordList.size() > maxUndoSteps + 1) {
        // A history of maxUndoSteps + 2 records loses the record at index 1, never the ground at
        // index 0.
        m_recordList.removeAt(1);
    }
    scheduleSignals();
    // A view whose element appears in no record can no longer come back by undo, so it is disposed
    // and its date callback removed. Redo records need no check, since the redo list was just
    // cleared.
    QSet<ElementKey> held;
    for (const LabelEditorConfigPtr &record : std::as_const(m_recordList)) {
        for (const ElementConfigPtr &model : record->elementConfigList) {
            held.insert(model->key);
        }
    }
    for (auto it = m_elementWidgetMap.begin(); it != m_elementWidgetMap.end();) {
        if (held.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->controller().dispose();
        TimerUtils::instance().removeTimerCallback(it.key());
        it = m_elementWidgetMap.erase(it);
    }
}

void LabelEditorConfigController::elementConfigChange(const ElementConfigPtr &model)
{
    // Replaces the model with the same key in place; a key the document does not hold changes
    // nothing, though the model may still record a step.
    QList<ElementConfigPtr> list = value()->elementConfigList;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)->key == model->key) {
            list[i] = model;
            // The element's own view repaints through its controller; the document's
            // listeners are not called for an element change.
            m_document.replaceWithoutNotifying(value()->copyWith({.elementConfigList = list}));
            markDocumentChanged();
            break;
        }
    }
    // The model itself says whether this change is an undo step.
    if (model->shouldAddRecords) {
        addRecords();
    }
}

void LabelEditorConfigController::undo()
{
    // The ground record and the first snapshot are never undone, so with two records nothing
    // happens.
    if (m_recordList.size() < 3) {
        return;
    }
    // The current snapshot moves to the redo list and the one beneath it is restored.
    m_redoList.append(m_recordList.takeLast());
    restoreRecord(m_recordList.last());
    scheduleSignals();
}

void LabelEditorConfigController::redo()
{
    if (m_redoList.isEmpty()) {
        return;
    }
    // The record is restored first and then pushed back onto the history, the reverse of undo.
    const LabelEditorConfigPtr record = m_redoList.takeLast();
    restoreRecord(record);
    m_recordList.append(record);
    scheduleSignals();
}

void LabelEditorConfigController::restoreRecord(const LabelEditorConfigPtr &record)
{
    const ChoiceMode mode = choiceMode();
    QList<ElementWidgetPtr> selection;
    // In single choice, only the last element in document order whose view is still marked
    // selected stays selected; in multiple choice, every such element does.
    if (mode == ChoiceMode::Single) {
        for (auto it = record->elementConfigList.crbegin(); it != record->elementConfigList.crend(); ++it) {
            const ElementWidgetPtr view = m_elementWidgetMap.value((*it)->key);
            if (view && view->isSelectedCache()) {
                selection.append(view);
                break;
            }
        }
    } else {
        for (const ElementConfigPtr &model : record->elementConfigList) {
            const ElementWidgetPtr view = m_elementWidgetMap.value(model->key);
            if (view && view->isSelectedCache()) {
                selection.append(view);
            }
        }
    }
    m_selectElementNotifier.setValue(selection);

    QSet<ElementKey> selectedKeys;
    for (const ElementWidgetPtr &view : std::as_const(selection)) {
        selectedKeys.insert(view->controller().value()->key);
    }
    QList<ElementConfigPtr> restored;
    restored.reserve(record->elementConfigList.size());
    // Each model is copied with the present choice mode and a recomputed selected flag, so a
    // record never brings back an old selection state.
    for (const ElementConfigPtr &model : record->elementConfigList) {
        restored.append(model->copyWithBase(
            {.isSelected = selectedKeys.contains(model->key), .choiceMode = mode}));
    }
    setValue(record->copyWith({.elementConfigList = restored}));
    // Give every restored model back to its controller, so that the element controllers hold
    // the document's models also where no canvas rebuilds them (print preview, tests).
    for (const ElementConfigPtr &model : std::as_const(restored)) {
        if (const ElementWidgetPtr view = m_elementWidgetMap.value(model->key)) {
            view->controller().setValue(model);
        }
    }
    // Dates follow the restored document: a date brought back by undo ticks again, one the
    // record does not hold stops.
    QSet<ElementKey> present;
    for (const ElementConfigPtr &model : std::as_const(restored)) {
        present.insert(model->key);
    }
    for (auto it = m_elementWidgetMap.cbegin(); it != m_elementWidgetMap.cend(); ++it) {
        // Only date views are touched. A system-time date present in the record registers its
        // ticker again, and every other date view, including a present date that is not system
        // time, has its callback removed.
        auto *date = dynamic_cast<DateElementController *>(&it.value()->controller());
        if (!date) {
            continue;
        }
        if (present.contains(it.key()) && date->dateConfig()->timeType.isSystem()) {
            date->registerTicker();
        } else {
            TimerUtils::instance().removeTimerCallback(it.key());
        }
    }
}

} // namespace zuno::editor
