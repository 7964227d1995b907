/*
 * Builds the data-source dialog's connection list: a scroll area of rows above a trailing stretch,
 * with the add and remove icons below. setConnections keeps exactly one SqlRowWidget per
 * connection. It trims surplus rows from the end, appends missing ones and updates the rest in
 * place. Each row reports its own index through the choose callback.
 */
#include "feature/sql/sql_data_list_widget.h"

#include "model/sql/database_util.h"
#include "feature/sql/sql_row_widget.h"
#include "widget/dialog_panel.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

SqlDataListWidget::SqlDataListWidget(std::function<void(int)> onChoose,
                                     std::function<void()> onAdd,
                                     std::function<void()> onRemove,
                                     QWidget *parent)
    : QWidget(parent)
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("sqlDataList"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sqlDataList { border: 1px solid #DCDFE6; background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *rows = new QWidget;
    m_list = new QVBoxLayout(rows);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The stretch stays last, and rows are inserted before it at their index, so they stay packed
    // at the top.
    m_list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(DialogPanel::thinScrollBarStyle());
    whiteScrollGround(scroll);
    column->addWidget(scroll, 1);

    auto *icons = new QHBoxLayout;
    icons->setContentsMargins(8, 6, 8, 6);
    icons->setSpacing(8);
    auto *add = new SvgIcon(QStringLiteral("sql_add.svg"), QSize(20, 20), this);
    add->setObjectName(QStringLiteral("add"));
    add->setCursor(Qt::PointingHandCursor);
    onTap(add, std::move(onAdd));
    icons->addWidget(add);
    auto *remove = new SvgIcon(QStringLiteral("sql_sub.svg"), QSize(20, 20), this);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setCursor(Qt::PointingHandCursor);
    onTap(remove, std::move(onRemove));
    icons->addWidget(remove);
    icons->addStretch(1);
    column->addLayout(icons);
}

void SqlDataListWidget::setConnections(const QList<zuno::editor::DataSource> &connections, int chosen)
{
    // Rows are reused: a press on a row may lead here while that row is still handling it.
    while (m_rows.size() > connections.size()) {
        // Surplus rows are hidden at once and deleted later by the event loop, so a row still
        // inside its own press handler is not destroyed under it.
        SqlRowWidget *row = m_rows.takeLast();
        row->hide();
        row->deleteLater();
    }
    for (int i = 0; i < connections.size(); ++i) {
        const QString address = sql::DatabaseUtil::getSqlConnectAddress(connections.at(i));
        // Rows are only added or removed at the end, so i equals the row count exactly when the
        // row at i is missing.
        if (i == m_rows.size()) {
            // The row keeps the index it was created with; this stays correct because rows are
            // only added or removed at the end.
            auto *row = new SqlRowWidget(address, [this, i] { m_onChoose(i); }, m_list->parentWidget());
            row->setObjectName(QStringLiteral("connection_%1").arg(i));
            row->setFixedHeight(36);
            m_list->insertWidget(i, row);
            m_rows.append(row);
        }
        m_rows.at(i)->setText(address);
        m_rows.at(i)->setToolTip(address);
        // A chosen index of −1 highlights no row.
        m_rows.at(i)->setSelected(i == chosen);
    }
}

} // namespace tessivane
