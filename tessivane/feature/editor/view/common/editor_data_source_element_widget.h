#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zuno::editor {
class BaseElementController;
class LabelEditorConfigController;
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

/// Where a data-source block reads a connection from, and whether it may: spreadsheets always;
/// a MySQL server only when it is among the user's saved connections or the user agrees (asked
/// through the editor's data-source state machine).
TESSIVANE_EXPORT QCoro::Task<bool> mayContactServer(QWidget *context,
                                                    zuno::editor::DataSource connection);

/// What the element and table-cell blocks share.
namespace DataSourceBlocks {
/// The start value a serial source keeps when its base becomes `base`: `start` when it can be
/// counted in that base, else the base's first value ("a" for letters, "1" otherwise).
TESSIVANE_EXPORT QString fittedStart(zuno::editor::SequenceType base, const QString &start);
/// The row of `type` in `rows`, or -1.
TESSIVANE_EXPORT int kindRow(zuno::editor::TextDataSourceType type,
                             const QList<DataSourceComboBoxModel> &rows);
TESSIVANE_EXPORT int baseRow(zuno::editor::SequenceType base);
/// The caption of a source kind, also of the element-value kind the cell list does not offer.
TESSIVANE_EXPORT QString kindName(zuno::editor::TextDataSourceType type);

/// What both blocks show under their heading: the kind picker and the sections of the plain
/// text, the database or spreadsheet cell and the serial number, with the values they edit.
struct Fields
{
    QVBoxLayout *column = nullptr;
    InputValueNotifier *text = nullptr;
    InputValueNotifier *start = nullptr;
    InputValueNotifier *step = nullptr;
    InputValueNotifier *count = nullptr;
    EditorElementComboBoxWidget *kind = nullptr;
    QWidget *textSection = nullptr;
    InputTextFormWidget *textField = nullptr;
    QWidget *sqlSection = nullptr;
    EditorElementComboBoxWidget *connection = nullptr;
    EditorElementComboBoxWidget *cell = nullptr;
    QWidget *serialSection = nullptr;
    EditorElementComboBoxWidget *base = nullptr;
    InputCountWidget *startField = nullptr;
    InputCountWidget *stepField = nullptr;
    InputCountWidget *countField = nullptr;
};

/// What tapping each picker of `Fields` does.
struct FieldActions
{
    std::function<void()> openKinds;
    std::function<void()> openConnections;
    std::function<void()> openCells;
    std::function<void()> openBases;
};

/// Lays the heading and the fields out in a new column of `owner`; the fields' object names start
/// with `prefix` ("sourceKind", or "cellSourceKind" for the prefix "cell").
TESSIVANE_EXPORT Fields addFields(QWidget *owner,
                                  const QString &resetKey,
                                  const QString &prefix,
                                  FieldActions actions);
} // namespace DataSourceBlocks

/// The data-source block of the text, barcode and two-dimensional code panels: the sources the
/// primary element's content is made of, in order. The user adds, deletes, moves and picks the
/// current source, chooses each one's kind (plain text, a database or spreadsheet cell, a serial
/// number, another element's value) and edits that kind's values. Which source is current
/// belongs to the editor state; every change goes through the element's controller or the
/// editor's link events. Loading a selection writes nothing back.
class TESSIVANE_EXPORT EditorDataSourceElementWidget final : public QWidget
{
    Q_OBJECT

public:
    enum class Kind {
        None,
        Text,
        Barcode,
        Qrcode
    };

    EditorDataSourceElementWidget(zuno::editor::LabelEditorConfigController &controller,
                                  EditorBloc &bloc,
                                  QWidget *parent);
    ~EditorDataSourceElementWidget() override;

    /// Default text of a new source of an element of `kind`.
    static QString defaultText(Kind kind);

    // ---- what the block's controls do
    void addDataSource();
    void addDataSourceList();
    void removeDataSource(int position);
    void moveDataSource(int from, int to);
    void selectDataSourceType(int position);
    void changeSequenceType(int position);
    void changeInputValue(const QString &text);
    QList<ElementValueComboBoxModel> getElementValueBoxList() const;
    void selectElementValue(int position, const QList<ElementValueComboBoxModel> &items);
    QCoro::Task<QList<SqlComboBoxModel>> getSqlList();
    /// What tapping the row at `position` of the entry list does.
    void selectRow(int position);

    // ---- what the block shows
    zuno::editor::TextDataSourceType currentKind() const;
    zuno::editor::SequenceType currentBase() const;
    QString elementContent() const;
    QString currentElementValue() const;

    EditorElementComboBoxWidget *kindField() const { return m_fields.kind; }
    InputTextFormWidget *textField() const { return m_fields.textField; }
    InputValueNotifier *textValue() const { return m_fields.text; }
    EditorElementComboBoxWidget *connectionField() const { return m_fields.connection; }
    EditorElementComboBoxWidget *cellField() const { return m_fields.cell; }
    EditorElementComboBoxWidget *baseField() const { return m_fields.base; }
    EditorElementComboBoxWidget *elementValueField() const { return m_elementValue; }
    InputCountWidget *startField() const { return m_fields.startField; }
    InputValueNotifier *startValue() const { return m_fields.start; }
    InputValueNotifier *stepValue() const { return m_fields.step; }
    InputValueNotifier *countValue() const { return m_fields.count; }
    QWidget *textSection() const { return m_fields.textSection; }
    QWidget *sqlSection() const { return m_fields.sqlSection; }
    QWidget *serialSection() const { return m_fields.serialSection; }
    QWidget *elementValueSection() const { return m_elementValueSection; }
    QWidget *entryList() const { return m_listBox; }
    QWidget *addButton() const { return m_addButton; }
    /// The rows of the entry list (its texts, in order) and the row's icon buttons.
    QStringList rowTexts() const;
    int hoveredRow() const { return m_hovered; }
    QWidget *rowButton(int row, int button) const;
    QWidget *row(int index) const { return m_rowWidgets.value(index); }

    // The drop-down lists, also opened by tests.
    void openKindList();
    void openBaseList();
    void openElementValueList();
    QCoro::Task<> openConnectionList();
    void openCellPicker();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    zuno::editor::BaseElementController *primary() const;
    Kind kind() const;
    QList<zuno::editor::DataSource> sources() const;
    int index() const;
    std::optional<zuno::editor::DataSource> current() const;
    /// Loads the text field and the serial holders from the element (muted).
    void setElementContent();
    void refresh();
    void rebuildList();
    void onState(const EditorState &previous, const EditorState &current);
    void onStart(const QString &value);
    void onStep(const QString &value);
    void onCount(const QString &value);
    void setHolders(const QString &start, const QString &step, const QString &count);

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    QString m_resetKey;
    int m_hovered = -1;
    PanelLoadGuard m_guard;
    DataSourceBlocks::Fields m_fields;
    QWidget *m_elementValueSection = nullptr;
    EditorElementComboBoxWidget *m_elementValue = nullptr;
    QWidget *m_listBox = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QWidget *> m_rowWidgets;
    QWidget *m_addButton = nullptr;
};

} // namespace tessivane::editor
