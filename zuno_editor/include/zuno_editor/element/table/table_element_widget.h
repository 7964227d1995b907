#pragma once

#include "zuno_editor/element/base/base_element_widget.h"
#include "zuno_editor/element/text/text_element_config.h"

#include <QStringList>

namespace zuno::editor {

/// The view of a table: the border, fill and text of each shown cell, the text clipped to its
/// cell, all turned with the table.
class TableElementWidget : public BaseElementWidget
{
public:
    using BaseElementWidget::BaseElementWidget;

    void drawContent(QPainter &painter, const QSizeF &size) override;
    bool shouldRepaint(const ElementConfigPtr &oldModel) override;

    /// Paints the text of one cell in the table's unturned frame.
    static void drawTextPainter(const TextElementConfig &cell, QPainter &painter);
    /// The tallest of the lines, each laid out alone in the cell's character style; 0 for none.
    static double getMaxRowHeight(const QStringList &lines, const TextElementConfig &cell);
    /// Cell width over the row width of `text` (1 when the row has no width).
    static double getStretchWidthRatio(const TextElementConfig &cell, const QString &text);
    /// Scales x by the stretch ratio about the cell's left edge (mirrored when the cell is).
    static void textStretch(QPainter &painter, const TextElementConfig &cell, const QString &text);
};

} // namespace zuno::editor
