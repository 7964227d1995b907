#pragma once

#include "tessivane_export.h"

#include <QPainterPath>
#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace tessivane::document {

/// The dashed red lines of a label split over a preview box of a given size: the frame around
/// the box and the lines between the rows and the columns of tiles. The lines are drawn once
/// into a layer of their own, drawn again only when the counts or the size change. The widget
/// reaches `kBleed` points beyond the box on every side, where the frame lies.
class TESSIVANE_EXPORT DocumentPdfSplitLineWidget final : public QWidget
{
    Q_OBJECT

public:
    DocumentPdfSplitLineWidget(QSize size, int rows, int columns, QWidget *parent = nullptr);

    /// Places the lines over the box `box` (in the parent's coordinates) with these counts.
    void setLines(const QRect &box, int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QSize areaSize() const { return m_size; }

    /// The lines of `rows` × `columns` tiles over an area of `size`, each line already cut
    /// into dashes of 2 with gaps of 2.
    static QPainterPath linePath(QSize size, int rows, int columns);
    static QColor lineColor() { return QColor(0xFFF44336u); }

    static constexpr int kBleed = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void renderLayer();

    QSize m_size;
    int m_rows;
    int m_columns;
    QPixmap m_layer;
};

} // namespace tessivane::document
