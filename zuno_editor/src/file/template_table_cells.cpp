/*
 * Expands merged table cells into one cell for each grid position they cover. Each cell's
 * locationStart and locationEnd are "row,column" texts: placeOf reads and range-checks them, and
 * locationText writes them back. getTableList first records, for every row and column index, the
 * coordinate of the first cell that starts there. It then gives each other position inside a span
 * a generated cell. That cell uses the recorded coordinates where they exist, and otherwise steps
 * on from the span's origin by one cell size plus the line width.
 */
#include "zuno_editor/file/template_table_cells.h"

#include "zuno_editor/element/table/table_grid.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/file/data_model_app_utils.h"
#include "zuno_editor/utils/table_element_utils.h"

#include <QHash>

namespace zuno::editor::TableElementUtils {

namespace {

// A zero-based grid position read from a location text.
struct GridPlace
{
    int row = 0;
    int column = 0;
};

// Reads "row,column" into a position: "3,4" gives row 3, column 4. An absent location reads as
// empty text and so throws, as does any text without exactly one comma. Both parts must convert as
// integers and lie from 0 up to, but not including, TemplateLimits::maxTableSpan.
GridPlace placeOf(const std::optional<QString> &location)
{
    const QString text = location.value_or(QString());
    const auto parts = text.split(QLatin1Char(','));
    bool okRow = false;
    bool okColumn = false;
    // With any part count other than two, neither flag is set, so the check below throws.
    const int row = parts.size() == 2 ? parts[0].toInt(&okRow) : 0;
    const int column = parts.size() == 2 ? parts[1].toInt(&okColumn) : 0;
    if (!okRow || !okColumn) {
        throw TemplateReadError(QStringLiteral("table cell location is not \"row,column\": \"%1\"")
                                    .arg(text)
                                    .toStdString());
    }
    if (row < 0 || column < 0 || row >= TemplateLimits::maxTableSpan
        || column >= TemplateLimits::maxTableSpan) {
        throw TemplateReadError(QStringLiteral("table cell location out of range: \"%1\"")
                                    .arg(text)
                                    .toStdString());
    }
    return {row, column};
}

QString locationText(int row, int column)
{
    return QString::number(row) + QLatin1Char(',') + QString::number(column);
}

} // namespace

QList<std::shared_ptr<const TextElementConfig>> getTableList(
    const QList<std::shared_ptr<const TextElementConfig>> &cells,
    double lineWidth,
    ElementDocument *document)
{
    // Maps an index to the x of the first cell whose start lies in that column, and likewise y for
    // each row. Spanned positions reuse these values so they line up with real cells.
    QHash<int, double> columnX;
    QHash<int, double> rowY;
    for (const auto &cell : cells) {
        const GridPlace start = placeOf(cell->locationStart);
        columnX.insert(start.column, columnX.value(start.column, cell->x)); // first one seen
        rowY.insert(start.row, rowY.value(start.row, cell->y));
    }
    // The input cells stay in the output, merged ones included; the positions they cover are
    // appended after them.
    QList<std::shared_ptr<const TextElementConfig>> out = cells;
    for (const auto &cell : cells) {
        if (cell->locationStart == cell->locationEnd) {
            continue;
        }
        const GridPlace s = placeOf(cell->locationStart);
        const GridPlace e = placeOf(cell->locationEnd);
        if (e.row < s.row || e.column < s.column) {
            continue;
        }
        const qint64 area = qint64(e.row - s.row + 1) * (e.column - s.column + 1);
        // area counts the start position too, so this check is a bound rather than the exact count
        // of added cells.
        if (out.size() + area > maxTableCells) {
            throw TemplateReadError("table has too many cells");
        }
        // Each cell's size is the span minus its inner lines, shared out evenly: width 62, three
        // columns and lineWidth 1 give (62 - 2) / 3 = 20.
        const double cw = (cell->width - (e.column - s.column) * lineWidth) / (e.column - s.column + 1);
        const double ch = (cell->height - (e.row - s.row) * lineWidth) / (e.row - s.row + 1);
        const QString own = cell->locationStart.value_or(QString());
        double y = cell->y;
        for (int r = s.row; r <= e.row; ++r) {
            // The start row is always in rowY. A later row with no recorded y gets the previous y
            // plus ch plus lineWidth: with y 20, ch 20 and lineWidth 1, the next row lands at 41.
            y = rowY.contains(r) ? rowY.value(r) : y + ch + lineWidth;
            double x = cell->x;
            for (int c = s.column; c <= e.column; ++c) {
                const QString location = locationText(r, c);
                // The start position is the merged cell itself, so it gets no copy, and x is not
                // advanced for it.
                if (location == own) {
                    continue;
                }
                x = columnX.contains(c) ? columnX.value(c) : x + cw + lineWidth;
                out.append(getTextElementConfig(x, y, cw, ch, location, location, document, false));
            }
        }
    }
    // The table controller edits only tables whose locations it can read; a location it would
    // refuse ("+1,2", " 1,2", or a last index of 999) is refused here too, so that every table
    // the reader accepts stays editable.
    for (const auto &cell : cells) {
        // Only the input cells are checked here; the generated ones come from locationText.
        for (const auto &location : {cell->locationStart, cell->locationEnd}) {
            if (!TableGrid::parseLocation(location.value_or(QString()))) {
                throw TemplateReadError(QStringLiteral("table cell location out of range: \"%1\"")
                                            .arg(location.value_or(QString()))
                                            .toStdString());
            }
        }
    }
    return out;
}

} // namespace zuno::editor::TableElementUtils
