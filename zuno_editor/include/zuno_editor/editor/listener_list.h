#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace zuno::editor {

/// The listeners of one observable value: called synchronously, in the order they were added.
/// A listener may add or remove listeners while it runs; removed ones are not called afterwards.
class ListenerList
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    ListenerId add(Listener listener)
    {
        const ListenerId id = m_nextId++;
        m_listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void remove(ListenerId id)
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }
    void clear() { m_listeners.clear(); }
    int size() const { return static_cast<int>(m_listeners.size()); }

    void notify()
    {
        // Walk a snapshot of the ids and skip entries that are gone by the time we reach them.
        std::vector<ListenerId> ids;
        ids.reserve(m_listeners.size());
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

private:
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace zuno::editor
