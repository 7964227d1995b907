#pragma once

#include "zuno_editor/element/text/text_element_config.h"

#include <QSizeF>

namespace zuno::editor::detail {

// The text measuring the text controller and the add operations rest on, in the text's own
// direction (before the box's turn).
QSizeF horizontalTextSize(const TextElementConfig &config);
QSizeF verticalTextSize(const TextElementConfig &config);
QSizeF arcTextSize(const TextElementConfig &config);
/// One unbounded line of `text` in the plain style.
QSizeF plainTextSize(const QString &text, const QString &fontFamily, double fontSize, double wordSpace);
/// Height of the laid-out text painter of the config.
double laidOutHeight(const TextElementConfig &config);
/// Size of the widest single character in the vertical arrangement.
QSizeF charMaxSize(const TextElementConfig &config);

} // namespace zuno::editor::detail
