#pragma once

#include "zuno_editor/editor/value_notifier.h"

#include <QRectF>

#include <optional>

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

/// Observable holder of the selection box: every `setValue` replaces the value and notifies.
using BoxValueNotifier = ValueNotifier<LabelEditorMouseBoxConfig, true>;

} // namespace zuno::editor
