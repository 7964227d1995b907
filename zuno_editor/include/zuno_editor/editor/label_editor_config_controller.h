#pragma once

#include "zuno_editor/editor/label_editor_config.h"
#include "zuno_editor/editor/label_editor_mouse_box_config.h"
#include "zuno_editor/editor/value_notifier.h"
#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/public/data_source.h"
#include "zuno_editor/public/date_time_type.h"
#include "zuno_editor/public/line_type.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zuno::editor {

class BarCodeConfigController;
class CanvasKey;
class ImageElementController;
class QRCodeElementController;
class TextElementController;
struct EditorPointerEvent;

/// The document controller: holds the current label document and everything editing it needs:
/// one element view per element (each owning the element's controller), the selection and the
/// choice mode, the whole-document undo and redo records, and the selection-box and ctrl-key
/// state of the canvas. Operations that the document takes one undo record for say so. Its state
/// is read through const accessors and changed only through its operations; screens listen to
/// `documentChanged`, `selectionChanged` and `undoRedoChanged`.
/// Everything runs on the user-interface thread; listeners are called synchronously, in the
/// order they were added. It is a QObject so that the views on it (canvas, in-place input,
/// renderings waiting for a picture) can follow its lifetime: whoever owns it may destroy it
/// before them, and they detach.
class LabelEditorConfigController : public QObject, public ElementDocument
{
    Q_OBJECT
public:
    using ChoiceModeCallback = std::function<void(ChoiceMode)>;
    using SelectCallback = std::function<void(const QList<ElementWidgetPtr> &)>;
    /// The right mouse button was pressed at a window position, on an element view or none.
    using RightClickCallback = std::function<void(const QPointF &, const ElementWidgetPtr &)>;

    struct Options
    {
        bool canvasCanMove = true;
        /// Renders off screen (thumbnails): the canvas ratio is always `printPxPoint`.
        bool isUploadTemplate = false;
        RightClickCallback onMouseRightClick;
        /// Canvas pixels per millimetre while this controller has no canvas on screen.
        double printPxPoint = 10;
    };

    LabelEditorConfigController(LabelEditorConfigPtr config,
                                ChoiceModeCallback onChoiceModeChanged,
                                SelectCallback onSelectChanged,
                                Options options);
    LabelEditorConfigController(LabelEditorConfigPtr config,
                                ChoiceModeCallback onChoiceModeChanged,
                                SelectCallback onSelectChanged);
    ~LabelEditorConfigController() override;
    LabelEditorConfigController(const LabelEditorConfigController &) = delete;
    LabelEditorConfigController &operator=(const LabelEditorConfigController &) = delete;

    // The document value.
    const LabelEditorConfigPtr &value() const { return m_document.value(); }
    void setValue(LabelEditorConfigPtr document) { m_document.setValue(std::move(document)); }
    int addListener(std::function<void()> listener) { return m_document.addListener(std::move(listener)); }
    void removeListener(int id) { m_document.removeListener(id); }

    QList<ElementConfigPtr> documentElementList() const override;

    // ---- the document itself
    QList<ElementWidgetPtr> getElementList() const;
    double getCanvasRatio() const;
    /// The label box of this controller's canvas, or nothing while it has none on screen.
    std::optional<QSizeF> canvasSize() const;
    /// The canvas that shows this document registers itself here once it is laid out, and
    /// detaches (nullptr) when it goes. A controller without a canvas of its own never reads
    /// another controller's canvas.
    void attachCanvas(CanvasKey *canvas) { m_canvas = canvas; }
    /// The canvas attached to this controller, or nullptr.
    const CanvasKey *canvas() const { return m_canvas; }
    void updateEditorScale(double scale);
    void changeEditorConfig(double width, double height, int row, int column, double rowSpace,
                            double columnSpace);
    void updateCanvasImageIndex(int index);
    void selectAllElement();
    void cancelSelectAllElement();
    void cleanTableTextSelected();
    ChoiceMode choiceMode() const { return m_choiceModeNotifier.value(); }
    const QList<ElementWidgetPtr> &selectElementList() const { return m_selectElementNotifier.value(); }
    /// The view of every element that the document or any undo or redo record holds, by key.
    const QHash<ElementKey, ElementWidgetPtr> &elementWidgetMap() const { return m_elementWidgetMap; }
    bool canvasCanMove() const { return m_canvasCanMove; }
    bool isUploadTemplate() const { return m_isUploadTemplate; }
    double printPxPoint() const { return m_printPxPoint; }
    void dispose();
    /// A pointer gesture (a drag of elements or handles) runs: its many element changes are told
    /// as one `documentChanged` when the last gesture ends. Calls nest.
    void beginGesture();
    void endGesture();

    // ---- undo and redo
    /// Undo steps kept; older ones are dropped as new ones come.
    static constexpr int maxUndoSteps = 100;
    bool canUndo() const { return m_recordList.size() >= 3; }
    bool canRedo() const { return !m_redoList.isEmpty(); }
    /// The undo history, oldest first; the last record is the document as last recorded.
    const QList<LabelEditorConfigPtr> &recordList() const { return m_recordList; }
    /// The records undone since the last recorded change; the last is redone first.
    const QList<LabelEditorConfigPtr> &redoList() const { return m_redoList; }
    void addRecords();
    void elementConfigChange(const ElementConfigPtr &model);
    void undo();
    void redo();

    // ---- adding
    void addTextElement();
    void addDateElement();
    void addBarCodeElement();
    QCoro::Task<> addQRCodeElement();
    /// Loads the packaged picture `asset`, else the picture at `imageUrl`; fails with
    /// ArgumentError when both are empty and with the loader's ImageLoadException when loading
    /// fails. Adds nothing when this controller is destroyed before the picture is ready.
    QCoro::Task<> addImageElement(bool isIcon, QString asset = {}, QString imageUrl = {});
    void addLineElement(LineDirection direction);
    void addShapeElement(ShapeType type);
    void addTableElement();
    /// Registers a loaded design (replacing the element list) and takes one record.
    void addConfigList(const QList<ElementConfigPtr> &list);
    /// Hands `milliseconds` to every date element that shows the current time. Off-screen
    /// rendering calls it so that a page shows the time it is made at.
    void refreshSystemDateElements(qint64 milliseconds);
    /// Registers every current-time date element with the date ticker (after the ticker starts).
    void registerSystemDateElements();

    // ---- arranging the selection
    void updateChoiceMode(ChoiceMode mode);
    void rotateSelected();
    void updateCopyElement();
    void layerUp();
    void layerBottom();
    void removeSelected();
    void lockForSelected(bool isLock);
    void leftAlign();
    void rightAlign();
    void topAlign();
    void bottomAlign();
    void horizontalCenterAlign();
    void verticalCenterAlign();
    void horizontalDistribution();
    void verticalDistribution();

    // ---- element value links and data sources
    ElementConfigPtr getElement(const QString &elementId) const;
    QList<ElementConfigPtr> getElementValueList() const;
    QList<ElementWidgetPtr> getAssociatedElementList(const QString &elementId) const;
    void updateAssociatedElement(const QString &elementId);
    void deleteAssociatedElementReset();
    QList<DataSource> getEditorAllDataSource() const;

    // ---- text and date elements of the selection (one record each)
    void updateTextElementContent(const QString &text);
    void updateTextElementPrefix(const QString &text);
    void updateTextElementSuffix(const QString &text);
    void updateTextElementFontSize(double size);
    void updateTextElementFontFamily(const QString &family);
    void updateTextElementFontBold(bool bold);
    void updateTextElementAlignType(TextAlignType type);
    void updateTextElementWrap(bool wrap);
    void updateTextElementLineSpacing(double space);
    void updateTextElementLetterSpacing(double space);
    void updateTextElementItalic(bool value);
    void updateTextElementUnderline(bool value);
    void updateTextElementMirror(bool value);
    void updateTextElementAntiMirror(bool value);
    /// In-place input: the content, then the elements linked to this one follow. No record.
    void textElementUpdateContent(TextElementController &controller, const QString &text);
    void updateDateElementTimeFormat(const QString &pattern);
    void updateDateElementTimeType(const DateTimeType &type);
    void updateDateElementDayOffset(int days);
    void updateDateElementMinuteOffset(int minutes);

    // ---- barcodes and two-dimensional codes of the selection (one record each)
    void updateBarCodeElementBarCodeType(BarCodeEnumType type);
    void updateBarCodeElementTextPositionType(BarcodeTextPositionType type);
    void updateBarCodeElementTextAlignType(TextAlignType type);
    void updateBarCodeElementFontFamily(const QString &family);
    void updateBarCodeElementFontSize(double fontSize);
    void updateQrCodeElementQRCodeType(QRCodeType type);
    void updateQrCodeElementErrorCorrectLevel(QRCodeErrorLevel level);

    // ---- data sources of one text element: the operation, linked elements follow, a record
    // where the operation is one the user undoes.
    void textElementAddDataSource(TextElementController &controller, const DataSource &source);
    void textElementMoveDataSource(TextElementController &controller, int from, int to);
    void textElementDeleteDataSource(TextElementController &controller, int index);
    void textElementUpdateSequenceType(TextElementController &controller, SequenceType type,
                                       const QString &startValue, int index);
    void textElementUpdateSerialFirstValue(TextElementController &controller,
                                           const QString &startValue, int index);
    void textElementUpdateDataSourceContent(TextElementController &controller,
                                            const QString &text, int index);
    void batchUpdateSheetColumnValue(TextElementController &controller, const QString &tableName,
                                     const QString &columnName, const QString &firstValue,
                                     const QString &querySql, int index);

    // ---- data sources of one barcode or two-dimensional code, as those of a text element
    void barcodeElementAddDataSource(BarCodeConfigController &controller, const DataSource &source);
    void barcodeElementMoveDataSource(BarCodeConfigController &controller, int from, int to);
    void barcodeElementDeleteDataSource(BarCodeConfigController &controller, int index);
    void barcodeElementUpdateSequenceType(BarCodeConfigController &controller, SequenceType type,
                                          const QString &startValue, int index);
    void barcodeElementUpdateSerialFirstValue(BarCodeConfigController &controller,
                                              const QString &startValue, int index);
    /// No record.
    void barcodeElementUpdateDataSourceContent(BarCodeConfigController &controller, const QString &text, int index);
    /// No record.
    void barcodeElementUpdateDatabaseColumnNameValue(BarCodeConfigController &controller,
                                                     const QString &columnName,
                                                     const QString &firstValue, int index);
    void qrcodeElementAddDataSource(QRCodeElementController &controller, const DataSource &source);
    void qrcodeElementMoveDataSource(QRCodeElementController &controller, int from, int to);
    void qrcodeElementDeleteDataSource(QRCodeElementController &controller, int index);
    void qrcodeElementUpdateSequenceType(QRCodeElementController &controller, SequenceType type,
                                         const QString &startValue, int index);
    void qrcodeElementUpdateSerialFirstValue(QRCodeElementController &controller,
                                             const QString &startValue, int index);
    /// No record.
    void qrcodeElementUpdateDataSourceContent(QRCodeElementController &controller, const QString &text, int index);
    /// No record.
    void qrcodeElementUpdateDatabaseColumnNameValue(QRCodeElementController &controller,
                                                    const QString &columnName,
                                                    const QString &firstValue, int index);

    // ---- image, line and shape elements of the selection (one record each). The image
    // setters finish their picture work first and take the record after it is published (none
    // when this controller is destroyed meanwhile); a picture that could not be had publishes
    // nothing, and its error is thrown after the others are recorded.
    QCoro::Task<> updateImageElementFitCanvas();
    void updateImageElementIsRatioScale(bool value);
    QCoro::Task<> updateImageElementLocalImagePath(QString path);
    QCoro::Task<> updateImageElementCloudImagePath(QString url);
    void updateLineElementLineWidth(double width);
    void updateLineElementLineType(const LineType &type);
    void updateShapeElementLineWidth(double width);
    void updateShapeElementRadius(double radius);
    void updateShapeElementLineType(const LineType &type);

    // ---- selection by pointer on the canvas (no undo record)
    /// A press that may start a drag, on `view` (null: on no element). Deselecting an element
    /// pressed again waits for the tap's end, so that a drag of a multiple selection keeps it.
    void gestureTapDown(const ElementWidgetPtr &view);
    /// The end of a tap: the deselections waiting since the press are applied.
    void gestureTapUp();
    /// The end of a drag: the deselections waiting since the press are dropped.
    void gestureDragEnd();
    /// Left press on an element.
    void mouseChickElementBoxPointerStart(const EditorPointerEvent &event, const ElementWidgetPtr &view);
    /// Left press on empty canvas: starts the selection box.
    void mouseChickCanvasBoxPointerStart(const EditorPointerEvent &event);
    /// The box's end follows the pointer.
    void updateMouseBoxPointerMove(const EditorPointerEvent &event);
    /// Ends the box and selects what it overlaps with a positive area at the canvas zoom `zoom`.
    void updateMouseBoxPointerUp(const EditorPointerEvent &event, double zoom);
    /// Ctrl press on an element: takes it into or out of a multiple selection.
    void hotKeySelectElement(const ElementWidgetPtr &view);
    void updateHotKeyIsCtrl(bool isCtrl);
    bool isPressCtrl() const { return m_isPressCtrlNotifier.value(); }
    /// The right mouse button went down at a window position, on `view` or on no element: tells
    /// the right-click callback, when there is one. The selection is not changed.
    void mouseRightClick(const QPointF &windowPosition, const ElementWidgetPtr &view) const;
    /// The selection box, for the layer that draws it (it may listen, not set).
    const BoxValueNotifier &mouseBoxNotifier() const { return m_mouseBoxNotifier; }

Q_SIGNALS:
    /// The label, the element list or any element's model changed. Emitted once per turn of the
    /// event loop at most (and once at the end of a gesture), after the changes of that turn.
    void documentChanged();
    /// The set of selected elements changed (not merely a selected element's model). Coalesced
    /// like documentChanged.
    void selectionChanged();
    /// canUndo or canRedo changed. Coalesced like documentChanged.
    void undoRedoChanged();

private:
    enum class ListenerKind { Added, Copied };
    void markDocumentChanged();
    void scheduleSignals();
    void flushSignals();
    void attachElementListener(const ElementWidgetPtr &view, ListenerKind kind);
    void addElement(const ElementWidgetPtr &view);
    void registerDateTicker(const ElementWidgetPtr &view);
    void restoreRecord(const LabelEditorConfigPtr &record);
    void setElementList(QList<ElementConfigPtr> list);
    /// Applies `op` to every selected view for which it returns, then takes one record; throws
    /// when the selection changes length during the walk.
    void forEachSelected(const std::function<void(const ElementWidgetPtr &)> &op);
    void alignSelected(int which);
    void distributeSelected(bool horizontal);
    ElementConfigPtr stampNew(const std::shared_ptr<BaseElementConfig> &model) const;
    /// Runs `start` on every selected image element side by side, then takes one record.
    QCoro::Task<> eachImageThenRecord(std::function<QCoro::Task<>(ImageElementController &)> start);

    void hideMouseBox();
    /// After a data-source change of the element `elementId`: the elements showing its value
    /// follow, and one undo record is taken when asked.
    void sourcesChanged(const QString &elementId, bool record);

    // Declared before the document: the views and records are destroyed after it.
    QHash<ElementKey, ElementWidgetPtr> m_elementWidgetMap;
    ValueNotifier<QList<ElementWidgetPtr>, true> m_selectElementNotifier;
    ValueNotifier<ChoiceMode> m_choiceModeNotifier{ChoiceMode::Multiple};
    QList<ElementWidgetPtr> m_pendingDeselectList;
    QList<LabelEditorConfigPtr> m_redoList;
    QList<LabelEditorConfigPtr> m_recordList;
    bool m_canvasCanMove = true;
    bool m_isUploadTemplate = false;
    double m_printPxPoint = 10;
    SelectCallback m_onSelectChanged;
    BoxValueNotifier m_mouseBoxNotifier;
    ValueNotifier<bool> m_isPressCtrlNotifier{false};
    RightClickCallback m_onMouseRightClick;
    QPointF m_pointerOffset;
    ValueNotifier<LabelEditorConfigPtr> m_document;
    CanvasKey *m_canvas = nullptr;
    bool m_disposed = false;
    bool m_documentDirty = false;
    bool m_flushPosted = false;
    int m_gestureDepth = 0;
    QList<ElementKey> m_toldSelection;
    bool m_toldCanUndo = false;
    bool m_toldCanRedo = false;
};

/// Two views show the same element when their models' keys are equal.
bool isSameElement(const BaseElementWidget *a, const BaseElementWidget *b);

} // namespace zuno::editor
