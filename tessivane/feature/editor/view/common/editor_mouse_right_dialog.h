#pragma once

#include "feature/editor/view/common/editor_operate_type.h"
#include "tessivane_export.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane::editor {

/// One entry of the canvas's right-click menu.
struct EditorMouseRightTypeModel
{
    QString name;
    /// Shown at the right end of the row ("Ctrl+A"); empty for none.
    QString shortcut;
    EditorOperateType type;
    bool enabled = true;
    std::function<void()> action;
};

/// The right-click menu of the canvas: the main entries, with the align and layer entries as
/// submenus that open beside the main list while the pointer rests on their entry. A click on a
/// row closes the menu first, then runs the row's action when it is enabled.
class TESSIVANE_EXPORT EditorMouseRightDialog final
{
public:
    /// Where the menu's top-left corner goes, from the pointer.
    static constexpr QPoint kOffset{75, 10};
    /// How far below the menu's top edge a submenu starts.
    static constexpr int kSubmenuTop = 100;

    EditorMouseRightDialog(QList<EditorMouseRightTypeModel> entries,
                           QList<EditorMouseRightTypeModel> alignEntries,
                           QList<EditorMouseRightTypeModel> layerEntries);

    /// Opens the menu for a press at `pointer` (global coordinates) over the window of `context`.
    void show(QWidget *context, const QPoint &pointer);
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    QList<EditorMouseRightTypeModel> m_entries;
    QList<EditorMouseRightTypeModel> m_alignEntries;
    QList<EditorMouseRightTypeModel> m_layerEntries;
};

} // namespace tessivane::editor
