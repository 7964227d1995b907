#pragma once

#include "zuno_editor/element/text/text_layout_box.h"
#include "zuno_editor/element/text/text_layout_model.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace zuno::editor {

/// Plain measuring of a string, and the fully styled text of a model (its element style).
namespace TextPainterClass {

/// The text on one unbounded line (explicit breaks still break) in the plain style: normal
/// weight, letter spacing `wordSpace` when given.
QSizeF getTextPainterSize(const QString &text, const QString &fontFamily, double fontSize,
                          std::optional<double> wordSpace = std::nullopt);
/// The shown text (no zero-width spaces) in the element style, aligned by `alignType`; laid out
/// at exactly `width` when it wraps and is not on an arc, else unbounded.
std::unique_ptr<TextLayoutBox> getTextPainter(const TextLayoutModel &model);
/// `wordSpace` (0 for a barcode), or for `tile` the spacing that spreads the stored text over
/// the line length when that is positive.
double getLetterSpacing(const TextLayoutModel &model);

} // namespace TextPainterClass

} // namespace zuno::editor
