#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QSizeF>
#include <QString>

class QPainter;

namespace zuno::editor {

class QRCodeElementConfig;

/// Painting of two-dimensional codes, module by module, on whole device pixels of the painter.
namespace QrCodePainter {

/// The code of `content` in a box of `box` at the painter origin (the painter in the element's
/// turned frame; the box is the element's stored width and height). Nothing for refused content.
void drawQrCode(QPainter &painter, QRCodeType type, QRCodeErrorLevel level, const QString &content,
                const QSizeF &box);

/// The content of a two-dimensional code element as its view paints it: turned about the box of
/// `size` by the model's rotation, the code laid out in the model's stored width and height.
void drawElementContent(QPainter &painter, const QRCodeElementConfig &model, const QSizeF &size);

} // namespace QrCodePainter

} // namespace zuno::editor
