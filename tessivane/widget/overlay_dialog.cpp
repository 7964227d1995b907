#include "widget/overlay_dialog.h"

#include "common/text_style_builder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPropertyAnimation>
#include <QQueue>
#include <QScreen>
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

bool isOverlayWindow(const QWidget *widget)
{
    return widget != nullptr && widget->objectName() == QLatin1String(kOverlayName);
}

bool isFloatingWindow(const QWidget *widget)
{
    return widget != nullptr && widget->objectName() == QLatin1String(kFloatingName);
}

/// Whether windows can fade here; platforms without window opacity show and hide at once.
bool canFade()
{
    static const bool fades = QGuiApplication::platformName() != QLatin1String("offscreen")
                              && QGuiApplication::platformName() != QLatin1String("minimal");
    return fades;
}

void fadeIn(QWidget *window)
{
    if (!canFade()) {
        return;
    }
    window->setWindowOpacity(0.0);
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(kFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

/// The window an entry covers: the application window under any open entries.
QWidget *coveredWindow(QWidget *window);

/// One open entry: a frameless window laid exactly over the covered window, painting the mask
/// and holding the view.
class OverlayWindow final : public QWidget
{
public:
    OverlayWindow(QString tag, QWidget *view, OverlayOptions options, QWidget *opener)
        : QWidget(opener, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_tag(std::move(tag))
        , m_view(view)
        , m_options(std::move(options))
        , m_host(opener != nullptr ? coveredWindow(opener->window()) : nullptr)
    {
        setObjectName(QLatin1String(kOverlayName));
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowModality(Qt::ApplicationModal);
        if (m_host) {
            m_host->installEventFilter(this);
        }
        m_view->setParent(this);
        m_view->adjustSize();
        m_view->installEventFilter(this);
        followHost();
    }

    QWidget *host() const { return m_host; }
    QWidget *view() const { return m_view; }
    const OverlayOptions &options() const { return m_options; }

    void followHost()
    {
        QRect area;
        if (m_host) {
            area = QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        setGeometry(area);
        placeView();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            followHost();
        } else if (watched == m_view && event->type() == QEvent::Resize) {
            // A view whose texts changed in place stays centred (or attached).
            placeView();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A clear mask still paints a trace, so clicks on it stay with this window everywhere.
        QColor mask = m_options.maskColor;
        if (mask.alpha() == 0) {
            mask = QColor(0, 0, 0, 1);
        }
        painter.fillRect(rect(), mask);
    }

    void resizeEvent(QResizeEvent *) override { placeView(); }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_options.clickMaskDismiss && !m_view->geometry().contains(event->position().toPoint())) {
            OverlayDialog::dismiss(m_tag);
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        if (event->key() == Qt::Key_Escape && m_options.backDismiss) {
            OverlayDialog::dismiss(m_tag);
        }
    }

    void closeEvent(QCloseEvent *event) override
    {
        // Closing the window by other means is a close of the entry.
        event->ignore();
        OverlayDialog::dismiss(m_tag);
    }

private:
    void placeView()
    {
        const QSize size = m_view->size();
        QPoint at;
        if (m_options.attachTarget) {
            const QRect target(mapFromGlobal(m_options.attachTarget->topLeft()),
                               m_options.attachTarget->size());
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
    QPointer<QWidget> m_host;
};

QWidget *coveredWindow(QWidget *window)
{
    while (isOverlayWindow(window)) {
        QWidget *host = static_cast<OverlayWindow *>(window)->host();
        if (host == nullptr) {
            break;
        }
        window = host;
    }
    return window;
}

struct Entry
{
    QString tag;
    QPointer<OverlayWindow> window;
    std::shared_ptr<QPromise<std::any>> promise;
    std::function<void()> onDismiss;
};

QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}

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

/// The notice and toast windows in the order they were made.
QList<QPointer<QWidget>> &floating()
{
    static QList<QPointer<QWidget>> windows;
    windows.removeAll(nullptr);
    return windows;
}

/// A window above everything that takes no input: the home of notices and toasts.
QWidget *makeFloatingWindow(QWidget *host, QWidget *content)
{
    auto *window = new QWidget(host,
                               Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                   | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                                   | Qt::NoDropShadowWindowHint);
    window->setObjectName(QLatin1String(kFloatingName));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(window);
    layout->addWidget(content);
    window->adjustSize();
    floating().append(window);
    return window;
}

QRect areaOf(QWidget *host)
{
    if (host != nullptr) {
        return {host->mapToGlobal(QPoint(0, 0)), host->size()};
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

/// Fades `window` out and deletes it.
void fadeOutAndClose(QWidget *window, std::function<void()> then = {})
{
    if (!canFade()) {
        window->hide();
        window->deleteLater();
        if (then) {
            then();
        }
        return;
    }
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(kFadeMs);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(0.0);
    QObject::connect(animation, &QAbstractAnimation::finished, window, [window, then] {
        window->hide();
        window->deleteLater();
        if (then) {
            then();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

struct PendingToast
{
    QString text;
    QPointer<QWidget> host;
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
    QWidget *window = makeFloatingWindow(next.host, label);
    const QRect area = areaOf(next.host);
    window->move(area.center().x() - window->width() / 2,
                 area.bottom() - kToastBottomGap - window->height());
    fadeIn(window);
    window->show();
    QTimer::singleShot(kToastMs, Qt::PreciseTimer, window, [window] {
        fadeOutAndClose(window, [] {
            toastShowing() = false;
            showNextToast();
        });
    });
    // A toast whose window dies early (its host closed) lets the next one through.
    QObject::connect(window, &QObject::destroyed, [] {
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

QFuture<std::any> OverlayDialog::show(const QString &tag,
                                      QWidget *view,
                                      OverlayOptions options,
                                      QWidget *context)
{
    if (isShowing(tag)) {
        dismiss(tag);
    }
    auto promise = std::make_shared<QPromise<std::any>>();
    promise->start();
    QFuture<std::any> future = promise->future();

    QWidget *opener = context != nullptr ? context : hostWindow();
    std::function<void()> onDismiss = options.onDismiss;
    auto *window = new OverlayWindow(tag, view, std::move(options), opener);
    entries().append({tag, window, promise, std::move(onDismiss)});
    // The window may go with its opener; the entry then closes without a result.
    QObject::connect(window, &QObject::destroyed, [promise] {
        auto &list = entries();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).promise == promise) {
                finish(i, {});
                return;
            }
        }
    });
    fadeIn(window);
    window->show();
    window->activateWindow();
    return future;
}

void OverlayDialog::dismiss(const QString &tag, std::any result)
{
    auto &list = entries();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).tag != tag) {
            continue;
        }
        QPointer<OverlayWindow> window = list.at(i).window;
        finish(i, result);
        if (window) {
            window->hide();
            window->deleteLater();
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
        if (entry.tag == tag && entry.window) {
            return entry.window->view();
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
    QWidget *host = coveredWindow(hostWindow(context));
    QWidget *window = makeFloatingWindow(host, card);
    const QRect area = areaOf(host);
    // At the centre; below the notices still showing there, so each one can be read.
    QRect place(area.center() - QPoint(window->width() / 2, window->height() / 2), window->size());
    for (bool moved = true; moved;) {
        moved = false;
        for (QWidget *other : OverlayDialog::floatingWindows()) {
            if (other != window && other->objectName() == window->objectName()
                && other->property(kNoticeProperty).toBool() && other->geometry().intersects(place)) {
                place.moveTop(other->geometry().bottom() + 1);
                moved = true;
            }
        }
    }
    window->setProperty(kNoticeProperty, true);
    window->move(place.topLeft());
    fadeIn(window);
    window->show();
    QTimer::singleShot(msecs, Qt::PreciseTimer, window, [window] { fadeOutAndClose(window); });
}

void OverlayDialog::showToast(const QString &text, QWidget *context)
{
    pendingToasts().enqueue({text, coveredWindow(hostWindow(context))});
    showNextToast();
}

QList<QWidget *> OverlayDialog::floatingWindows()
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : floating()) {
        if (window->isVisible()) {
            windows.append(window);
        }
    }
    return windows;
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
        return configuredHost();
    }
    if (QWidget *active = QApplication::activeWindow(); active != nullptr && !isFloatingWindow(active)) {
        return active;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !isOverlayWindow(widget) && !isFloatingWindow(widget)
            && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace tessivane
