#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zuno::editor {

class BaseElementConfig;

/// The label of a template file: size, multi-label layout, background and the elements in
/// drawing order (first drawn first). Sizes and gaps are in millimetres, element geometry in
/// canvas pixels. The template writer takes one, the reader gives one; the document controller
/// converts to and from its own document.
struct LoadedTemplate
{
    double width = 0;
    double height = 0;
    QString labelName;
    int row = 1;
    double rowSpace = 0;
    int column = 1;
    double columnSpace = 0;
    /// Base64 text of a background picture; the empty text for none.
    QString background;
    QStringList canvasImageUrlList;
    QStringList recordCanvasImageList;
    int canvasImageIndex = 0;
    bool isPrintBackground = false;
    QList<std::shared_ptr<const BaseElementConfig>> elementConfigList;
};

} // namespace zuno::editor
