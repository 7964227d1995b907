/*
 * Shows a bordered, scrollable list of folder rows with one of them selected. setFolders rebuilds
 * the rows inside the m_rows container, and each row's tap calls select with that row's index.
 * select records the index and tints only that row. The selected index survives a rebuild, clamped
 * into the new list.
 */
#include "widget/folder_list.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivane {

namespace {

constexpr int kRowHeight = 35;

} // namespace

FolderRow::FolderRow(const QString &name,
                     QSize iconSize,
                     int sideMargin,
                     std::function<void()> onTap,
                     QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(8);
    row->addWidget(new SvgIcon(QStringLiteral("folder.svg"), iconSize, this));
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
    label->setText(name);
    label->setMinimumWidth(0);
    // Ignored horizontally so a long name is clipped inside the row rather than widening the list.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    setAccessibleName(name);
}

void FolderRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void FolderRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_selected ? WidgetColors::selected() : QColor(Qt::white));
}

void FolderRow::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the matching release come to this row.
    event->accept();
}

void FolderRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap fires only when a left release lands inside the row, so dragging off the row before
    // releasing cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
    }
}

FolderList::FolderList(QSize iconSize, int sideMargin, QWidget *parent)
    : QScrollArea(parent)
    , m_iconSize(iconSize)
    , m_sideMargin(sideMargin)
    , m_rows(new QWidget)
{
    setObjectName(QStringLiteral("folders"));
    setFixedHeight(kHeight);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(
        QStringLiteral("QScrollArea#folders { border: 1px solid #DCDFE6; border-radius: 3px;"
                       " background: white; }")
        + DialogPanel::thinScrollBarStyle());
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setStyleSheet(QStringLiteral("QWidget#rows { background: white; }"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    setWidget(m_rows);
}

void FolderList::setFolders(const QStringList &names)
{
    auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
    // takeAt(0) returns null once the layout is empty, which ends the loop; this also removes the
    // old trailing stretch.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because deleteLater deletes the widget only when control returns to
            // the event loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_folderRows.clear();
    for (int i = 0; i < names.size(); ++i) {
        // Each row captures its own index, and every setFolders call rebuilds the rows together
        // with their captures.
        auto *row = new FolderRow(names.at(i), m_iconSize, m_sideMargin, [this, i] { select(i); },
                                  m_rows);
        row->setObjectName(QStringLiteral("folder%1").arg(i));
        layout->addWidget(row);
        m_folderRows.append(row);
    }
    // The trailing stretch keeps the rows at the top when there are too few to fill the height.
    layout->addStretch(1);
    // For example, a selection of 4 with 3 new names moves to 2; with no names it becomes 0 and no
    // row is tinted.
    select(std::clamp(m_selected, 0, std::max(0, int(names.size()) - 1)));
}

void FolderList::select(int row)
{
    // Any index is stored as given; an index outside the list leaves every row untinted.
    m_selected = row;
    for (int i = 0; i < m_folderRows.size(); ++i) {
        m_folderRows.at(i)->setSelected(i == row);
    }
}

} // namespace tessivane
