#pragma once

#include "zuno_editor/element/base/base_element_config.h"

#include <QList>
#include <QMarginsF>
#include <QRgb>
#include <QStringList>

#include <memory>
#include <optional>

namespace zuno::editor {

class LabelEditorConfig;
using LabelEditorConfigPtr = std::shared_ptr<const LabelEditorConfig>;

/// Fields a document copy may replace; a left-out field keeps its value.
struct LabelEditorConfigPatch
{
    std::optional<QString> background;
    std::optional<int> canvasImageIndex;
    std::optional<QStringList> canvasImageUrlList;
    std::optional<int> column;
    std::optional<double> columnSpace;
    std::optional<QList<ElementConfigPtr>> elementConfigList;
    std::optional<double> height;
    std::optional<bool> isPrintBackground;
    std::optional<int> row;
    std::optional<double> rowSpace;
    std::optional<double> scale;
    std::optional<double> width;
};

/// The label document: label size and sheet layout in millimetres, the editing zoom, the
/// background pictures and the element models in z-order (first drawn lowest). Immutable and
/// compared by identity; every change makes a new document.
class LabelEditorConfig
{
public:
    double width = 0;
    double height = 0;
    QString labelName;
    int row = 1;
    double rowSpace = 0;
    int column = 1;
    double columnSpace = 0;
    double scale = 1;
    double minScale = 0.1;
    double maxScale = 1;
    QMarginsF padding{20, 20, 20, 20};
    QRgb backgroundColor = 0xFFEDF2F7;
    QRgb borderSelectedColor = 0xFF003591;
    QRgb borderColor = 0x00000000;
    QRgb borderLockedColor = 0xFF9E9E9E;
    double borderWidth = 1;
    QStringList recordCanvasImageList;
    QStringList canvasImageUrlList;
    QString background;
    bool isPrintBackground = false;
    int canvasImageIndex = 0;
    double opeTolerance = 5;
    QList<ElementConfigPtr> elementConfigList;

    LabelEditorConfigPtr copyWith(const LabelEditorConfigPatch &patch) const;
    /// Diagnostic text form.
    QString toString() const;
};

} // namespace zuno::editor
