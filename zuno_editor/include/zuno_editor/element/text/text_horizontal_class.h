#pragma once

#include "zuno_editor/element/text/text_layout_box.h"
#include "zuno_editor/element/text/text_layout_model.h"

#include <QSizeF>
#include <QStringList>

class QPainter;

namespace zuno::editor {

/// The line model of a text: splitting into lines, measuring, and painting them (wrap, stretch,
/// tile spacing, mirror, the element's turn). Every text and date element is painted through it,
/// whatever its arrangement, and table cells use its lines and line style.
namespace TextHorizontalClass {

/// The shown text with U+200B between every two characters.
QString getLabelContent(const TextLayoutModel &model);
/// `text` in the line style: letter spacing `wordSpace` / 2, or the tile spacing; decorations
/// 2 px thick.
TextSpan getTextSpan(const TextLayoutModel &model, const QString &text);
/// The texts of the lines: wrapped at the line length, or the whole text when the model does
/// not wrap or is stretched.
QStringList splitList(const TextLayoutModel &model);
/// The size of the text in its own direction (before the box's turn).
QSizeF getTextPaintSize(const TextLayoutModel &model);
/// Paints every line, turned, mirrored and stretched as the model says.
void createHorizontalTextPainter(QPainter &painter, const TextLayoutModel &model);
/// Paints one laid-out line at `offset` in the text's own frame.
void canvasDrawText(QPainter &painter, const TextLayoutModel &model, const TextLayoutBox &layout,
                    const QPointF &offset);
/// Scales x so that the row width of the shown text fills the line length (no scaling for an
/// empty text or a row of width 0).
void textStretch(QPainter &painter, const TextLayoutModel &model);
/// Mirrors x within [0, line length].
void textMirror(QPainter &painter, const TextLayoutModel &model);
/// `text` with letter spacing 0 (or the tile spacing), unbounded, aligned.
QSizeF getLineTextPainterSize(const TextLayoutModel &model, const QString &text);
/// The width `text` takes with `wordSpace` between its characters.
double getRowWidth(const TextLayoutModel &model, const QString &text);

/// The layout object every call of this class reuses (user-interface thread only).
TextLayoutBox &sharedLayout();

} // namespace TextHorizontalClass

} // namespace zuno::editor
