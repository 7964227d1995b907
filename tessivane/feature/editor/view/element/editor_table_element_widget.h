#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QList>
#include <QWidget>

#include <functional>

namespace zuno::editor {
class LabelEditorConfigController;
class TableElementController;
class TextElementConfig;
} // namespace zuno::editor

namespace tessivane {
class EditorElementComboBoxWidget;
class InputCountWidget;
class InputValueNotifier;
} // namespace tessivane

namespace tessivane::editor {

class EditorTableOperateWidget;
class TableSwitch;

/// The property panel of a table: its toolbar, line width, rotation and position, and for the
/// selected cells (shown from the first of them in the table's order) row height and column
/// width in millimetres, font, size, style, alignment, spacing, mirror and black reverse. Cell
/// changes apply to every selected cell of the primary table. Each change that alters the table
/// takes one undo step, so that undo never loses it.
class TESSIVANE_EXPORT EditorTableElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorTableElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorTableElementWidget() override;

    enum class Field { FontSize, LineWidth, RowHeight, ColumnWidth, WordSpace, LineSpace };
    enum class Flag { Bold, Italic, Underline, Mirror, AntiMirror };

    InputValueNotifier *value(Field field) const;
    InputCountWidget *field(Field field) const;
    TableSwitch *flagSwitch(Flag flag) const;
    void toggle(Flag flag);
    EditorTableOperateWidget *toolbar() const { return m_toolbar; }
    EditorElementComboBoxWidget *fontField() const { return m_font; }
    /// The rows shown only while a cell is selected, and the row and column sizes (also hidden
    /// in multi-select mode).
    QWidget *cellRows() const { return m_cellRows.value(0); }
    QWidget *sizeRows() const { return m_sizeRows; }

    QSize sizeHint() const override;

private:
    zuno::editor::TableElementController *table() const;
    std::shared_ptr<const zuno::editor::TextElementConfig> firstCell() const;
    void refresh();
    /// Runs `edit` on the primary table and takes one undo record when it changed the table.
    void edit(const std::function<void(zuno::editor::TableElementController &)> &edit);
    void onValue(Field field, const QString &text);
    /// What `field` shows for the primary table now; empty for a cell field without a cell.
    QString shown(Field field) const;

    zuno::editor::LabelEditorConfigController &m_controller;
    double m_canvasRatio = 1;
    PanelLoadGuard m_guard;
    QWidget *m_content = nullptr;
    EditorTableOperateWidget *m_toolbar = nullptr;
    QList<InputValueNotifier *> m_values;
    QList<InputCountWidget *> m_fields;
    QList<PanelFieldSync> m_syncs;
    /// The table the fields were last loaded from.
    QString m_loadedKey;
    QList<TableSwitch *> m_switches;
    EditorElementComboBoxWidget *m_font = nullptr;
    QList<QWidget *> m_cellRows;
    QWidget *m_sizeRows = nullptr;
};

} // namespace tessivane::editor
