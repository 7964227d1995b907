#include "widget/overlay_dialog.h"

#include "common/provider.h"
#include "common/text_style_builder.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPropertyAnimation>
#include <QQueue>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tessivane {

namespace {

constexpr int kFadeMs = 200;
constexpr int kToastMs = 2000;
constexpr int kToastBottomGap = 60;
const char *const kOverlayName = "tessivane_overlay";
const char *const kFloatingName = "tessivane_floating";
const char *const kNoticeProperty = "tessivane_notice";

QPointer<QWidget> &configuredHost()
{
    static QPointer<QWidget> host;
    return host;
}

bool isOverlayLayer(const QWidget *widget)
{
    return widget != nullptr && widget->objectName() == QLatin1String(kOverlayName);
}

bool isFloating(const QWidget *widget)
{
    return widget != nullptr && widget->objectName() == QLatin1String(kFloatingName);
}

/// Whether layers fade here; platforms that draw nowhere show and hide them at once.
bool canFade()
{
    static const bool fades = QGuiApplication::platformName() != QLatin1String("offscreen")
                              && QGuiApplication::platformName() != QLatin1String("minimal");
    return fades;
}

/// Fades `widget` from clear to opaque; `then` runs at the end (or at once where nothing fades).
void fade(QWidget *widget, bool in, std::function<void()> then = {})
{
    if (!canFade()) {
        if (then) {
            then();
        }
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(in ? 0.0 : 1.0);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(kFadeMs);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, in, then] {
        // An effect draws its widget through a picture of it: gone once it has done its work.
        if (in) {
            widget->setGraphicsEffect(nullptr);
        }
        if (then) {
            then();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

/// The window an overlay goes into for `opener` (any view, or none): the window the opener is
/// in when it is on screen, else the host window. None when no window is there yet.
QWidget *windowFor(QWidget *opener)
{
    QWidget *window = opener != nullptr ? opener->window() : nullptr;
    if (window == nullptr || !window->isVisible()) {
        window = OverlayDialog::hostWindow();
    }
    return window != nullptr && window->isVisible() ? window : nullptr;
}

class OverlayLayer;
OverlayLayer *topLayerOf(const QWidget *window);
void restack(QWidget *window);

/// One open entry: a layer laid over the whole content of its window as a child of it, painting
/// the mask and holding the view. It dims, moves and closes with its window, and takes the
/// window's input while it is on top: clicks land on it, keys stay in it and the window's
/// shortcuts wait. Without a window (before the first one shows) it is a frameless window of
/// its own over the screen.
class OverlayLayer final : public QWidget
{
public:
    OverlayLayer(QString tag, QWidget *view, OverlayOptions options, QWidget *opener, QWidget *window)
        : QWidget(window, window != nullptr ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_tag(std::move(tag))
        , m_view(view)
        , m_options(std::move(options))
        , m_previousFocus(QApplication::focusWidget())
    {
        setObjectName(QLatin1String(kOverlayName));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::ArrowCursor);
        if (window == nullptr) {
            setAttribute(Qt::WA_TranslucentBackground);
            setWindowModality(Qt::ApplicationModal);
        } else {
            window->installEventFilter(this);
        }
        if (opener != nullptr) {
            // The view finds the state machines of the view that opened it.
            setLookupParent(this, opener);
        }
        m_view->setParent(this);
        m_view->adjustSize();
        m_view->installEventFilter(this);
        followWindow();
    }

    QWidget *view() const { return m_view; }
    const OverlayOptions &options() const { return m_options; }
    QWidget *previousFocus() const { return m_previousFocus; }

    /// Gives the keyboard to the layer: to the view's first field, else to the layer itself.
    void takeFocus()
    {
        if (QWidget *first = focusables().value(0)) {
            first->setFocus(Qt::ActiveWindowFocusReason);
        } else {
            setFocus(Qt::ActiveWindowFocusReason);
        }
    }

    /// Whether `widget` belongs to this layer (it or something in it).
    bool holds(const QWidget *widget) const { return widget == this || isAncestorOf(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize) {
                followWindow();
            } else if (event->type() == QEvent::ChildAdded) {
                // A view added to the window later would lie above the overlays.
                QPointer<QWidget> window = parentWidget();
                QTimer::singleShot(0, window, [window] {
                    if (window) {
                        restack(window);
                    }
                });
            }
        } else if (watched == m_view && event->type() == QEvent::Resize) {
            // A view whose texts changed in place stays centred (or attached).
            placeView();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QColor mask = m_options.maskColor;
        if (mask.alpha() == 0) {
            if (!isWindow()) {
                return;
            }
            // A clear window still paints a trace, so clicks on it stay with it everywhere.
            mask = QColor(0, 0, 0, 1);
        }
        QPainter(this).fillRect(rect(), mask);
    }

    void resizeEvent(QResizeEvent *) override { placeView(); }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_options.clickMaskDismiss && !m_view->geometry().contains(event->position().toPoint())) {
            OverlayDialog::dismiss(m_tag);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys the view leaves end here, not in the window behind.
        event->accept();
        if (event->key() == Qt::Key_Escape && m_options.backDismiss) {
            OverlayDialog::dismiss(m_tag);
        }
    }
    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }

    bool focusNextPrevChild(bool next) override
    {
        if (!isVisible()) {
            // Closing: the keyboard leaves as from any hidden widget.
            return QWidget::focusNextPrevChild(next);
        }
        // Tab goes round the fields of the view, never to the window behind.
        const QList<QWidget *> fields = focusables();
        if (fields.isEmpty()) {
            setFocus(Qt::TabFocusReason);
            return true;
        }
        const qsizetype at = fields.indexOf(QApplication::focusWidget());
        const qsizetype count = fields.size();
        const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        fields.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    void closeEvent(QCloseEvent *event) override
    {
        // Closing the window of a layer by other means is a close of the entry.
        event->ignore();
        OverlayDialog::dismiss(m_tag);
    }

private:
    /// The widgets of the view that Tab reaches, in the window's focus order.
    QList<QWidget *> focusables() const
    {
        QList<QWidget *> fields;
        for (QWidget *w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0) {
                fields.append(w);
            }
        }
        return fields;
    }

    void followWindow()
    {
        if (QWidget *window = parentWidget()) {
            setGeometry(window->rect());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            setGeometry(screen->availableGeometry());
        }
        placeView();
    }

    void placeView()
    {
        const QSize size = m_view->size();
        QPoint at;
        if (m_options.attachTarget) {
            const QRect target(mapFromGlobal(m_options.attachTarget->topLeft()), m_options.attachTarget->size());
            const int below = target.top() + target.height();
            if (m_options.attachAlignment & Qt::AlignRight) {
                at = QPoint(target.left() + target.width(), below);
            } else {
                at = QPoint(target.left() + (target.width() - size.width()) / 2, below);
            }
            // A pop-up stays inside the window.
            at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
            at.setY(std::clamp(at.y(), 0, std::max(0, height() - size.height())));
        } else {
            at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
        }
        m_view->move(at);
    }

    QString m_tag;
    QWidget *m_view;
    OverlayOptions m_options;
    QPointer<QWidget> m_previousFocus;
};

struct Entry
{
    QString tag;
    QPointer<OverlayLayer> layer;
    std::shared_ptr<QPromise<std::any>> promise;
    std::function<void()> onDismiss;
};

QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}

OverlayLayer *topLayerOf(const QWidget *window)
{
    const QList<Entry> &list = entries();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        OverlayLayer *layer = list.at(i).layer;
        if (layer != nullptr && layer->parentWidget() == window) {
            return layer;
        }
    }
    return nullptr;
}

/// The notice and toast widgets in the order they were made.
QList<QPointer<QWidget>> &floating()
{
    static QList<QPointer<QWidget>> widgets;
    widgets.removeAll(nullptr);
    return widgets;
}

/// Puts the window's overlays above its content in the order they opened, the notices above all.
void restack(QWidget *window)
{
    for (const Entry &entry : entries()) {
        if (entry.layer && entry.layer->parentWidget() == window) {
            entry.layer->raise();
        }
    }
    for (const QPointer<QWidget> &notice : floating()) {
        if (notice && notice->parentWidget() == window) {
            notice->raise();
        }
    }
}

/// Keeps the keyboard and the shortcuts of a window with overlays in its top overlay.
class ModalGuard final : public QObject
{
public:
    static void install()
    {
        static ModalGuard *guard = nullptr;
        if (guard != nullptr) {
            return;
        }
        guard = new ModalGuard(qApp);
        qApp->installEventFilter(guard);
        QObject::connect(qApp, &QApplication::focusChanged, guard, [](QWidget *, QWidget *now) {
            if (now == nullptr || isOverlayLayer(now)) {
                return;
            }
            OverlayLayer *top = topLayerOf(now->window());
            if (top != nullptr && !top->holds(now)) {
                top->takeFocus();
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut) {
            return false;
        }
        QWidget *owner = nullptr;
        if (auto *shortcut = qobject_cast<QShortcut *>(watched)) {
            owner = qobject_cast<QWidget *>(shortcut->parent());
        } else if (auto *action = qobject_cast<QAction *>(watched)) {
            owner = qobject_cast<QWidget *>(action->parent());
        }
        if (owner == nullptr) {
            return false;
        }
        // A shortcut of the window behind an overlay waits until the overlay closes.
        OverlayLayer *top = topLayerOf(owner->window());
        return top != nullptr && !top->holds(owner);
    }

private:
    using QObject::QObject;
};

/// Takes the entry out of the list, runs its close callback and completes its future.
void finish(qsizetype index, const std::any &result)
{
    Entry entry = entries().takeAt(index);
    if (entry.onDismiss) {
        entry.onDismiss();
    }
    entry.promise->addResult(result);
    entry.promise->finish();
}

/// A widget above everything in its window that takes no input: the home of notices and
/// toasts (a window of its own while no window is there).
QWidget *makeFloating(QWidget *window, QWidget *content)
{
    auto *widget = window != nullptr
                       ? new QWidget(window)
                       : new QWidget(nullptr,
                                     Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                         | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                                         | Qt::NoDropShadowWindowHint);
    widget->setObjectName(QLatin1String(kFloatingName));
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(widget);
    layout->addWidget(content);
    widget->adjustSize();
    floating().append(widget);
    return widget;
}

/// Where floating widgets of `window` are placed, in their own coordinates.
QRect areaOf(QWidget *window)
{
    if (window != nullptr) {
        return window->rect();
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

void showFloating(QWidget *widget)
{
    widget->show();
    widget->raise();
    fade(widget, true);
}

/// Fades `widget` out and deletes it.
void fadeOutAndClose(QWidget *widget, std::function<void()> then = {})
{
    fade(widget, false, [widget, then] {
        widget->hide();
        widget->deleteLater();
        if (then) {
            then();
        }
    });
}

struct PendingToast
{
    QString text;
    QPointer<QWidget> window;
    bool hadWindow = false;
};

QQueue<PendingToast> &pendingToasts()
{
    static QQueue<PendingToast> queue;
    return queue;
}

bool &toastShowing()
{
    static bool showing = false;
    return showing;
}

void showNextToast()
{
    if (toastShowing() || pendingToasts().isEmpty()) {
        return;
    }
    const PendingToast next = pendingToasts().dequeue();
    if (next.hadWindow && !next.window) {
        // Its window closed while it waited.
        showNextToast();
        return;
    }
    toastShowing() = true;
    auto *label = new QLabel(next.text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,204); color: white;"
                                        " border-radius: 6px; padding: 8px 14px; }"));
    TextStyleBuilder::instance().build(12).applyTo(label);
    // One line when it fits (28 is the padding), wrapped at 360 pixels otherwise.
    label->setFixedWidth(std::min(label->fontMetrics().horizontalAdvance(next.text) + 30, 360));
    QWidget *widget = makeFloating(next.window, label);
    const QRect area = areaOf(next.window);
    widget->move(area.center().x() - widget->width() / 2, area.bottom() - kToastBottomGap - widget->height());
    showFloating(widget);
    QTimer::singleShot(kToastMs, Qt::PreciseTimer, widget, [widget] {
        fadeOutAndClose(widget, [] {
            toastShowing() = false;
            showNextToast();
        });
    });
    // A toast that dies early (its window closed) lets the next one through.
    QObject::connect(widget, &QObject::destroyed, [] {
        if (toastShowing()) {
            toastShowing() = false;
            QTimer::singleShot(0, [] { showNextToast(); });
        }
    });
}

} // namespace

QString OverlayDialog::newTag()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QFuture<std::any> OverlayDialog::show(const QString &tag, QWidget *view, OverlayOptions options, QWidget *context)
{
    if (isShowing(tag)) {
        dismiss(tag);
    }
    ModalGuard::install();
    auto promise = std::make_shared<QPromise<std::any>>();
    promise->start();
    QFuture<std::any> future = promise->future();

    QWidget *opener = context != nullptr ? context : hostWindow();
    QWidget *window = windowFor(opener);
    std::function<void()> onDismiss = options.onDismiss;
    auto *layer = new OverlayLayer(tag, view, std::move(options), opener, window);
    entries().append({tag, layer, promise, std::move(onDismiss)});
    // The entry goes with its window, and with the view that opened it; it then closes without
    // a result.
    QObject::connect(layer, &QObject::destroyed, [promise] {
        auto &list = entries();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).promise == promise) {
                finish(i, {});
                return;
            }
        }
    });
    if (opener != nullptr && opener != window && !layer->isAncestorOf(opener)) {
        QPointer<OverlayLayer> guard(layer);
        QObject::connect(opener, &QObject::destroyed, layer, [guard] { delete guard.data(); });
    }
    layer->show();
    if (window != nullptr) {
        restack(window);
    } else {
        layer->activateWindow();
    }
    fade(layer, true);
    // The view may have chosen its field while it showed; otherwise its first field.
    QWidget *chosen = window != nullptr ? window->focusWidget() : QApplication::focusWidget();
    if (!layer->holds(chosen)) {
        layer->takeFocus();
    }
    return future;
}

void OverlayDialog::dismiss(const QString &tag, std::any result)
{
    auto &list = entries();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).tag != tag) {
            continue;
        }
        QPointer<OverlayLayer> layer = list.at(i).layer;
        finish(i, result);
        if (layer) {
            QPointer<QWidget> previous = layer->previousFocus();
            QWidget *window = layer->parentWidget();
            const bool hadFocus = layer->holds(QApplication::focusWidget());
            layer->hide();
            layer->deleteLater();
            // The keyboard goes back where it was, when that is not behind another overlay.
            OverlayLayer *top = window != nullptr ? topLayerOf(window) : nullptr;
            if (hadFocus && previous && previous->isVisible() && (top == nullptr || top->holds(previous))) {
                previous->setFocus(Qt::OtherFocusReason);
            } else if (hadFocus && top != nullptr) {
                top->takeFocus();
            }
        }
        return;
    }
}

bool OverlayDialog::isShowing(const QString &tag)
{
    return std::any_of(entries().cbegin(), entries().cend(), [&tag](const Entry &entry) {
        return entry.tag == tag;
    });
}

QWidget *OverlayDialog::view(const QString &tag)
{
    for (const Entry &entry : entries()) {
        if (entry.tag == tag && entry.layer) {
            return entry.layer->view();
        }
    }
    return nullptr;
}

QStringList OverlayDialog::openTags()
{
    QStringList tags;
    for (const Entry &entry : entries()) {
        tags.append(entry.tag);
    }
    return tags;
}

void OverlayDialog::showNotice(QWidget *card, int msecs, QWidget *context)
{
    QWidget *window = windowFor(context);
    QWidget *widget = makeFloating(window, card);
    const QRect area = areaOf(window);
    // At the centre; below the notices still showing there, so each one can be read.
    QRect place(area.center() - QPoint(widget->width() / 2, widget->height() / 2), widget->size());
    for (bool moved = true; moved;) {
        moved = false;
        for (QWidget *other : OverlayDialog::floatingWindows()) {
            if (other != widget && other->parentWidget() == widget->parentWidget()
                && other->property(kNoticeProperty).toBool() && other->geometry().intersects(place)) {
                place.moveTop(other->geometry().bottom() + 1);
                moved = true;
            }
        }
    }
    widget->setProperty(kNoticeProperty, true);
    widget->move(place.topLeft());
    showFloating(widget);
    QTimer::singleShot(msecs, Qt::PreciseTimer, widget, [widget] { fadeOutAndClose(widget); });
}

void OverlayDialog::showToast(const QString &text, QWidget *context)
{
    QWidget *window = windowFor(context);
    pendingToasts().enqueue({text, window, window != nullptr});
    showNextToast();
}

QList<QWidget *> OverlayDialog::floatingWindows()
{
    QList<QWidget *> widgets;
    for (const QPointer<QWidget> &widget : floating()) {
        if (widget->isVisible()) {
            widgets.append(widget);
        }
    }
    return widgets;
}

void OverlayDialog::setHostWindow(QWidget *window)
{
    configuredHost() = window;
}

QWidget *OverlayDialog::hostWindow(const QWidget *context)
{
    if (context != nullptr) {
        return context->window();
    }
    if (configuredHost()) {
        return configuredHost()->window();
    }
    if (QWidget *active = QApplication::activeWindow(); active != nullptr && !isOverlayLayer(active) && !isFloating(active)) {
        return active;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !isOverlayLayer(widget) && !isFloating(widget) && widget->windowType() != Qt::Popup
            && widget->windowType() != Qt::ToolTip) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace tessivane
