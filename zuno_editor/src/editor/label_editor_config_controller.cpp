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
    : canvasCanMove(options.canvasCanMove)
    , isUploadTemplate(options.isUploadTemplate)
    , printPxPoint(options.printPxPoint)
    , onSelectChanged(std::move(onSelect))
    , onMouseRightClick(std::move(options.onMouseRightClick))
    , m_document(config)
{
    // The first record never holds elements, whatever the document holds.
    recordList.append(config->copyWith({.elementConfigList = QList<ElementConfigPtr>{}}));
    choiceModeNotifier.setValue(ChoiceMode::Single);
    choiceModeNotifier.addListener([this, cb = std::move(onChoiceModeChanged)] {
        if (cb) {
            cb(choiceModeNotifier.value());
        }
    });
    selectElementNotifier.addListener([this] {
        if (onSelectChanged) {
            onSelectChanged(selectElementNotifier.value());
        }
        scheduleSignals();
    });
    m_document.addListener([this] { markDocumentChanged(); });
}

LabelEditorConfigController::~LabelEditorConfigController()
{
    // Models kept elsewhere (records, a clipboard, a rendering) stop reaching this document.
    detachDocumentLinks();
    // Views may outlive the controller (someone holds one); their listeners point at us.
    for (const ElementWidgetPtr &view : std::as_const(elementWidgetMap)) {
        view->controller().dispose();
    }
}

QList<ElementConfigPtr> LabelEditorConfigController::documentElementList() const
{
    return value()->elementConfigList;
}

QList<ElementWidgetPtr> LabelEditorConfigController::getElementList() const
{
    QList<ElementWidgetPtr> views;
    for (const ElementConfigPtr &model : documentElementList()) {
        if (const ElementWidgetPtr view = elementWidgetMap.value(model->key)) {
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
    if (isUploadTemplate) {
        return printPxPoint;
    }
    // Only this controller's own canvas counts: a print preview or a thumbnail must not take
    // its resolution from whatever editor happens to be on screen.
    const std::optional<QSizeF> size = canvasSize();
    if (!size || !(value()->width > 0)) {
        return printPxPoint;
    }
    return size->width() / value()->width;
}

void LabelEditorConfigController::updateEditorScale(double scale)
{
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
    choiceModeNotifier.setValue(ChoiceMode::Multiple);
    for (const ElementConfigPtr &model : documentElementList()) {
        if (const ElementWidgetPtr view = elementWidgetMap.value(model->key)) {
            view->controller().updateSelected(true);
        }
    }
    selectElementNotifier.setValue(getElementList());
    addRecords();
}

void LabelEditorConfigController::cancelSelectAllElement()
{
    LogUtil::d(lcEditor(), QStringLiteral("cancelSelectAllElement"));
    for (const ElementWidgetPtr &view : getElementList()) {
        view->controller().updateSelected(false);
    }
    selectElementNotifier.setValue({});
}

void LabelEditorConfigController::cleanTableTextSelected()
{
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
    for (const ElementWidgetPtr &view : std::as_const(elementWidgetMap)) {
        view->controller().dispose();
        TimerUtils::instance().removeTimerCallback(view->controller().value()->key);
    }
    elementWidgetMap.clear();
    choiceModeNotifier.dispose();
    selectElementNotifier.dispose();
    isPressCtrlNotifier.dispose();
    m_document.dispose();
    *m_alive = false;
}

void LabelEditorConfigController::beginGesture()
{
    ++m_gestureDepth;
}

void LabelEditorConfigController::endGesture()
{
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
    if (m_flushPosted) {
        return;
    }
    m_flushPosted = true;
    // A queued call to this object is dropped if it is destroyed first.
    QMetaObject::invokeMethod(this, [this] { flushSignals(); }, Qt::QueuedConnection);
}

void LabelEditorConfigController::flushSignals()
{
    m_flushPosted = false;
    QList<ElementKey> selection;
    for (const ElementWidgetPtr &view : selectElementNotifier.value()) {
        selection.append(view->controller().value()->key);
    }
    const bool selectionMoved = selection != m_toldSelection;
    m_toldSelection = selection;
    const bool history = canUndo() != m_toldCanUndo || canRedo() != m_toldCanRedo;
    m_toldCanUndo = canUndo();
    m_toldCanRedo = canRedo();
    const bool document = m_documentDirty && m_gestureDepth == 0;
    if (document) {
        m_documentDirty = false;
    }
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
    setValue(value()->copyWith({.elementConfigList = std::move(list)}));
}

void LabelEditorConfigController::forEachSelected(const std::function<void(const ElementWidgetPtr &)> &op)
{
    const QList<ElementWidgetPtr> &selection = selectElementNotifier.value();
    const qsizetype length = selection.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (selectElementNotifier.value().size() != length) {
            throw StateError(QStringLiteral("Concurrent modification during iteration"));
        }
        const ElementWidgetPtr view = selectElementNotifier.value().at(i);
        op(view);
    }
    if (selectElementNotifier.value().size() != length) {
        throw StateError(QStringLiteral("Concurrent modification during iteration"));
    }
    addRecords();
}

// ---- undo and redo

void LabelEditorConfigController::addRecords()
{
    recordList.append(value()->copyWith({.elementConfigList = value()->elementConfigList}));
    redoList.clear();
    // The first record is the empty ground every history starts from; the oldest step above it
    // goes when the history is full.
    while (recordList.size() > maxUndoSteps + 1) {
        recordList.removeAt(1);
    }
    scheduleSignals();
    QSet<ElementKey> held;
    for (const LabelEditorConfigPtr &record : std::as_const(recordList)) {
        for (const ElementConfigPtr &model : record->elementConfigList) {
            held.insert(model->key);
        }
    }
    for (auto it = elementWidgetMap.begin(); it != elementWidgetMap.end();) {
        if (held.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->controller().dispose();
        TimerUtils::instance().removeTimerCallback(it.key());
        it = elementWidgetMap.erase(it);
    }
}

void LabelEditorConfigController::elementConfigChange(const ElementConfigPtr &model)
{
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
    if (model->shouldAddRecords) {
        addRecords();
    }
}

void LabelEditorConfigController::undo()
{
    if (recordList.size() < 3) {
        return;
    }
    redoList.append(recordList.takeLast());
    restoreRecord(recordList.last());
    scheduleSignals();
}

void LabelEditorConfigController::redo()
{
    if (redoList.isEmpty()) {
        return;
    }
    const LabelEditorConfigPtr record = redoList.takeLast();
    restoreRecord(record);
    recordList.append(record);
    scheduleSignals();
}

void LabelEditorConfigController::restoreRecord(const LabelEditorConfigPtr &record)
{
    const ChoiceMode mode = choiceMode();
    QList<ElementWidgetPtr> selection;
    if (mode == ChoiceMode::Single) {
        for (auto it = record->elementConfigList.crbegin(); it != record->elementConfigList.crend(); ++it) {
            const ElementWidgetPtr view = elementWidgetMap.value((*it)->key);
            if (view && view->isSelectedCache()) {
                selection.append(view);
                break;
            }
        }
    } else {
        for (const ElementConfigPtr &model : record->elementConfigList) {
            const ElementWidgetPtr view = elementWidgetMap.value(model->key);
            if (view && view->isSelectedCache()) {
                selection.append(view);
            }
        }
    }
    selectElementNotifier.setValue(selection);

    QSet<ElementKey> selectedKeys;
    for (const ElementWidgetPtr &view : std::as_const(selection)) {
        selectedKeys.insert(view->controller().value()->key);
    }
    QList<ElementConfigPtr> restored;
    restored.reserve(record->elementConfigList.size());
    for (const ElementConfigPtr &model : record->elementConfigList) {
        restored.append(model->copyWithBase(
            {.isSelected = selectedKeys.contains(model->key), .choiceMode = mode}));
    }
    setValue(record->copyWith({.elementConfigList = restored}));
    // Give every restored model back to its controller, so that the element controllers hold
    // the document's models also where no canvas rebuilds them (print preview, tests).
    for (const ElementConfigPtr &model : std::as_const(restored)) {
        if (const ElementWidgetPtr view = elementWidgetMap.value(model->key)) {
            view->controller().setValue(model);
        }
    }
    // Dates follow the restored document: a date brought back by undo ticks again, one the
    // record does not hold stops.
    QSet<ElementKey> present;
    for (const ElementConfigPtr &model : std::as_const(restored)) {
        present.insert(model->key);
    }
    for (auto it = elementWidgetMap.cbegin(); it != elementWidgetMap.cend(); ++it) {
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
