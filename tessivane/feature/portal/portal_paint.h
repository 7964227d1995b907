#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tessivane::PortalPaint {

/// The asset picture `name` drawn at `size` logical pixels for the pixel ratio `dpr`, every
/// painted pixel in `colour` when one is given (arrows that follow the hover colour). A null
/// pixmap when the asset is missing.
QPixmap svg(const QString &name, QSize size, qreal dpr, const QColor &colour = QColor());

} // namespace tessivane::PortalPaint
