#include "zuno_editor/editor/label_editor_mouse_box_config.h"

#include <algorithm>

namespace zuno::editor {

LabelEditorMouseBoxConfig LabelEditorMouseBoxConfig::copyWith(const Patch &patch) const
{
    LabelEditorMouseBoxConfig copy = *this;
    copy.startX = patch.startX.value_or(startX);
    copy.startY = patch.startY.value_or(startY);
    copy.endX = patch.endX.value_or(endX);
    copy.endY = patch.endY.value_or(endY);
    copy.isShowBox = patch.isShowBox.value_or(isShowBox);
    return copy;
}

QRectF LabelEditorMouseBoxConfig::normalizedRect() const
{
    const double left = std::min(startX, endX);
    const double top = std::min(startY, endY);
    return QRectF(left, top, std::max(startX, endX) - left, std::max(startY, endY) - top);
}

void BoxValueNotifier::setValue(const LabelEditorMouseBoxConfig &value)
{
    m_value = value;
    // Walk a snapshot: a listener may remove itself while we call it.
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

BoxValueNotifier::ListenerId BoxValueNotifier::addListener(Listener listener)
{
    const ListenerId id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void BoxValueNotifier::removeListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

} // namespace zuno::editor
