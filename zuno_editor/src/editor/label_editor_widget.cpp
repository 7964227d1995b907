#include "zuno_editor/editor/label_editor_widget.h"

#include "zuno_editor/editor/label_editor_config.h"
#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/editor/label_editor_controller_mouse_ext.h"
#include "zuno_editor/editor/label_editor_controller_ope_ext.h"
#include "zuno_editor/editor/label_editor_mouse_box_widget.h"
#include "zuno_editor/editor/ruler_view_painter.h"
#include "zuno_editor/editor/text_element_input_widget.h"
#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/date/date_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/element/text/text_element_controller.h"
#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/utils/timer_utils.h"

#include <log_util/log_util.h>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTouchEvent>
#include <QUrl>
#include <QtMath>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zuno::editor {

namespace {

constexpr QRgb areaColor = 0xFFEDF2F7;
constexpr QRgb selectionColor = 0xFF003591;
constexpr double minimumZoom = 0.1;
constexpr double maximumZoom = 1.0;

ElementConfigPtr modelOf(const BaseElementWidget &view)
{
    return view.controller().value();
}

/// A text element that may be typed into: its value is its content or one plain source.
bool acceptsTextInput(const BaseElementWidget &view)
{
    const auto text = view.controller().valueAs<TextElementConfig>();
    // Date texts are made by their format, never typed.
    if (!text || view.controller().valueAs<DateElementConfig>()) {
        return false;
    }
    return text->dataSourceList.isEmpty()
           || (text->dataSourceList.size() == 1
               && text->dataSourceList.first().type == TextDataSourceType::Normal);
}

/// The ground picture from base64 text or from an address through the shared image loader (which
/// fetches only http and https, checks each redirect, and caps time, size and decoding). A
/// picture that cannot be had gives a null image and a log line.
QCoro::Task<QImage> loadCanvasPicture(QString base64, QString address)
{
    try {
        if (!base64.isEmpty()) {
            auto decoding = ImageUtils::loader().loadImageByUint8List(QByteArray::fromBase64(base64.toLatin1()));
            co_return co_await decoding;
        }
        auto fetching = ImageUtils::loader().networkImageToUIImage(QUrl(address));
        co_return co_await fetching;
    } catch (const std::exception &e) {
        // Kept in release builds too: a missing background is worth a line in the log.
        qCWarning(lcEditor).noquote() << "canvas picture not shown:" << QString::fromUtf8(e.what());
    }
    co_return QImage();
}

} // namespace

LabelEditorWidget::LabelEditorWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(&controller)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Every paint covers the whole area (its colour first): what lies beneath need not be
    // painted again on each repaint of the canvas (every step of a drag).
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_verticalRuler = new EditorRulerVerticalWidget(this);
    m_horizontalRuler = new EditorRulerHorizontalWidget(this);
    if (!m_controller->canvasCanMove()) {
        m_boxLayer = new LabelEditorMouseBoxWidget(m_controller->mouseBoxNotifier(), this);
    }

    TimerUtils::instance().startTimer();
    m_controllerListener = m_controller->addListener([this] { documentChanged(); });
    // Runs once the controller is gone: nothing of it may be touched here.
    connect(m_controller.data(), &QObject::destroyed, this, [this] { controllerGone(); });
    documentChanged();
}

LabelEditorWidget::~LabelEditorWidget()
{
    delete m_textInput;
    if (m_controller) {
        if (m_inGesture) {
            m_controller->endGesture();
        }
        m_controller->removeListener(m_controllerListener);
        unwatchElementViews();
        m_controller->attachCanvas(nullptr);
        TimerUtils::instance().cancelTimer();
    }
}

void LabelEditorWidget::controllerGone()
{
    // The controller disposed of its element controllers and listeners; everything this canvas
    // kept of it is dropped without calling back.
    m_watched.clear();
    m_recordedContent.clear();
    m_movingElement.reset();
    m_textInputElement.reset();
    m_grabbedElement.reset();
    m_grabbedHandle.reset();
    m_previousDocument.reset();
    m_pressed = m_dragging = m_pinching = m_inGesture = false;
    if (m_textInput) {
        m_textInput->hide();
        m_textInput->deleteLater();
        m_textInput = nullptr;
    }
    if (m_boxLayer) {
        m_boxLayer->detach();
    }
    m_fitted = false;
    m_verticalRuler->hide();
    m_horizontalRuler->hide();
    TimerUtils::instance().cancelTimer();
    update();
}

QSizeF LabelEditorWidget::canvasBoxSize() const
{
    return QSizeF(m_placement.canvasWidth, m_placement.canvasHeight);
}

QPointF LabelEditorWidget::canvasToWindow(const QPointF &canvasPoint) const
{
    return toWindow(m_placement.toArea(canvasPoint));
}

QPointF LabelEditorWidget::toWindow(const QPointF &localPoint) const
{
    const QWidget *top = window();
    if (top == this) {
        return localPoint;
    }
    return localPoint + QPointF(mapTo(top, QPoint(0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Building from the document

void LabelEditorWidget::documentChanged()
{
    const auto document = m_controller->value();
    LogUtil::d(lcEditor(), QStringLiteral("LabelEditorWidget build -> ")
                             + QString::number(quintptr(document.get()), 16) + QLatin1Char(' ')
                             + document->toString());
    if (m_previousDocument
        && (document->width != m_previousDocument->width
            || document->height != m_previousDocument->height)) {
        m_fitted = false;
    } else if (m_previousDocument && m_fitted && document->scale != m_previousDocument->scale) {
        // A new scale centres the label again at that zoom, but keeps the canvas size: the
        // element boxes are in canvas pixels, so a canvas fitted anew to a window resized since
        // would change every element's size in millimetres (and save it so).
        m_placement = EditorCanvasGeometry::rezoom(m_placement, QSizeF(size()), document->scale);
    }
    m_previousDocument = document;
    fitIfNeeded();

    // Undo, redo and any replacement of the element list reach the views here: each view whose
    // element controller holds another model than the document gets the document's model.
    const auto models = document->elementConfigList;
    for (const ElementConfigPtr &model : models) {
        const ElementWidgetPtr view = m_controller->elementWidgetMap().value(model->key);
        if (view && view->controller().value() != model) {
            view->controller().setValue(model);
        }
    }
    watchElementViews();
    loadBackground();
    updateLayers();
    syncTextInput();
    update();
}

void LabelEditorWidget::fitIfNeeded()
{
    if (!m_controller) {
        return;
    }
    // The area is known once the widget has been laid out and shown; only then is the label
    // fitted, and later resizes keep the fit until the document's size or scale changes.
    if (m_fitted || !isVisible() || width() <= 2 * EditorCanvasGeometry::canvasPadding
        || height() <= 2 * EditorCanvasGeometry::canvasPadding) {
        return;
    }
    const auto document = m_controller->value();
    if (!(document->width > 0) || !(document->height > 0)) {
        return;
    }
    m_placement = EditorCanvasGeometry::fit(QSizeF(size()), document->width, document->height,
                                            document->scale);
    m_fitted = true;
    m_controller->attachCanvas(this);
}

void LabelEditorWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wasFitted = m_fitted;
    fitIfNeeded();
    if (!wasFitted && m_fitted) {
        documentChanged();
        return;
    }
    updateLayers();
}

void LabelEditorWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_fitted) {
        fitIfNeeded();
        if (m_fitted) {
            documentChanged();
        }
    }
}

void LabelEditorWidget::watchElementViews()
{
    // Every view of the document repaints the canvas when its element changes.
    QHash<ElementKey, WatchedView> kept;
    const auto &map = m_controller->elementWidgetMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const ElementWidgetPtr &view = it.value();
        auto watched = m_watched.find(it.key());
        if (watched != m_watched.end() && watched->view.lock() == view) {
            kept.insert(it.key(), *watched);
            m_watched.erase(watched);
            continue;
        }
        const int id = view->controller().addListener([this] { elementChanged(); });
        kept.insert(it.key(), WatchedView{view, id});
    }
    unwatchElementViews();
    m_watched = std::move(kept);
    for (auto it = m_recordedContent.begin(); it != m_recordedContent.end();) {
        it = map.contains(it.key()) ? std::next(it) : m_recordedContent.erase(it);
    }
}

void LabelEditorWidget::unwatchElementViews()
{
    for (const WatchedView &watched : std::as_const(m_watched)) {
        if (const auto view = watched.view.lock()) {
            view->controller().removeListener(watched.listenerId);
        }
    }
    m_watched.clear();
}

void LabelEditorWidget::elementChanged()
{
    syncTextInput();
    update();
}

void LabelEditorWidget::updateLayers()
{
    if (!m_controller) {
        return;
    }
    const QRect area = rect();
    m_verticalRuler->setGeometry(area);
    m_horizontalRuler->setGeometry(area);
    if (m_boxLayer) {
        m_boxLayer->setGeometry(area);
    }
    m_verticalRuler->setVisible(m_fitted);
    m_horizontalRuler->setVisible(m_fitted);
    if (!m_fitted) {
        return;
    }
    const auto document = m_controller->value();
    const QSizeF canvas = canvasBoxSize();
    const double pixelsPerMm = document->width > 0 ? canvas.width() / document->width : 0;
    const QPointF origin = m_placement.rulerOrigin();
    m_verticalRuler->setRuler(canvas, pixelsPerMm, m_placement.zoom, origin.y());
    m_horizontalRuler->setRuler(canvas, pixelsPerMm, m_placement.zoom, origin.x());
    if (m_textInput && m_textInputElement) {
        syncTextInput();
    }
}

void LabelEditorWidget::syncTextInput()
{
    ElementWidgetPtr typing;
    if (m_fitted) {
        for (const ElementWidgetPtr &view : m_controller->getElementList()) {
            if (EditorCanvasGeometry::isTextElementInput(*view)) {
                typing = view;
                break;
            }
        }
    }
    if (m_textInput && (!typing || !isSameElement(m_textInput->elementView().get(), typing.get()))) {
        // The field may be the one calling us (a keystroke that ended the input): let it finish.
        m_textInput->hide();
        m_textInput->deleteLater();
        m_textInput = nullptr;
    }
    if (!typing) {
        return;
    }
    if (!m_textInput) {
        m_textInput = new TextElementInputWidget(*m_controller, typing, this);
        m_textInput->stackUnder(m_verticalRuler);
    }
    const ElementConfigPtr model = modelOf(*typing);
    const QPointF topLeft = m_placement.toArea(QPointF(model->x, model->y));
    const QSizeF boxSize = QSizeF(model->width, model->height * 1.3) * m_placement.zoom;
    m_textInput->setZoom(m_placement.zoom);
    m_textInput->setGeometry(QRectF(topLeft, boxSize).toRect());
    m_textInput->show();
}

void LabelEditorWidget::loadBackground()
{
    const auto document = m_controller->value();
    BackgroundSource wanted;
    if (!document->background.isEmpty()) {
        wanted.base64 = document->background;
    } else {
        const QStringList &addresses = document->canvasImageUrlList.isEmpty()
                                           ? document->recordCanvasImageList
                                           : document->canvasImageUrlList;
        // An index outside the list shows no picture.
        if (document->canvasImageIndex >= 0 && document->canvasImageIndex < addresses.size()) {
            wanted.address = addresses.at(document->canvasImageIndex);
        }
    }
    if (wanted == m_backgroundSource) {
        return;
    }
    m_backgroundSource = wanted;
    const quint64 generation = ++m_backgroundGeneration;
    if (wanted.base64.isEmpty()) {
        // A picture by address shows once it has arrived; until then, and when it cannot be
        // had, the label stays white.
        m_backgroundImage = QImage();
    }
    if (wanted.base64.isEmpty() && wanted.address.isEmpty()) {
        return;
    }
    // Fetching and decoding run off the user-interface thread; only the newest request is shown.
    QCoro::connect(loadCanvasPicture(wanted.base64, wanted.address), this,
                   [this, generation](const QImage &picture) {
                       if (generation != m_backgroundGeneration) {
                           return;
                       }
                       // A base64 picture that does not decode keeps the previous one.
                       if (!picture.isNull() || !m_backgroundSource.address.isEmpty()) {
                           m_backgroundImage = picture;
                       }
                       update();
                   });
}

// ---------------------------------------------------------------------------------------------
// Painting

void LabelEditorWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(areaColor));
    if (!m_fitted || !m_controller) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto document = m_controller->value();
    // Symbols are laid out on the printer's dots, so the canvas shows them as wide as they print.
    const double ratio = m_controller->getCanvasRatio();
    const SymbolDotGrid symbolGrid(ratio > 0 ? defaultSymbolDpi / 25.4 / ratio : 0);

    painter.save();
    painter.setTransform(m_placement.transform(), true);
    const QRectF labelBox(QPointF(0, 0), canvasBoxSize());
    // White until a ground picture is shown, also while one loads or when it cannot be had.
    if (m_backgroundImage.isNull()) {
        painter.fillRect(labelBox, Qt::white);
    } else {
        // Fill the box, cropped to its aspect.
        const QSizeF imageSize = m_backgroundImage.size();
        const QSizeF cover = imageSize.scaled(labelBox.size(), Qt::KeepAspectRatioByExpanding);
        const double factor = imageSize.width() / cover.width();
        const QSizeF sourceSize = labelBox.size() * factor;
        const QRectF source(QPointF((imageSize.width() - sourceSize.width()) / 2,
                                    (imageSize.height() - sourceSize.height()) / 2),
                            sourceSize);
        painter.drawImage(labelBox, m_backgroundImage, source);
    }
    for (const ElementConfigPtr &model : document->elementConfigList) {
        const ElementWidgetPtr view = m_controller->elementWidgetMap().value(model->key);
        if (view) {
            paintElement(painter, *view);
        }
    }
    painter.restore();
}

void LabelEditorWidget::paintElement(QPainter &painter, BaseElementWidget &view)
{
    const ElementConfigPtr model = modelOf(view);
    painter.save();
    painter.translate(model->x, model->y);
    if (EditorCanvasGeometry::isTextElementInput(view)) {
        // The field lies over the element; its right and bottom handles reach past it.
        const QSizeF box(model->width, model->height * 1.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(selectionColor));
        const double r = model->handleRadius;
        if (model->showROpe) {
            painter.drawEllipse(QPointF(box.width(), box.height() / 2), r, r);
        }
        if (model->showBOpe) {
            painter.drawEllipse(QPointF(box.width() / 2, box.height()), r, r);
        }
        painter.restore();
        return;
    }
    const QSizeF size(model->width, model->height);
    const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model);
    if (text && text->textArrangeType == TextArrangeType::Arc) {
        // Content and frame of an arc text turn together about its centre.
        view.paint(painter, size, canvasBoxSize());
    } else {
        paintRecordedContent(painter, view, model, size);
        view.paintFrame(painter, size, canvasBoxSize());
    }
    painter.restore();
}

void LabelEditorWidget::paintRecordedContent(QPainter &painter,
                                             BaseElementWidget &view,
                                             const ElementConfigPtr &model,
                                             const QSizeF &size)
{
    // The content is drawn once into a picture at the pixels it is shown at and reused until
    // its repaint check asks for a new drawing (or the zoom changes): a repaint after a move, a
    // selection or another element's change encodes no symbol and lays out no text again.
    const QTransform world = painter.worldTransform();
    const double scale = std::hypot(world.m11(), world.m12()) * devicePixelRatioF();
    // Room around the box for what a content draws past it (strokes, a barcode's text), and
    // for the whole turn of a content at an angle that is no multiple of 90 degrees.
    const bool upright = std::fmod(model->rotate, 90.0) == 0;
    const double margin = upright ? std::max(size.width(), size.height()) / 10 + 4
                                  : std::hypot(size.width(), size.height()) + 4;
    const QRectF area(-margin, -margin, size.width() + 2 * margin, size.height() + 2 * margin);
    const QSize pixels(qCeil(area.width() * scale), qCeil(area.height() * scale));
    if (!(scale > 0) || qint64(pixels.width()) * pixels.height() > 16 * 1024 * 1024) {
        m_recordedContent.remove(model->key);
        view.paintContent(painter, size);
        return;
    }
    // The drawing keeps the content's place within a device pixel, so that it shows exactly
    // where a direct drawing would.
    const QPointF origin = world.map(area.topLeft()) * devicePixelRatioF();
    const QPoint whole(qFloor(origin.x()), qFloor(origin.y()));
    const QPointF fraction = origin - QPointF(whole);
    RecordedContent &recorded = m_recordedContent[model->key];
    if (!recorded.model || recorded.size != size || recorded.scale != scale || recorded.fraction != fraction
        || (recorded.model != model && view.shouldRepaintContent(recorded.model))) {
        QImage picture(pixels + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter recorder(&picture);
        recorder.translate(fraction);
        recorder.scale(scale, scale);
        recorder.translate(margin, margin);
        view.paintContent(recorder, size);
        recorder.end();
        recorded.picture = picture;
        recorded.size = size;
        recorded.scale = scale;
        recorded.fraction = fraction;
    }
    // The next check compares with the model last shown, as a layer with the one it replaces.
    recorded.model = model;
    // Drawn pixel for pixel: no scaling pass per frame.
    painter.save();
    painter.resetTransform();
    painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
    painter.drawImage(whole, recorded.picture);
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Raw pointer input: selection, the box, table cells, the right button

ElementWidgetPtr LabelEditorWidget::elementUnderPointer(const QPointF &windowPosition) const
{
    const QList<ElementWidgetPtr> views = m_controller->getElementList();
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        if (EditorCanvasGeometry::elementRectContains(this, **it, m_placement.zoom, windowPosition)) {
            return *it;
        }
    }
    return nullptr;
}

void LabelEditorWidget::pointerDown(const EditorPointerEvent &event, bool ctrlHeld)
{
    LogUtil::d(lcEditor(), QStringLiteral("Mouse onPointerDown"));
    const ElementWidgetPtr element = elementUnderPointer(event.windowPosition);
    if (ctrlHeld || m_controller->isPressCtrl()) {
        if (element) {
            m_controller->hotKeySelectElement(element);
        }
        return;
    }
    if (event.buttons == Qt::LeftButton) {
        if (element) {
            m_controller->mouseChickElementBoxPointerStart(event, element);
        } else {
            m_controller->cleanTableTextSelected();
            m_controller->mouseChickCanvasBoxPointerStart(event);
        }
    } else if (event.buttons == Qt::RightButton) {
        m_controller->mouseRightClick(event.windowPosition, element);
    }
}

void LabelEditorWidget::pointerMove(const EditorPointerEvent &event)
{
    LogUtil::d(lcEditor(), QStringLiteral("Mouse onPointerMove"));
    if (event.buttons == Qt::LeftButton && m_controller->mouseBoxNotifier().value().isShowBox) {
        m_controller->updateMouseBoxPointerMove(event);
    }
}

void LabelEditorWidget::pointerUp(const EditorPointerEvent &event)
{
    LogUtil::d(lcEditor(), QStringLiteral("Mouse onPointerUp"));
    m_controller->updateMouseBoxPointerUp(event, m_placement.zoom);
}

void LabelEditorWidget::mousePressEvent(QMouseEvent *event)
{
    pressAt(event->position(), event->buttons(), event->button(), event->modifiers(), false);
    event->accept();
}

void LabelEditorWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: the raw handlers see it as a press, the gesture
    // handlers as a double tap, and its release ends no tap.
    pressAt(event->position(), event->buttons(), event->button(), event->modifiers(), true);
    event->accept();
}

void LabelEditorWidget::mouseMoveEvent(QMouseEvent *event)
{
    moveTo(event->position(), event->buttons());
}

void LabelEditorWidget::mouseReleaseEvent(QMouseEvent *event)
{
    releaseAt(event->position(), event->buttons(), event->button());
}

void LabelEditorWidget::pressAt(const QPointF &position,
                                Qt::MouseButtons buttons,
                                Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers,
                                bool secondOfDoubleClick)
{
    if (!m_controller) {
        return;
    }
    const EditorPointerEvent pointer{position, toWindow(position), buttons};
    pointerDown(pointer, modifiers.testFlag(Qt::ControlModifier));
    if (button != Qt::LeftButton || m_pinching) {
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_doubleClickPress = secondOfDoubleClick;
    m_lastWindowPosition = pointer.windowPosition;
    if (secondOfDoubleClick) {
        doubleTapDown(pointer.windowPosition);
    } else {
        LogUtil::d(lcEditor(), QStringLiteral("onTapDown details -> ")
                                 + QString::number(pointer.windowPosition.x()) + QLatin1Char(',')
                                 + QString::number(pointer.windowPosition.y()));
    }
}

void LabelEditorWidget::moveTo(const QPointF &position, Qt::MouseButtons buttons)
{
    if (!m_controller) {
        return;
    }
    const EditorPointerEvent pointer{position, toWindow(position), buttons};
    pointerMove(pointer);
    if (!m_pressed || m_pinching) {
        return;
    }
    if (!m_dragging) {
        const QPointF moved = pointer.windowPosition - m_lastWindowPosition;
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
            return;
        }
        m_dragging = true;
        dragStart(m_lastWindowPosition, 1);
    }
    const QPointF delta = pointer.windowPosition - m_lastWindowPosition;
    m_lastWindowPosition = pointer.windowPosition;
    dragUpdate(delta, 1, 1);
}

void LabelEditorWidget::releaseAt(const QPointF &position,
                                  Qt::MouseButtons buttons,
                                  Qt::MouseButton button)
{
    if (!m_controller) {
        return;
    }
    const EditorPointerEvent pointer{position, toWindow(position), buttons};
    pointerUp(pointer);
    if (button != Qt::LeftButton || !m_pressed) {
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        dragEnd();
    } else if (!m_doubleClickPress) {
        tapUp(pointer.windowPosition);
    } else {
        LogUtil::d(lcEditor(), QStringLiteral("onDoubleTap"));
    }
    m_doubleClickPress = false;
}

// ---------------------------------------------------------------------------------------------
// Gestures

void LabelEditorWidget::dragStart(const QPointF &focalPoint, int pointerCount)
{
    if (!m_inGesture) {
        // The many element changes of one drag reach the screen as one document change.
        m_inGesture = true;
        m_controller->beginGesture();
    }
    LogUtil::d(lcEditor(), QStringLiteral("onScaleStart details -> ")
                             + QString::number(focalPoint.x()) + QLatin1Char(',')
                             + QString::number(focalPoint.y()) + QStringLiteral(" pointers ")
                             + QString::number(pointerCount));
    if (pointerCount > 1) {
        m_zoomAtPinchStart = m_placement.zoom;
        return;
    }
    m_movingElement = nullptr;
    m_grabbedElement = nullptr;
    m_grabbedHandle.reset();
    const QList<ElementWidgetPtr> views = m_controller->getElementList();
    for (auto it = views.crbegin(); it != views.crend() && !m_movingElement && !m_grabbedHandle;
         ++it) {
        const ElementWidgetPtr &view = *it;
        const ElementConfigPtr model = modelOf(*view);
        if (model->isSelected) {
            const bool flags[] = {model->showTOpe,  model->showLOpe,  model->showROpe,
                                  model->showBOpe,  model->showTLOpe, model->showTROpe,
                                  model->showBLOpe, model->showBROpe};
            for (size_t i = 0; i < EditorCanvasGeometry::dragHandleOrder.size(); ++i) {
                const EditorHandle handle = EditorCanvasGeometry::dragHandleOrder[i];
                if (flags[i]
                    && LabelEditorControllerOpeExt::isCheckElementOpeRect(*m_controller, *view,
                                                                          handle, focalPoint)) {
                    m_grabbedHandle = handle;
                    m_grabbedElement = view;
                    break;
                }
            }
            if (m_grabbedHandle) {
                break;
            }
        }
        if (EditorCanvasGeometry::elementRectContains(this, *view, m_placement.zoom, focalPoint)) {
            m_movingElement = view;
        }
    }
    m_controller->gestureTapDown(m_movingElement);
    const QList<ElementWidgetPtr> selection = m_controller->selectElementList();
    m_lockedInSelection = std::any_of(selection.begin(), selection.end(),
                                      [](const ElementWidgetPtr &v) { return modelOf(*v)->isLock; });
    m_pressOnSelection = std::any_of(selection.begin(), selection.end(), [&](const ElementWidgetPtr &v) {
        return EditorCanvasGeometry::elementRectContains(this, *v, m_placement.zoom, focalPoint);
    });
}

void LabelEditorWidget::dragUpdate(const QPointF &delta, int pointerCount, double gestureScale)
{
    LogUtil::d(lcEditor(), QStringLiteral("onScaleUpdate"));
    if (m_controller->canvasCanMove() && !m_pressOnSelection) {
        if (pointerCount > 1) {
            m_placement.zoom =
                std::clamp(m_zoomAtPinchStart * gestureScale, minimumZoom, maximumZoom);
        }
        m_placement.panX += delta.x() / m_placement.zoom;
        m_placement.panY += delta.y() / m_placement.zoom;
        updateLayers();
        update();
        return;
    }
    if (m_lockedInSelection || !m_pressOnSelection) {
        return;
    }
    const double z = m_placement.zoom;
    const double dx = delta.x() / z;
    const double dy = delta.y() / z;
    if (m_movingElement) {
        m_movingElement->controller().updateShowGuideline(true);
    }
    if (m_textInputElement) {
        m_textInputElement->controller().updateIsInput(false);
    }
    if (m_controller->choiceMode() == ChoiceMode::Multiple) {
        const QList<ElementWidgetPtr> selection = m_controller->selectElementList();
        for (const ElementWidgetPtr &view : selection) {
            const ElementConfigPtr model = modelOf(*view);
            if (!model->isLock) {
                view->controller().setValue(
                    model->copyWithBase({.x = model->x + dx, .y = model->y + dy}));
            }
        }
        return;
    }
    if (m_movingElement) {
        const ElementConfigPtr m = modelOf(*m_movingElement);
        m_movingElement->controller().updateXY(m->x + dx, m->y + dy);
        return;
    }
    if (!m_grabbedHandle || !m_grabbedElement) {
        return;
    }
    BaseElementController &element = m_grabbedElement->controller();
    const ElementConfigPtr m = element.value();
    const double grownWidth = std::max(m->minWidth, m->width + dx);
    const double shrunkWidth = std::max(m->minWidth, m->width - dx);
    const double grownHeight = std::max(m->minHeight, m->height + dy);
    const double shrunkHeight = std::max(m->minHeight, m->height - dy);
    switch (*m_grabbedHandle) {
    case EditorHandle::T:
        element.updateYH(m->y + dy, shrunkHeight);
        break;
    case EditorHandle::L:
        element.updateXW(m->x + dx, shrunkWidth);
        break;
    case EditorHandle::R:
        element.updateWidth(grownWidth);
        break;
    case EditorHandle::B:
        element.updateHeight(grownHeight);
        break;
    case EditorHandle::TL:
        element.updateXYWH(m->x + dx, m->y + dy, shrunkWidth, shrunkHeight, OpePointType::TopLeft);
        break;
    case EditorHandle::TR:
        element.updateXYWH(m->x, m->y + dy, grownWidth, shrunkHeight, OpePointType::TopRight);
        break;
    case EditorHandle::BL:
        element.updateXYWH(m->x + dx, m->y, shrunkWidth, grownHeight, OpePointType::BottomLeft);
        break;
    case EditorHandle::BR:
        element.updateSize(grownWidth, grownHeight);
        break;
    }
}

void LabelEditorWidget::dragEnd()
{
    LogUtil::d(lcEditor(), QStringLiteral("onScaleEnd"));
    m_controller->gestureDragEnd();
    // The guide lines go before the record is taken, so that no record (and no undo) brings
    // back an element still showing them.
    if (m_movingElement) {
        m_movingElement->controller().updateShowGuideline(false);
    }
    if (m_movingElement || m_grabbedHandle) {
        m_controller->addRecords();
    }
    m_movingElement = nullptr;
    m_grabbedElement = nullptr;
    m_grabbedHandle.reset();
    if (m_inGesture) {
        m_inGesture = false;
        m_controller->endGesture();
    }
}

void LabelEditorWidget::tapUp(const QPointF &position)
{
    LogUtil::d(lcEditor(), QStringLiteral("onTapUp details -> ") + QString::number(position.x())
                             + QLatin1Char(',') + QString::number(position.y())
                             + QStringLiteral(" }"));
    m_controller->gestureTapUp();
    const QList<ElementWidgetPtr> views = m_controller->getElementList();
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        const ElementWidgetPtr &view = *it;
        if (!view->controller().valueAs<TextElementConfig>() || !modelOf(*view)->isInput) {
            continue;
        }
        if (!EditorCanvasGeometry::elementRectContains(this, *view, m_placement.zoom, position)) {
            view->controller().updateIsInput(false);
        }
    }
    m_textInputElement = nullptr;
}

void LabelEditorWidget::doubleTapDown(const QPointF &position)
{
    LogUtil::d(lcEditor(), QStringLiteral("onDoubleTapDown details -> ")
                             + QString::number(position.x()) + QLatin1Char(',')
                             + QString::number(position.y()));
    const QList<ElementWidgetPtr> views = m_controller->getElementList();
    for (const ElementWidgetPtr &view : views) {
        if (modelOf(*view)->isInput) {
            view->controller().updateIsInput(false);
        }
    }
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        if (EditorCanvasGeometry::elementRectContains(this, **it, m_placement.zoom, position)) {
            if (acceptsTextInput(**it)) {
                (*it)->controller().updateIsInput(true);
                m_textInputElement = *it;
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Two-finger gestures: a touch pinch, or a trackpad's native zoom

bool LabelEditorWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::NativeGesture:
        if (nativeGesture(static_cast<QNativeGestureEvent *>(event))) {
            return true;
        }
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent *>(event));
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void LabelEditorWidget::beginPinch(const QPointF &centre)
{
    // A one-finger drag in progress ends before the pinch takes over. The pinch starts with no
    // press on the selection: what an earlier press hit must not turn the pinch into a move.
    if (m_pressed && m_dragging) {
        dragEnd();
    }
    m_pressed = false;
    m_dragging = false;
    m_doubleClickPress = false;
    m_pressOnSelection = false;
    m_lockedInSelection = false;
    m_pinching = true;
    m_pinchScale = 1;
    m_lastPinchCentre = centre;
    dragStart(centre, 2);
}

bool LabelEditorWidget::nativeGesture(QNativeGestureEvent *event)
{
    if (!m_controller) {
        return false;
    }
    const QPointF centre = toWindow(event->position());
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        if (!m_pinching) {
            beginPinch(centre);
        }
        m_pinchScale *= 1 + event->value();
        dragUpdate(centre - m_lastPinchCentre, 2, m_pinchScale);
        m_lastPinchCentre = centre;
        return true;
    case Qt::EndNativeGesture:
        if (m_pinching) {
            m_pinching = false;
            dragEnd();
        }
        return true;
    default:
        return false;
    }
}

void LabelEditorWidget::touch(QTouchEvent *event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    // Touches are read here rather than through Qt's pinch recogniser, which may see one touch
    // sequence more than once and then multiplies its scale steps: the zoom follows the
    // distance between the first two fingers since the pinch began. One finger acts as the
    // left mouse button.
    event->accept();
    QList<QPointF> down;
    for (const QEventPoint &point : event->points()) {
        if (point.state() != QEventPoint::Released) {
            down.append(point.position());
        }
    }
    const bool ended = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (!m_pinching && !ended && down.size() >= 2) {
        m_pinchStartDistance = QLineF(down[0], down[1]).length();
        beginPinch(toWindow((down[0] + down[1]) / 2));
        return;
    }
    if (m_pinching) {
        if (down.size() >= 2 && !ended) {
            const QPointF centre = toWindow((down[0] + down[1]) / 2);
            const double distance = QLineF(down[0], down[1]).length();
            const double scale = m_pinchStartDistance > 0 ? distance / m_pinchStartDistance : 1;
            dragUpdate(centre - m_lastPinchCentre, 2, scale);
            m_lastPinchCentre = centre;
        } else if (ended) {
            // The pinch lasts until the last finger is lifted.
            m_pinching = false;
            dragEnd();
        }
        return;
    }
    if (event->points().isEmpty()) {
        return;
    }
    const QEventPoint &point = event->points().first();
    switch (event->type()) {
    case QEvent::TouchBegin: {
        const QPointF at = point.position();
        const bool second = m_lastTouchPress.isValid()
                            && m_lastTouchPress.elapsed()
                                   < QGuiApplication::styleHints()->mouseDoubleClickInterval()
                            && (at - m_lastTouchPosition).manhattanLength()
                                   <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
        m_lastTouchPosition = at;
        if (second) {
            m_lastTouchPress.invalidate();
        } else {
            m_lastTouchPress.start();
        }
        pressAt(at, Qt::LeftButton, Qt::LeftButton, event->modifiers(), second);
        break;
    }
    case QEvent::TouchUpdate:
        moveTo(point.position(), Qt::LeftButton);
        break;
    case QEvent::TouchEnd:
        releaseAt(point.position(), Qt::NoButton, Qt::LeftButton);
        break;
    case QEvent::TouchCancel:
        if (m_pressed && m_dragging) {
            dragEnd();
        }
        m_pressed = false;
        m_dragging = false;
        break;
    default:
        break;
    }
}

} // namespace zuno::editor
