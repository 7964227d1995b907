#include "zuno_editor/utils/timer_utils.h"

#include <log_util/log_util.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace zuno::editor {

TimerUtils &TimerUtils::instance()
{
    static TimerUtils instance;
    return instance;
}

TimerUtils::TimerUtils() = default;
TimerUtils::~TimerUtils() = default;

void TimerUtils::addTimerCallback(ElementKey key, Callback callback)
{
    auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                           [key](const auto &entry) { return entry.first == key; });
    if (it != m_callbacks.end()) {
        it->second = std::move(callback);
    } else {
        m_callbacks.emplace_back(key, std::move(callback));
    }
}

void TimerUtils::removeTimerCallback(ElementKey key)
{
    std::erase_if(m_callbacks, [key](const auto &entry) { return entry.first == key; });
}

void TimerUtils::startTimer()
{
    ++m_users;
    if (!m_timer) {
        m_timer = new QTimer(QCoreApplication::instance());
        m_timer->setInterval(1000);
        QObject::connect(m_timer, &QTimer::timeout, [this] { tick(); });
    }
    if (!m_timer->isActive()) {
        m_timer->start();
    }
}

void TimerUtils::cancelTimer()
{
    if (m_users > 0) {
        --m_users;
    }
    if (m_users == 0 && m_timer) {
        m_timer->stop();
    }
}

bool TimerUtils::isRunning() const
{
    return m_timer && m_timer->isActive();
}

int TimerUtils::callbackCount() const
{
    return static_cast<int>(m_callbacks.size());
}

void TimerUtils::tick()
{
    const qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    // Registered functions only replace their own model; they do not register or unregister
    // while a tick runs. Walk a snapshot anyway so a misbehaving one cannot break the walk.
    const auto snapshot = m_callbacks;
    for (const auto &entry : snapshot) {
        // One element whose time cannot be shown (an offset past the calendar) must not stop
        // the clock of the others, nor end the program from inside a timer.
        try {
            entry.second(milliseconds);
        } catch (const std::exception &e) {
            LogUtil::d(lcEditor(), QStringLiteral("date ticker: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            LogUtil::d(lcEditor(), QStringLiteral("date ticker: unknown error"));
        }
    }
}

} // namespace zuno::editor
