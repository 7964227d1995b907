/*
 * Paints a table element and decides when it must be repainted. For each shown cell, drawContent
 * rotates the painter with the table and draws a border. It then fills anti-mirrored cells black,
 * or tints selected cells when the table shows backgrounds, and hands the text to drawTextPainter.
 * That function splits the text into lines, measures the tallest with getMaxRowHeight, keeps the
 * lines that fit and centres them vertically. It mirrors them with a negative x scale and, for the
 * stretch alignment, widens each line to the cell width through textStretch.
 */
#include "zuno_editor/element/table/table_element_widget.h"

#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/text/text_horizontal_class.h"
#include "zuno_editor/element/text/text_vertical_class.h"
#include "zuno_editor/public/rotate_translate.h"

#include <QPainter>

#include <cmath>

namespace zuno::editor {

void TableElementWidget::drawContent(QPainter &painter, const QSizeF &)
{
    const auto table = controller().valueAs<TableElementConfig>();
    if (!table) {
        return;
    }
    const double lw = table->lineWidth;
    const QPointF turn = RotateTranslate::translateOffset(table->rotate, table->width,
                                                          table->height);
    for (const TextElementConfigPtr &cell : table->textList) {
        // Covered by a merged cell: no border, no fill, no text.
        if (!cell || !cell->isShow) {
            continue;
        }
        // Each cell gets its own save and restore, so the translate and rotate start from the
        // untransformed painter every time instead of piling up.
        painter.save();
        painter.translate(turn);
        painter.rotate(table->rotate);
        const QRectF rect(cell->x, cell->y, cell->width, cell->height);
        // The border lies just outside the cell, so neighbouring cells (one line width apart)
        // share their lines.
        QPen pen(Qt::black, lw);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(-lw / 2, -lw / 2, lw / 2, lw / 2));
        if (cell->isAntiMirror) {
            painter.fillRect(rect, Qt::black);
        } else if (table->isShowBackground && cell->isSelected) {
            QColor tint = QColor::fromRgba(cell->borderSelectedColor);
            // An alpha of 51 out of 255 leaves the cell's selection colour at about a fifth of its
            // opacity.
            tint.setAlpha(51);
            painter.fillRect(rect, tint);
        }
        drawTextPainter(*cell, painter);
        painter.restore();
    }
}

void TableElementWidget::drawTextPainter(const TextElementConfig &cell, QPainter &painter)
{
    const TextLayoutModel model = textLayoutModelOf(cell);
    const QStringList lines = TextHorizontalClass::splitList(model);
    if (lines.isEmpty()) {
        return;
    }
    const double rh = getMaxRowHeight(lines, cell);
    const double space = cell.lineSpace;
    qsizetype n = lines.size();
    // Only the lines that fit the cell height are drawn, at least one.
    for (qsizetype i = 1; n >= 2 && i < lines.size(); ++i) {
        // Checks whether i + 1 lines with i gaps still fit. For example, with row height 10, line
        // space 2 and cell height 25, two lines need 22 and stay, but three need 34, so n = 2.
        if (rh * double(i + 1) + space * double(i) > cell.height) {
            n = i;
            break;
        }
    }
    const bool stretch = cell.alignType == TextAlignType::Stretch;
    TextLayoutBox box;
    box.setAlignment(cell.alignType);
    // Centres the kept block; with the numbers above, top = y + (25 - 22) / 2 = y + 1.5. A single
    // line taller than the cell starts above it, and the clip cuts it.
    const double top = cell.y + (cell.height - (rh * double(n) + space * double(n - 1))) / 2;
    for (qsizetype i = 0; i < n; ++i) {
        painter.save();
        box.setSpan(TextHorizontalClass::getTextSpan(model, lines[i]));
        if (stretch) {
            box.layout();
        } else {
            box.layout(cell.width, cell.width);
        }
        if (cell.isMirror) {
            // After the x flip the cell is addressed at -x - width, which puts the text on the
            // same part of the screen.
            painter.scale(-1, 1);
        }
        if (stretch) {
            textStretch(painter, cell, lines[i]);
        }
        const double o = cell.isMirror ? -cell.x - cell.width : cell.x;
        // A stretched line is clipped at its natural width, which the stretch scale set in
        // textStretch widens to the cell width on screen.
        const double clipWidth = stretch ? TextHorizontalClass::getRowWidth(model, lines[i])
                                         : cell.width;
        painter.setClipRect(QRectF(o, cell.y, clipWidth, cell.height), Qt::IntersectClip);
        box.paint(painter, QPointF(o, top + double(i) * (rh + space)));
        painter.restore();
    }
}

// Returns the tallest unconstrained layout among the lines, or 0 for an empty list.
double TableElementWidget::getMaxRowHeight(const QStringList &lines, const TextElementConfig &cell)
{
    const TextLayoutModel model = textLayoutModelOf(cell);
    double tallest = 0;
    TextLayoutBox box;
    for (const QString &line : lines) {
        box.setSpan(TextVerticalClass::getTextSpan(model, line));
        box.layout();
        tallest = std::max(tallest, box.height());
    }
    return tallest;
}

double TableElementWidget::getStretchWidthRatio(const TextElementConfig &cell, const QString &text)
{
    const double row = TextHorizontalClass::getRowWidth(textLayoutModelOf(cell), text);
    // An empty cell text has no width to stretch.
    if (!(row > 0) || !std::isfinite(row)) {
        return 1;
    }
    // For example, a cell width of 60 and a text width of 40 give a ratio of 1.5.
    return cell.width / row;
}

void TableElementWidget::textStretch(QPainter &painter, const TextElementConfig &cell,
                                     const QString &text)
{
    const double a = cell.isMirror ? -cell.x - cell.width : cell.x;
    // Scales about x = a, the cell's left edge in the current (possibly mirrored) coordinates, so
    // the line stays anchored there while it widens.
    painter.translate(a, 0);
    painter.scale(getStretchWidthRatio(cell, text), 1);
    painter.translate(-a, 0);
}

bool TableElementWidget::shouldRepaint(const ElementConfigPtr &oldModel)
{
    const auto o = std::dynamic_pointer_cast<const TableElementConfig>(oldModel);
    const auto n = controller().valueAs<TableElementConfig>();
    if (!o || !n) {
        return true;
    }
    // A failed cast always repaints. Otherwise a repaint is needed when the cell list no longer
    // shares data with the old one (Qt implicit sharing), or when size, multiple flag, line width
    // or rotation differ.
    return !o->textList.isSharedWith(n->textList) || o->width != n->width
           || o->height != n->height || o->isMultiple != n->isMultiple
           || o->lineWidth != n->lineWidth || o->rotate != n->rotate;
}

} // namespace zuno::editor
