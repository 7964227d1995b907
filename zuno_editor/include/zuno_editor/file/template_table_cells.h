#pragma once

#include <QList>

#include <memory>

namespace zuno::editor {

class ElementDocument;
class TextElementConfig;

namespace TableElementUtils {

/// Most cells a table read from a file may hold, hidden ones included.
inline constexpr int maxTableCells = 100000;

/// The full cell list of a table read from a file: the written cells in their order, followed by
/// the hidden cells under every merged cell, rebuilt on the grid that the written cells define.
/// Locations are "row,column" with both below 1000. Throws TemplateReadError for a malformed or
/// out-of-range location and for a table past maxTableCells.
QList<std::shared_ptr<const TextElementConfig>> getTableList(
    const QList<std::shared_ptr<const TextElementConfig>> &cells,
    double lineWidth,
    ElementDocument *document);

} // namespace TableElementUtils
} // namespace zuno::editor
