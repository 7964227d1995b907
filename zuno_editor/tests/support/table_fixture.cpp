/*
 * Builds and edits the table configs the tests use. Cells are found by their "row,column" start
 * location. The edits return new tables made through copyWith from a rebuilt cell list.
 */
#include "table_fixture.h"

#include <zuno_editor/utils/table_element_utils.h>

namespace zuno::editor::TableFixture {

TableElementConfigPtr newTable(double rotate)
{
    auto table = std::make_shared<TableElementConfig>();
    table->x = 200.5;
    table->y = 200.5;
    table->width = 400;
    table->height = 400;
    table->minWidth = 50;
    table->minHeight = 50;
    table->rotate = rotate;
    table->isShowBackground = true;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QString location = QStringLiteral("%1,%2").arg(r).arg(c);
            // Each cell is 198.5 wide with 1 px before it, so column c starts at c * 199.5 + 1.
            // That puts the columns at 1 and 200.5, and the second ends at 399, inside the 400
            // width.
            auto cell = TableElementUtils::getTextElementConfig(c * 198.5 + c + 1,
                                                                r * 198.5 + r + 1, 198.5, 198.5,
                                                                location, location, nullptr);
            if (r == 0 && c == 0) {
                TextElementPatch patch;
                patch.isSelected = true;
                cell = cell->copyWith(patch);
            }
            table->textList.append(cell);
        }
    }
    return table;
}

TextElementConfigPtr cellAt(const TableElementConfig &table, const QString &location)
{
    for (const auto &cell : table.textList) {
        // locationStart is optional, so a cell without one never matches.
        if (cell->locationStart == location) {
            return cell;
        }
    }
    return nullptr;
}

TableElementConfigPtr withSelection(const TableElementConfigPtr &table, const QStringList &locations)
{
    QList<TextElementConfigPtr> cells;
    for (const auto &cell : table->textList) {
        TextElementPatch patch;
        // A cell with no start location compares as an empty string, so it stays selected only if
        // `locations` holds an empty string.
        patch.isSelected = locations.contains(cell->locationStart.value_or(QString()));
        cells.append(cell->copyWith(patch));
    }
    TableElementPatch patch;
    patch.textList = cells;
    return table->copyWith(patch);
}

TableElementConfigPtr withCellPatch(const TableElementConfigPtr &table,
                                    const QString &location,
                                    const TextElementPatch &patch)
{
    QList<TextElementConfigPtr> cells = table->textList;
    for (auto &cell : cells) {
        // Every cell with that location is patched. If none has it, the table comes back with the
        // same cells.
        if (cell->locationStart == location) {
            cell = cell->copyWith(patch);
        }
    }
    TableElementPatch tablePatch;
    tablePatch.textList = cells;
    return table->copyWith(tablePatch);
}

} // namespace zuno::editor::TableFixture
