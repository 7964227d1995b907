#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace zuno::editor {

/// An observable value. `setValue` with a value different from the held one (by `==`) replaces
/// it and calls every listener synchronously, in the order they were added; `AlwaysNotify`
/// notifies on every `setValue` (lists that are "a new list" each time).
template<typename T, bool AlwaysNotify = false>
class ValueNotifier
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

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

    ListenerId addListener(Listener listener)
    {
        const ListenerId id = m_nextId++;
        m_listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void removeListener(ListenerId id)
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }
    void dispose() { m_listeners.clear(); }

private:
    void notifyListeners()
    {
        // A listener may remove listeners: walk the ids, skip the ones gone meanwhile.
        std::vector<ListenerId> ids;
        for (const auto &entry : m_listeners) {
            ids.push_back(entry.first);
        }
        for (ListenerId id : ids) {
            for (const auto &entry : m_listeners) {
                if (entry.first == id) {
                    Listener copy = entry.second;
                    copy();
                    break;
                }
            }
        }
    }

    T m_value;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace zuno::editor
