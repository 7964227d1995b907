#pragma once

#include "zuno_editor/element/base/base_element_config.h"

namespace zuno::editor {

/// The one place that turns an element's prefix, data sources and suffix into the text that is
/// measured, painted and printed.
namespace TextContentUtils {

/// Text kinds: prefix + getContent + suffix (with U+200B between characters when asked);
/// barcodes and two-dimensional codes: getContent; other kinds: the empty text.
QString getElementContent(const BaseElementConfig &element, bool isInsertZeroWidthSpace = false);
/// The text from the element's data sources (its own content when it has none), without
/// prefix and suffix. An element-value source shows the first element in document order that
/// carries the named id.
QString getContent(const BaseElementConfig &element);

} // namespace TextContentUtils
} // namespace zuno::editor
