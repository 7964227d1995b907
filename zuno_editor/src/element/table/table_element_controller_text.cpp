// Text properties of the selected cells of a table.
#include "zuno_editor/element/table/table_element_controller.h"

namespace zuno::editor {

namespace {

// Sets one field on every selected cell; the other cells keep their models.
template<typename T>
void setOnSelected(TableElementController &controller,
                   std::optional<T> TextElementPatch::*field,
                   const T &value,
                   bool shouldAddRecords,
                   auto &&install)
{
    // With no config nothing changes, and `install` is never called.
    const auto table = controller.config();
    if (!table) {
        return;
    }
    QList<TextElementConfigPtr> cells;
    cells.reserve(table->textList.size());
    // Cells stay in textList order, so each replacement keeps the position of the cell it
    // replaces.
    for (const TextElementConfigPtr &cell : table->textList) {
        if (!cell->isSelected) {
            cells.append(cell);
            continue;
        }
        TextElementPatch patch;
        // `field` points at one optional member of the patch, and only that member is filled in.
        patch.*field = value;
        cells.append(cell->copyWith(patch));
    }
    install(cells, shouldAddRecords);
}

} // namespace

// Defines a one-argument setter that applies `field` to the selected cells and hands the new list
// to installCells. `records` is fixed per setter and is true only for text alignment.
#define ZUNO_TABLE_CELL_SETTER(name, type, field, records)                                        \
    void TableElementController::name(type value)                                                 \
    {                                                                                             \
        setOnSelected(*this, &TextElementPatch::field, value, records,                            \
                      [this](const auto &cells, bool add) { installCells(cells, add); });         \
    }

ZUNO_TABLE_CELL_SETTER(updateBold, bool, isBold, false)
ZUNO_TABLE_CELL_SETTER(updateItalic, bool, isItalic, false)
ZUNO_TABLE_CELL_SETTER(updateUnderline, bool, isUnderline, false)
ZUNO_TABLE_CELL_SETTER(updateMirror, bool, isMirror, false)
ZUNO_TABLE_CELL_SETTER(updateAntiMirror, bool, isAntiMirror, false)
ZUNO_TABLE_CELL_SETTER(updateFontSize, double, fontSize, false)
ZUNO_TABLE_CELL_SETTER(updateWordSpace, double, wordSpace, false)
ZUNO_TABLE_CELL_SETTER(updateLineSpace, double, lineSpace, false)
ZUNO_TABLE_CELL_SETTER(updateTextAlign, TextAlignType, alignType, true)

#undef ZUNO_TABLE_CELL_SETTER

void TableElementController::updateFontFamily(const QString &value, bool shouldAddRecords)
{
    // Unlike the fixed setters, this one lets the caller decide whether the change is recorded.
    setOnSelected(*this, &TextElementPatch::fontFamily, value, shouldAddRecords,
                  [this](const auto &cells, bool add) { installCells(cells, add); });
}

// This is a table-level flag, not a cell property, so it patches the table config through setValue
// rather than installCells. drawContent reads it to tint selected cells.
void TableElementController::updateShowBackgroundState(bool value)
{
    const auto table = config();
    if (!table) {
        return;
    }
    TableElementPatch patch;
    patch.isShowBackground = value;
    setValue(table->copyWith(patch));
}

} // namespace zuno::editor
