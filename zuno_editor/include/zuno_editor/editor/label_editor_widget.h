#pragma once

#include "zuno_editor/editor/canvas_key.h"
#include "zuno_editor/editor/editor_canvas_geometry.h"
#include "zuno_editor/editor/text_element_input_widget.h"
#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/base/element_key.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QNativeGestureEvent;
class QTouchEvent;

namespace zuno::editor {

class EditorRulerHorizontalWidget;
class EditorRulerVerticalWidget;
class LabelEditorConfig;
class LabelEditorConfigController;
class LabelEditorMouseBoxWidget;
struct EditorPointerEvent;

/// The editor canvas: shows one label document and edits it with the pointer. It fits the label
/// box into the space it is given (20 pixels of padding), draws the label's ground and the element
/// views in document order under the pan and zoom, lays the millimetre rulers and the selection
/// box over them, and turns presses, drags, double clicks and pinches into selection, moves,
/// resizes and in-place text input. Each finished drag of an element takes one undo record.
/// While it exists it keeps the date ticker running, and it is the canvas of its controller.
/// The controller may be destroyed first (a screen owning it as a member and the canvas as a
/// child): the canvas then detaches, drops every element it held and paints nothing.
class LabelEditorWidget final : public QWidget, public CanvasKey
{
    Q_OBJECT
public:
    explicit LabelEditorWidget(LabelEditorConfigController &controller, QWidget *parent = nullptr);
    ~LabelEditorWidget() override;

    /// The controller shown, or nullptr once it has been destroyed.
    LabelEditorConfigController *controller() const { return m_controller; }
    /// Label box size, pan and zoom of the canvas.
    const CanvasPlacement &placement() const { return m_placement; }
    /// The in-place text input while an element is being typed into, else nullptr.
    TextElementInputWidget *textInputWidget() const { return m_textInput; }

    QSizeF canvasBoxSize() const override;
    QPointF canvasToWindow(const QPointF &canvasPoint) const override;
    double canvasZoom() const override { return m_placement.zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Building from the document.
    void documentChanged();
    void fitIfNeeded();
    void watchElementViews();
    void unwatchElementViews();
    void elementChanged();
    void updateLayers();
    void syncTextInput();
    void loadBackground();
    void paintElement(QPainter &painter, BaseElementWidget &view);
    void paintRecordedContent(QPainter &painter,
                              BaseElementWidget &view,
                              const ElementConfigPtr &model,
                              const QSizeF &size);

    // Raw pointer input.
    ElementWidgetPtr elementUnderPointer(const QPointF &windowPosition) const;
    void pointerDown(const EditorPointerEvent &event, bool ctrlHeld);
    void pointerMove(const EditorPointerEvent &event);
    void pointerUp(const EditorPointerEvent &event);

    // Gestures (window pixels).
    void dragStart(const QPointF &focalPoint, int pointerCount);
    void dragUpdate(const QPointF &delta, int pointerCount, double gestureScale);
    void dragEnd();
    void tapUp(const QPointF &position);
    void doubleTapDown(const QPointF &position);
    bool nativeGesture(QNativeGestureEvent *event);
    void touch(QTouchEvent *event);
    void beginPinch(const QPointF &centre);
    // The left button or one finger, in widget pixels.
    void pressAt(const QPointF &position, Qt::MouseButtons buttons, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers, bool secondOfDoubleClick);
    void moveTo(const QPointF &position, Qt::MouseButtons buttons);
    void releaseAt(const QPointF &position, Qt::MouseButtons buttons, Qt::MouseButton button);

    QPointF toWindow(const QPointF &localPoint) const;

    void controllerGone();

    QPointer<LabelEditorConfigController> m_controller;
    int m_controllerListener = 0;
    bool m_inGesture = false;
    std::shared_ptr<const LabelEditorConfig> m_previousDocument;
    bool m_fitted = false;
    CanvasPlacement m_placement;
    double m_zoomAtPinchStart = 1;

    ElementWidgetPtr m_movingElement;
    ElementWidgetPtr m_textInputElement;
    ElementWidgetPtr m_grabbedElement;
    std::optional<EditorHandle> m_grabbedHandle;
    bool m_pressOnSelection = false;
    bool m_lockedInSelection = false;

    // One-pointer press being tracked by the gesture handlers.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_doubleClickPress = false;
    QPointF m_lastWindowPosition;
    // Two-pointer gesture.
    bool m_pinching = false;
    double m_pinchScale = 1;
    double m_pinchStartDistance = 0;
    QPointF m_lastPinchCentre;
    // The last one-finger touch press, for double taps.
    QElapsedTimer m_lastTouchPress;
    QPointF m_lastTouchPosition;

    struct WatchedView
    {
        std::weak_ptr<BaseElementWidget> view;
        int listenerId = 0;
    };
    QHash<ElementKey, WatchedView> m_watched;

    // The content layer of each element as last drawn, with the model, size and pixels per
    // canvas pixel it was drawn for.
    struct RecordedContent
    {
        QImage picture;
        ElementConfigPtr model;
        QSizeF size;
        double scale = 0;
        QPointF fraction;
    };
    QHash<ElementKey, RecordedContent> m_recordedContent;

    // The label's ground picture: base64 text, or an address of the canvas image lists.
    struct BackgroundSource
    {
        QString base64;
        QString address;
        friend bool operator==(const BackgroundSource &, const BackgroundSource &) = default;
    };
    BackgroundSource m_backgroundSource;
    quint64 m_backgroundGeneration = 0;
    QImage m_backgroundImage;

    EditorRulerVerticalWidget *m_verticalRuler = nullptr;
    EditorRulerHorizontalWidget *m_horizontalRuler = nullptr;
    LabelEditorMouseBoxWidget *m_boxLayer = nullptr;
    QPointer<TextElementInputWidget> m_textInput;
};

} // namespace zuno::editor
