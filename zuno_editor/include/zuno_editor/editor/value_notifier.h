#pragma once

#include "zuno_editor/editor/listener_list.h"

#include <utility>

namespace zuno::editor {

/// An observable value. `setValue` with a value different from the held one (by `==`) replaces
/// it and calls every listener synchronously, in the order they were added; `AlwaysNotify`
/// notifies on every `setValue` (lists that are "a new list" each time).
template<typename T, bool AlwaysNotify = false>
class ValueNotifier
{
public:
    using Listener = ListenerList::Listener;
    using ListenerId = ListenerList::ListenerId;

    explicit ValueNotifier(T value = T())
        : m_value(std::move(value))
    {}

    const T &value() const { return m_value; }
    void setValue(T value)
    {
        if constexpr (!AlwaysNotify) {
            if (value == m_value) {
                return;
            }
        }
        m_value = std::move(value);
        notifyListeners();
    }

    /// Replaces the value without notifying anybody.
    void replaceWithoutNotifying(T value) { m_value = std::move(value); }

    // Listening does not change the value: a holder that hands out a const notifier lets views
    // follow it without letting them set it.
    ListenerId addListener(Listener listener) const { return m_listeners.add(std::move(listener)); }
    void removeListener(ListenerId id) const { m_listeners.remove(id); }
    void dispose() { m_listeners.clear(); }

private:
    void notifyListeners() { m_listeners.notify(); }

    T m_value;
    mutable ListenerList m_listeners;
};

} // namespace zuno::editor
