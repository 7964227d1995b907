#pragma once

#include "tessivane_export.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QTableView;

namespace tessivane {

/// The lines of the data-source grid: line 0 the header (an empty marker cell, then the column
/// names), line i the data row i − 1 (a marker cell, then its texts). It holds the rows as the
/// state holds them, so a sheet of 100,000 rows costs only the lines the view shows.
class TESSIVANE_EXPORT SqlDataTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setContents(QStringList columnNames, QList<QStringList> rows);
    /// The line shown as selected (0: the header, so none of the data lines).
    void setSelectedLine(int line);
    int selectedLine() const { return m_selectedLine; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// Whether the line's marker cell shows the arrow.
    static constexpr int MarkerRole = Qt::UserRole + 1;

private:
    QStringList m_columnNames;
    QList<QStringList> m_rows;
    int m_cellColumns = 0;
    int m_selectedLine = 0;
};

/// The grid of the data-source dialog: the column names and rows of the chosen sheet or table
/// in cells 100 wide and 30 high (the marker column 40), each line framed, scrolling both ways;
/// a press on a data line selects it (light grey, an arrow in its marker cell). Without column
/// names it shows the empty view.
class TESSIVANE_EXPORT SqlDataTableWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit SqlDataTableWidget(QWidget *parent = nullptr);

    /// Shows new contents; the selection moves to the first data line.
    void setContents(const QStringList &columnNames, const QList<QStringList> &rows);
    int selectedLine() const { return m_model->selectedLine(); }
    bool showsEmptyView() const;
    QTableView *view() const { return m_view; }
    SqlDataTableModel *model() const { return m_model; }

    static constexpr int kMarkerWidth = 40;
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 30;

private:
    SqlDataTableModel *m_model;
    QTableView *m_view;
    QStackedWidget *m_stack;
};

} // namespace tessivane
