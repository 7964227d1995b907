#pragma once

#include "zuno_editor/element/base/base_element_controller.h"
#include "zuno_editor/element/table/table_element_config.h"

namespace zuno::editor {

/// The texts that a change of the source type puts into the new type's fields; each is empty
/// when not given.
struct CellDataSourceValues
{
    QString textValue;
    QString cellValue;
    QString startValue;
    QString addedValue;
    QString quantity;
    QString elementValue;
};

/// The controller of one table element: holds its current model and applies the table's edits —
/// its structure (rows, columns, merged cells), its sizing, and the text properties and data
/// sources of its selected cells. None of these takes an undo record unless it says so. A table
/// whose cell locations cannot be read as a grid is left as it is by the structure and sizing
/// edits.
class TableElementController : public BaseElementController
{
public:
    explicit TableElementController(ElementConfigPtr value)
        : BaseElementController(std::move(value))
    {}

    /// The current model as its kind.
    std::shared_ptr<const TableElementConfig> config() const { return valueAs<TableElementConfig>(); }

    // Structure.
    /// A row of average height below the last row.
    void addRow();
    /// A column of average width right of the last column.
    void addColumn();
    void removeRow();
    void removeColumn();
    /// Merges the area that the selected cells span into its top-left cell.
    void mergeCell();
    /// Splits every selected merged cell back into its positions.
    void splitCell();
    /// The two cells' rectangles overlap.
    bool isContain(const TextElementConfig &a, const TextElementConfig &b) const;
    void updateTableMultipleChange(bool isMultiple);

    // Sizing by the handles: the cells are spread over the new box.
    void updateSize(double width, double height) override;
    void updateWidth(double width) override;
    void updateHeight(double height) override;
    void updateXW(double x, double width) override;
    void updateYH(double y, double height) override;
    void updateXYWH(double x, double y, double width, double height, OpePointType type) override;

    /// Widens every column holding a selected cell by `change` (canvas px).
    void updateColumnWidth(double change);
    /// Heightens every row holding a selected cell by `change`.
    void updateRowHeight(double change);
    /// Changes the line width by `change`; the lines always stay above 1 px.
    void updateLineWidth(double change);

    // Text properties of the selected cells.
    void updateBold(bool value);
    void updateItalic(bool value);
    void updateUnderline(bool value);
    void updateMirror(bool value);
    void updateAntiMirror(bool value);
    void updateFontSize(double value);
    void updateWordSpace(double value);
    void updateLineSpace(double value);
    /// Takes an undo record.
    void updateTextAlign(TextAlignType value);
    void updateFontFamily(const QString &value, bool shouldAddRecords = false);
    /// Whether the selected cells are highlighted.
    void updateShowBackgroundState(bool value);

    // Data sources of cells. Each works on the first source of `cell` (matched by key in the
    // current table) and, where marked, carries the result over to the other selected cells whose
    // first source has the same type. Throws RangeError where marked when the cell has no source,
    // and StateError when the cell to carry over is missing; nothing is published then.
    /// The text goes into the field of the source's type. Carried over.
    void updateDataSourceContent(const TextElementConfig &cell, const QString &text);
    /// Carried over.
    void updateSerialSequenceType(SequenceType type, const TextElementConfig &cell, const QString &startValue);
    /// The first value, shown at once. Carried over.
    void updateSerialContent(const TextElementConfig &cell, const QString &startValue);
    /// Carried over; RangeError without a source.
    void updateSerialStepValue(const TextElementConfig &cell, const QString &step);
    /// Carried over; RangeError without a source.
    void updateSerialCountValue(const TextElementConfig &cell, const QString &count);
    /// An empty path clears the old one. Carried over; RangeError without a source.
    void updateDatabaseLinkValue(const TextElementConfig &cell, const QString &connection, const QString &excelPath);
    /// An empty path keeps the old one. Carried over; RangeError without a source.
    void updateDatabaseLinkFirstValue(const TextElementConfig &cell,
                                      const QString &connection,
                                      const QString &excelPath,
                                      const QString &tableName,
                                      const QString &columnName,
                                      const QString &firstValue);
    /// The query becomes the source's connection, "," and the column. Carried over; RangeError
    /// without a source.
    void updateDatabaseColumnNameValue(const TextElementConfig &cell,
                                       const QString &columnName,
                                       const QString &firstValue);
    /// The cell alone gets one fixed-text source made from its first source.
    void updateDataSourceToNormal(const TextElementConfig &cell, const QString &text);
    /// Every selected cell with a source gets one source of the new type.
    void updateDataSourceType(TextDataSourceType type, const CellDataSourceValues &values = {});

private:
    void installCells(const QList<TextElementConfigPtr> &cells, bool shouldAddRecords = false);
};

} // namespace zuno::editor
