#include "zuno_editor/element/base/base_element_controller.h"

#include <algorithm>

namespace zuno::editor {

BaseElementController::BaseElementController(ElementConfigPtr value)
    : m_value(std::move(value))
{}

BaseElementController::~BaseElementController() = default;

void BaseElementController::setValue(ElementConfigPtr value)
{
    if (value == m_value) {
        return;
    }
    m_value = std::move(value);
    notifyListeners();
}

BaseElementController::ListenerId BaseElementController::addListener(Listener listener)
{
    const ListenerId id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void BaseElementController::removeListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

int BaseElementController::listenerCount() const
{
    return static_cast<int>(m_listeners.size());
}

void BaseElementController::notifyListeners()
{
    // A listener may remove itself (or others) while we iterate: walk a snapshot of the ids and
    // skip entries that are gone by the time we reach them.
    std::vector<ListenerId> ids;
    ids.reserve(m_listeners.size());
    for (const auto &entry : m_listeners) {
        ids.push_back(entry.first);
    }
    for (ListenerId id : ids) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [id](const auto &entry) { return entry.first == id; });
        if (it != m_listeners.end()) {
            Listener copy = it->second;
            copy();
        }
    }
}

} // namespace zuno::editor
