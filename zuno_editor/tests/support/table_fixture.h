#pragma once

#include <zuno_editor/element/table/table_element_config.h>

#include <QStringList>

namespace zuno::editor::TableFixture {

/// The table the editor adds: 2 x 2 cells of 198.5 px, 1 px lines, 400 x 400 at (200.5, 200.5),
/// minimum 50 x 50, first cell selected, selected cells highlighted.
TableElementConfigPtr newTable(double rotate = 0);

/// The cell whose start location is `location`, or nullptr.
TextElementConfigPtr cellAt(const TableElementConfig &table, const QString &location);

/// The table with exactly the cells at `locations` selected.
TableElementConfigPtr withSelection(const TableElementConfigPtr &table, const QStringList &locations);

/// The table with the cell at `location` replaced by `patch` applied to it.
TableElementConfigPtr withCellPatch(const TableElementConfigPtr &table,
                                    const QString &location,
                                    const TextElementPatch &patch);

} // namespace zuno::editor::TableFixture
