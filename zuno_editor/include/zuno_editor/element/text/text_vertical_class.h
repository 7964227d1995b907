#pragma once

#include "zuno_editor/element/text/text_layout_box.h"
#include "zuno_editor/element/text/text_layout_model.h"

#include <QList>
#include <QSizeF>
#include <QStringList>

namespace zuno::editor {

/// The size of a text set in columns, one character under the other.
namespace TextVerticalClass {

/// Prefix + stored content + suffix (no data sources, no zero-width spaces).
QString getLabelContent(const TextLayoutModel &model);
/// `text` in the character style: no letter spacing, no decoration.
TextSpan getTextSpan(const TextLayoutModel &model, const QString &text);
/// The size of the widest single character; (0, 0) for an empty text.
QSizeF getCharMaxSize(const TextLayoutModel &model);
/// The columns, each a list of one-character texts; a line feed closes a column.
QList<QStringList> splitList(const TextLayoutModel &model);
/// The size of the columns side by side, spaced by `lineSpace`.
QSizeF getVerticalTextSize(const TextLayoutModel &model);

} // namespace TextVerticalClass

/// The size of a text bent on an arc of `radian` degrees.
namespace TextArcClass {

QSizeF getArcTextSize(const TextLayoutModel &model);

} // namespace TextArcClass

} // namespace zuno::editor
