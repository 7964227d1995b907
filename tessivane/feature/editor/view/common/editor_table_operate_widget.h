#pragma once

#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <QList>
#include <QWidget>

namespace zuno::editor {
class TableElementController;
}

namespace tessivane::editor {

class EditorOperateHintDialog;
class TableOperateItemView;

/// The table panel's toolbar: multi-select, insert a row or a column, delete the last row or
/// column, and merge the selected cells (or split the one merged cell selected), each an icon
/// with a hover hint. It works on the table that is the primary selection at the moment of the
/// press. Each press that changes the table takes one undo step; a press that changes nothing
/// (deleting the only row, merging one plain cell, leaving multi-select with no cell selected)
/// takes none.
class TESSIVANE_EXPORT EditorTableOperateWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit EditorTableOperateWidget(QWidget *parent);
    ~EditorTableOperateWidget() override;

    const QList<EditorTableOperateModel> &items() const { return m_items; }
    /// The picture the item at `index` shows now.
    QString operateIcon(int index) const;
    /// What a press on the item at `index` does.
    void operateClick(int index);
    void hoverItem(int index, bool entered);
    QWidget *itemView(int index) const;
    EditorOperateHintDialog &itemHint(int index) const;

    static constexpr int kItemWidth = 40;
    static constexpr int kItemHeight = 34;
    static constexpr int kIconSize = 22;

private:
    zuno::editor::TableElementController *table() const;
    void refresh();

    QList<EditorTableOperateModel> m_items;
    QList<TableOperateItemView *> m_views;
    /// The item under the pointer, -1 for none.
    int m_hovered = -1;
};

} // namespace tessivane::editor
