#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QScrollArea>
#include <QSize>
#include <QStringList>

#include <functional>

namespace tessivane {

/// One folder of a folder list: the folder icon and the name; the selected row is tinted.
class TESSIVANE_EXPORT FolderRow final : public QWidget
{
public:
    FolderRow(const QString &name,
              QSize iconSize,
              int sideMargin,
              std::function<void()> onTap,
              QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_selected = false;
};

/// The bordered white list of folders the copy and move dialogs choose from, one row always
/// selected while there are rows. The rows are named "folder0", "folder1", …
class TESSIVANE_EXPORT FolderList final : public QScrollArea
{
public:
    static constexpr int kHeight = 125;

    FolderList(QSize iconSize, int sideMargin, QWidget *parent = nullptr);

    /// Shows `names`; the selected row stays where it was, moved into the new list.
    void setFolders(const QStringList &names);
    void select(int row);
    int selected() const { return m_selected; }

private:
    QSize m_iconSize;
    int m_sideMargin;
    QWidget *m_rows;
    QList<FolderRow *> m_folderRows;
    int m_selected = 0;
};

} // namespace tessivane
