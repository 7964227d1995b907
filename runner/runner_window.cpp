/*
 * Implements the host window as the application's window manager. The constructor centres a first
 * frame on the primary screen. setContent installs the root widget and runs a show request held by
 * waitUntilReadyToShow, so showing never happens before content exists. The remaining methods
 * show, raise, resize or lock the window.
 */
#include "runner_window.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

namespace {
// The frame the window opens with; the application sets its own size once it shows itself.
constexpr QSize initialSize(1200, 675);
} // namespace

RunnerWindow::RunnerWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tessivane"));
    resize(initialSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
}

void RunnerWindow::setContent(QWidget *root)
{
    setCentralWidget(root);
    // The first frame of the application can now be drawn: the window may be shown.
    m_ready = true;
    if (m_readyAction) {
        // exchange clears the stored action before calling it, so it runs once even if it
        // re-enters; only the latest waiting action is kept.
        std::exchange(m_readyAction, nullptr)();
    }
}

void RunnerWindow::waitUntilReadyToShow(std::function<void()> action)
{
    if (m_ready) {
        action();
        return;
    }
    m_readyAction = std::move(action);
}

void RunnerWindow::show()
{
    QMainWindow::show();
}

void RunnerWindow::focus()
{
    raise();
    activateWindow();
}

void RunnerWindow::setSize(QSize size, bool animate)
{
    QRect target(QPoint(), size);
    // Keeps the current centre, then pushes the frame so its top-left stays inside the available
    // area. For example, a window centred at y 300 growing to height 800 would have its top at
    // -100, which is moved to the area's top.
    target.moveCenter(geometry().center());
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        target.moveTop(std::max(target.top(), available.top()));
        target.moveLeft(std::max(target.left(), available.left()));
    }
    if (!animate || !isVisible()) {
        setGeometry(target);
        return;
    }
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(200);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RunnerWindow::setResizable(bool resizable)
{
    if (resizable) {
        setMinimumSize(QSize(0, 0));
        setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    } else {
        setFixedSize(size());
    }
}

QWidget *RunnerWindow::window() const
{
    return const_cast<RunnerWindow *>(this);
}
