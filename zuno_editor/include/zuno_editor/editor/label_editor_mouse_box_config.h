#pragma once

#include <QRectF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zuno::editor {

/// The rubber-band selection box of the canvas, in pixels of the canvas area (origin at the
/// area's top-left). The box is drawn only while `isShowBox` holds.
struct LabelEditorMouseBoxConfig
{
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    bool isShowBox = false;

    struct Patch
    {
        std::optional<double> startX;
        std::optional<double> startY;
        std::optional<double> endX;
        std::optional<double> endY;
        std::optional<bool> isShowBox;
    };
    /// A copy with the given fields replaced; fields left out keep their values.
    LabelEditorMouseBoxConfig copyWith(const Patch &patch) const;

    /// The rectangle spanned by start and end, whichever way the box was dragged.
    QRectF normalizedRect() const;

    friend bool operator==(const LabelEditorMouseBoxConfig &,
                           const LabelEditorMouseBoxConfig &) = default;
};

/// Observable holder of the selection box. Every `setValue` replaces the value and notifies,
/// even when the new value equals the old one; listeners run in the order they were added.
class BoxValueNotifier
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    const LabelEditorMouseBoxConfig &value() const { return m_value; }
    void setValue(const LabelEditorMouseBoxConfig &value);

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

private:
    LabelEditorMouseBoxConfig m_value;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextListenerId = 1;
};

} // namespace zuno::editor
