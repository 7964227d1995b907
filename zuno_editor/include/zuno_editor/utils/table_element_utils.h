#pragma once

#include "zuno_editor/element/text/text_element_config.h"

namespace zuno::editor::TableElementUtils {

/// A new table cell at the given place in the table's unrotated frame, with the default cell
/// style (size 20, left aligned, wrapping, no frame, one empty fixed-text source).
TextElementConfigPtr getTextElementConfig(double x,
                                          double y,
                                          double width,
                                          double height,
                                          const QString &locationStart,
                                          const QString &locationEnd,
                                          ElementDocument *editorConfigController,
                                          bool isShow = true);

} // namespace zuno::editor::TableElementUtils
