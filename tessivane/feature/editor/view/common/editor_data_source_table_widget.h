#pragma once

#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "feature/editor/view/element/element_panel_kit.h"
#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zuno::editor {
class LabelEditorConfigController;
class TableElementController;
class TextElementConfig;
} // namespace zuno::editor

namespace tessivane {
class EditorBloc;
class EditorElementComboBoxWidget;
class InputCountWidget;
class InputTextFormWidget;
class InputValueNotifier;
} // namespace tessivane

namespace tessivane::editor {

struct EditorState;

/// The data-source block of the table panel: the kind of the selected cells' source (plain
/// text, a database or spreadsheet cell, a serial number) and that kind's values. A change is
/// made to the first selected cell and shared with the other selected cells of the same kind;
/// each change is one undo step. Loading a selection writes nothing back.
class TESSIVANE_EXPORT EditorDataSourceTableWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorDataSourceTableWidget(zuno::editor::LabelEditorConfigController &controller,
                                EditorBloc &bloc,
                                QWidget *parent);
    ~EditorDataSourceTableWidget() override;

    void changeDataSourceType(int position);
    void changeSequenceType(int position);
    void changeDataSourceContext(const QString &text);
    /// The serial fields take the values of the current source when it is a serial number.
    void updateSerialNumberInputValue();
    QCoro::Task<QList<SqlComboBoxModel>> getSqlList();

    zuno::editor::TextDataSourceType currentKind() const;

    EditorElementComboBoxWidget *kindField() const { return m_fields.kind; }
    InputValueNotifier *textValue() const { return m_fields.text; }
    InputTextFormWidget *textField() const { return m_fields.textField; }
    EditorElementComboBoxWidget *connectionField() const { return m_fields.connection; }
    EditorElementComboBoxWidget *cellField() const { return m_fields.cell; }
    EditorElementComboBoxWidget *baseField() const { return m_fields.base; }
    InputValueNotifier *startValue() const { return m_fields.start; }
    InputValueNotifier *stepValue() const { return m_fields.step; }
    InputValueNotifier *countValue() const { return m_fields.count; }
    QWidget *textSection() const { return m_fields.textSection; }
    QWidget *sqlSection() const { return m_fields.sqlSection; }
    QWidget *serialSection() const { return m_fields.serialSection; }

    void openKindList();
    void openBaseList();
    QCoro::Task<> openConnectionList();
    void openCellPicker();

    QSize sizeHint() const override;

private:
    zuno::editor::TableElementController *table() const;
    std::shared_ptr<const zuno::editor::TextElementConfig> firstCell() const;
    std::optional<zuno::editor::DataSource> current() const;
    QString currentCellKey() const;
    /// Runs one change of the table and takes one undo step when it changed anything.
    void edit(const std::function<void(zuno::editor::TableElementController &,
                                       const zuno::editor::TextElementConfig &)> &change);
    void loadText();
    void refresh();
    void onState(const EditorState &previous, const EditorState &current);

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    QString m_resetKey;
    QString m_lastCellKey;
    PanelLoadGuard m_guard;
    DataSourceBlocks::Fields m_fields;
};

} // namespace tessivane::editor
