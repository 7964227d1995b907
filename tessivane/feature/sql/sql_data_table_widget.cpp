#include "feature/sql/sql_data_table_widget.h"

#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/list_view_empty_widget.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

/// Paints a cell: the selected line's grey, the text centred on one line cut with an ellipsis,
/// the arrow in the marker cell of the selected data line. The grid lines are the view's.
class SqlCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const bool selectedLine = index.data(SqlDataTableModel::MarkerRole).toBool();
        if (selectedLine) {
            // Every cell of the selected line is filled, the marker cell included.
            painter->fillRect(option.rect, QColor(0xFFF0F1F3u));
        }
        if (index.column() == 0) {
            if (selectedLine) {
                const QSize arrow(10, 10);
                // The arrow is centred and nudged 1 px right and down: in a 40 × 30 cell at the
                // origin, the centre is (19, 14), so the arrow goes at (15, 10).
                const QPoint at(option.rect.center().x() - arrow.width() / 2 + 1,
                                option.rect.center().y() - arrow.height() / 2 + 1);
                painter->drawPixmap(QRect(at, arrow),
                                    SvgIcon::pixmap(QStringLiteral("arrow_solid_right.svg"), arrow,
                                                    painter->device()->devicePixelRatioF()));
            }
        } else {
            const QString text = index.data(Qt::DisplayRole).toString();
            // Six pixels of padding on each side; a 100-wide cell leaves 88 px of text before the
            // ellipsis.
            const QRect room = option.rect.adjusted(6, 0, -6, 0);
            painter->setFont(option.font);
            // The header line is drawn in grey and data lines in the text colour.
            painter->setPen(index.row() == 0 ? WidgetColors::grey() : WidgetColors::text());
            painter->drawText(room, Qt::AlignCenter,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        }
        painter->restore();
    }
};

} // namespace

void SqlDataTableModel::setContents(QStringList columnNames, QList<QStringList> rows)
{
    beginResetModel();
    m_columnNames = std::move(columnNames);
    m_rows = std::move(rows);
    // A header with empty cells names fewer columns than its rows have cells: every cell shows.
    qsizetype widest = m_columnNames.size();
    for (const QStringList &row : std::as_const(m_rows)) {
        // Three names and a row of five cells give five cell columns; the last two header cells
        // then show empty names through value().
        widest = std::max(widest, row.size());
    }
    m_cellColumns = int(widest);
    // The first data line (1) starts selected when there are rows; otherwise 0, so no data line is
    // selected.
    m_selectedLine = m_rows.isEmpty() ? 0 : 1;
    endResetModel();
}

void SqlDataTableModel::setSelectedLine(int line)
{
    if (line == m_selectedLine) {
        return;
    }
    const int old = m_selectedLine;
    m_selectedLine = line;
    // Only the old and new lines that still lie inside the model are repainted, which skips a
    // selection left past the end.
    for (int changed : {old, line}) {
        if (changed >= 0 && changed < rowCount()) {
            Q_EMIT dataChanged(index(changed, 0), index(changed, columnCount() - 1));
        }
    }
}

int SqlDataTableModel::rowCount(const QModelIndex &parent) const
{
    // Without column names the model is empty even when it has rows; otherwise it has the rows
    // plus the header line.
    return parent.isValid() || m_columnNames.isEmpty() ? 0 : int(m_rows.size()) + 1;
}

int SqlDataTableModel::columnCount(const QModelIndex &parent) const
{
    // The marker column plus the widest line.
    return parent.isValid() || m_columnNames.isEmpty() ? 0 : m_cellColumns + 1;
}

QVariant SqlDataTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const int line = index.row();
    // Cell −1 is the marker column, which has no text.
    const int cell = index.column() - 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (cell < 0) {
            return QString();
        }
        // value() gives an empty string for cells beyond a shorter header or row.
        return line == 0 ? m_columnNames.value(cell) : m_rows.at(line - 1).value(cell);
    case MarkerRole:
        // The header line is never marked.
        return line > 0 && line == m_selectedLine;
    default:
        return {};
    }
}

SqlDataTableWidget::SqlDataTableWidget(QWidget *parent)
    : QWidget(parent)
    , m_model(new SqlDataTableModel(this))
    , m_view(new QTableView)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("sqlDataTable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SqlCellDelegate(m_view));
    m_view->setFont(TextStyleBuilder::instance().build(12).font(font()));
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // The minimum of 40 lets column 0 be narrowed to the marker width, while the other columns
    // take the default 100.
    m_view->horizontalHeader()->setMinimumSectionSize(kMarkerWidth);
    m_view->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    // Fixed mode keeps every column at its set width; the user cannot drag columns to a new width.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumSectionSize(kCellHeight);
    m_view->verticalHeader()->setDefaultSectionSize(kCellHeight);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setWordWrap(false);
    m_view->setShowGrid(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setStyleSheet(QStringLiteral("QTableView { border: 1px solid #DCDFE6; gridline-color: #DCDFE6; "
                                         "background: white; }")
                          + DialogPanel::thinScrollBarStyle()
                          + QStringLiteral("QScrollBar:horizontal { background: transparent; height: 8px; "
                                           "margin: 0 2px 2px 2px; }"
                                           "QScrollBar::handle:horizontal { background: #C9CED6; "
                                           "border-radius: 3px; min-width: 24px; }"
                                           "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal "
                                           "{ width: 0; }"));
    connect(m_view, &QTableView::pressed, this, [this](const QModelIndex &index) {
        // The header line is not a record: pressing it selects nothing.
        if (index.isValid() && index.row() > 0) {
            m_model->setSelectedLine(index.row());
        }
    });
    m_stack->addWidget(m_view);
    auto *empty = new ListViewEmptyWidget(QStringLiteral("no_data.svg"), S::current().empty_no_content());
    empty->setObjectName(QStringLiteral("gridEmpty"));
    m_stack->addWidget(empty);
    // Starts on the empty page until contents with column names arrive.
    m_stack->setCurrentIndex(1);
}

void SqlDataTableWidget::setContents(const QStringList &columnNames, const QList<QStringList> &rows)
{
    m_model->setContents(columnNames, rows);
    if (m_model->columnCount() > 0) {
        // The model reset puts every column back to the default 100, so the marker column is
        // narrowed again after each fill.
        m_view->setColumnWidth(0, kMarkerWidth);
    }
    // New contents start at their top left, where the selected first data line is.
    m_view->scrollToTop();
    m_view->horizontalScrollBar()->setValue(0);
    // The page follows the column names, just as rowCount is 0 without them.
    m_stack->setCurrentIndex(columnNames.isEmpty() ? 1 : 0);
}

bool SqlDataTableWidget::showsEmptyView() const
{
    // Page 1 is the empty view added second in the constructor.
    return m_stack->currentIndex() == 1;
}

} // namespace tessivane
