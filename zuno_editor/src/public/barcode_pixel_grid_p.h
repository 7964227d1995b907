#pragma once

#include "zuno_editor/public/barcode_utils.h"

#include <QColor>
#include <QRectF>

#include <vector>

class QPainter;

namespace zuno::editor::detail {

/// Device pixels per unit along the painter's x and y axes, or no grid when the painter is
/// turned by an angle that is not a multiple of 90 degrees (or sheared).
PixelGrid pixelGridOf(const QPainter &painter);

/// The grid symbols are laid out on: the printer dots of the innermost SymbolDotGrid, else the
/// painter's device pixels.
PixelGrid symbolGridOf(const QPainter &painter);

/// Fills the rectangles (painter coordinates) with their edges moved to the nearest device pixel
/// boundaries, without antialiasing, so that equal widths stay equal on the device. Falls back
/// to plain filling when the painter has no pixel grid.
void fillOnPixelGrid(QPainter &painter, const std::vector<QRectF> &rects, const QColor &color);

/// Fills a symbol's modules: on the device pixel grid where whole printer dots of the innermost
/// SymbolDotGrid are whole device pixels (or where there is no such grid), else (a screen whose
/// pixels do not fall on the dots) at their exact places, smoothed, so that every module keeps
/// its width and the symbol its proportions.
void fillSymbolModules(QPainter &painter, const std::vector<QRectF> &rects, const QColor &color);

} // namespace zuno::editor::detail
