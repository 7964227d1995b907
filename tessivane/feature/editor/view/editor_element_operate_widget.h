#pragma once

#include "feature/editor/view/common/editor_operate_type.h"
#include "tessivane_export.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::editor {

class EditorOperateHintDialog;
class OperateItemView;

/// The strip above the canvas: lock, undo and redo, the aligns and distributions, the layer
/// order, copy and delete, each an icon with a hover hint; at its right end the data-source
/// button with a dot that is blue while the label has connections and red while it has none.
/// Items that cannot act on the current selection are grey and ignore clicks.
class TESSIVANE_EXPORT EditorElementOperateWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorElementOperateWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorElementOperateWidget() override;

    const QList<EditorOperateTypeModel> &items() const { return m_items; }
    /// Whether the item at `index` can act now.
    bool isItemEnabled(int index) const;
    /// The item's icon colour now.
    QColor itemTint(int index) const;
    /// The item's view (its hint bubble anchors there).
    QWidget *itemView(int index) const;
    /// What a press on the item at `index` does.
    void clickItem(int index);
    /// The hint bubble of the item at `index`.
    EditorOperateHintDialog &itemHint(int index) const;
    /// The text the item's hint shows now (lock reads "Unlock" over a locked selection).
    QString hintText(int index) const;

    /// Called by the data-source button after it cleared the selection.
    void setDataSourceOpener(std::function<void()> opener) { m_openDataSources = std::move(opener); }
    QWidget *dataSourceButton() const { return m_dataSourceButton; }

    void hoverItem(int index, bool entered);

private:
    void refresh();

    zuno::editor::LabelEditorConfigController &m_controller;
    QList<EditorOperateTypeModel> m_items;
    QList<OperateItemView *> m_views;
    QWidget *m_dataSourceButton = nullptr;
    QWidget *m_dataSourceDot = nullptr;
    std::function<void()> m_openDataSources;
    /// The item under the pointer, -1 for none.
    int m_hovered = -1;
};

} // namespace tessivane::editor
