/*
 * The table cell's data-source block: it edits the sources of the text cell that the selected
 * table element reports, and lays out its fields with the shared DataSourceBlocks helpers. Value
 * edits pass through edit(), which calls the table controller with that cell and adds an undo
 * record only when the element's value changed. Database choices go to the editor bloc as events
 * instead. While the block loads values, m_guard mutes the field listeners, so showing a cell
 * never writes back. Bloc state changes and documentChanged both run loadText, then
 * updateSerialNumberInputValue, then refresh, in that order.
 */
#include "feature/editor/view/common/editor_data_source_table_widget.h"

#include "feature/editor/bloc/editor_bloc.h"
#include "widget/editor_combo_box_dialog.h"
#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_sql_select_data_dialog.h"
#include "model/sql/database_util.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/input_count_widget.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/toast_holder.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// Picks the start field's input type from the serial base. Every base other than 16, 26 and 36
// falls back to base 10, so the field accepts the digits that base counts in.
InputType startInputType(zuno::editor::SequenceType base)
{
    switch (base) {
    case zuno::editor::SequenceType::Base16:
        return InputType::Base16;
    case zuno::editor::SequenceType::Base26:
        return InputType::Base26;
    case zuno::editor::SequenceType::Base36:
        return InputType::Base36;
    default:
        return InputType::Base10;
    }
}

// Fixed texts of this block, shown as they stand in every language.
const QString kChooseDatabase = QStringLiteral("请选择数据库");
const QString kConnectFirst = QStringLiteral("请先连接数据库");
const QString kSelectFirst = QStringLiteral("请先选择数据库");

} // namespace

EditorDataSourceTableWidget::EditorDataSourceTableWidget(LabelEditorConfigController &controller,
                                                         EditorBloc &bloc,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("dataSourceTable"));
    using namespace ElementPanelKit;
    // The reset key is the key of the element selected when the block is built, or stays empty
    // when nothing is selected. With the prefix "cell", the field object names read like
    // "cellSourceKind".
    if (const ElementWidgetPtr shown = m_bloc.state().selectElement()) {
        m_resetKey = shown->controller().value()->key.toString();
    }
    m_fields = DataSourceBlocks::addFields(this, m_resetKey, QStringLiteral("cell"),
                                           {.openKinds = [this] { openKindList(); },
                                            .openConnections = [this] { openConnectionList(); },
                                            .openCells = [this] { openCellPicker(); },
                                            .openBases = [this] { openBaseList(); }});

    // The fields are filled before any listener is attached, and loadText runs under the guard, so
    // this first load stores nothing.
    loadText();
    updateSerialNumberInputValue();
    refresh();
    listen(m_fields.text, m_guard, this, [this](const QString &text) { changeDataSourceContext(text); });
    // Each serial holder writes through edit(). A change on a cell without sources is dropped, and
    // a change that alters the element gets its own undo record.
    listen(m_fields.start, m_guard, this, [this](const QString &value) {
        edit([&](zuno::editor::TableElementController &grid,
                 const zuno::editor::TextElementConfig &cell) {
            grid.updateSerialContent(cell, value);
        });
    });
    listen(m_fields.step, m_guard, this, [this](const QString &value) {
        edit([&](zuno::editor::TableElementController &grid,
                 const zuno::editor::TextElementConfig &cell) {
            grid.updateSerialStepValue(cell, value);
        });
    });
    listen(m_fields.count, m_guard, this, [this](const QString &value) {
        edit([&](zuno::editor::TableElementController &grid,
                 const zuno::editor::TextElementConfig &cell) {
            grid.updateSerialCountValue(cell, value);
        });
    });
    // A listener earlier in the same state change may have closed this block's panel already.
    m_bloc.listen(this,
                  whileAlive(this, [this](const EditorState &previous, const EditorState &current) {
                      onState(previous, current);
                  }));
    // This reloads the same three things as onState, but here the text is kept while the user is
    // typing in the same cell, so the field does not fight the keystrokes it just caused.
    connect(&m_controller, &LabelEditorConfigController::documentChanged, this, [this] {
        // Another cell, an undo or a change on the canvas shows in the field, except under the
        // user's typing in the same cell.
        if (currentCellKey() != m_lastCellKey || !m_fields.textField->editor()->hasFocus()) {
            loadText();
        }
        updateSerialNumberInputValue();
        refresh();
    });
}

EditorDataSourceTableWidget::~EditorDataSourceTableWidget() = default;

QSize EditorDataSourceTableWidget::sizeHint() const
{
    // The width is pinned to the panel column, and only the height follows the layout.
    return QSize(ElementPanelKit::kColumnWidth, QWidget::sizeHint().height());
}

// Returns null when nothing is selected or when the selected element's controller is not a table
// controller; every caller checks for null first.
zuno::editor::TableElementController *EditorDataSourceTableWidget::table() const
{
    const ElementWidgetPtr element = m_bloc.state().selectElement();
    return element ? dynamic_cast<zuno::editor::TableElementController *>(&element->controller())
                   : nullptr;
}

// The cell every edit targets is whatever the table config's selectTextElementConfig returns. The
// result is null when there is no table.
zuno::editor::TextElementConfigPtr EditorDataSourceTableWidget::firstCell() const
{
    zuno::editor::TableElementController *grid = table();
    return grid ? grid->config()->selectTextElementConfig() : nullptr;
}

// The source index comes from the bloc state, not the cell. For example, dataSourceIndex 2 on a
// cell with two sources yields nullopt, so currentKind reports Normal.
std::optional<DataSource> EditorDataSourceTableWidget::current() const
{
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    const int at = m_bloc.state().dataSourceIndex;
    if (!cell || at < 0 || at >= cell->dataSourceList.size()) {
        return std::nullopt;
    }
    return cell->dataSourceList.at(at);
}

// The key is empty when there is no cell. Comparing it with m_lastCellKey therefore detects a move
// from one cell to another, and a move from a cell to none.
QString EditorDataSourceTableWidget::currentCellKey() const
{
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    return cell ? cell->key.toString() : QString();
}

zuno::editor::TextDataSourceType EditorDataSourceTableWidget::currentKind() const
{
    const auto entry = current();
    return entry ? entry->type : zuno::editor::TextDataSourceType::Normal;
}

void EditorDataSourceTableWidget::edit(
    const std::function<void(zuno::editor::TableElementController &,
                             const zuno::editor::TextElementConfig &)> &change)
{
    zuno::editor::TableElementController *grid = table();
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    if (!grid || !cell) {
        return;
    }
    // The value is taken before the change and compared afterwards, so an edit that leaves the
    // controller's value as it was adds no undo record.
    const zuno::editor::ElementConfigPtr before = grid->value();
    try {
        change(*grid, *cell);
    } catch (const std::exception &) {
        // A cell without sources has nothing to change.
        return;
    }
    // Undo restores whole documents: without a record of its own the edit would be lost by the
    // next undo.
    if (grid->value() != before) {
        m_controller.addRecords();
    }
}

void EditorDataSourceTableWidget::loadText()
{
    const auto loading = m_guard.load();
    // The key is recorded on every load, because onState and documentChanged decide whether to
    // reload by comparing the current cell key with it.
    m_lastCellKey = currentCellKey();
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    if (!cell) {
        m_fields.text->setValue(QString());
        return;
    }
    const int at = m_bloc.state().dataSourceIndex;
    // A cell without sources shows its plain content. When the index is out of range, the field
    // keeps its previous text.
    if (cell->dataSourceList.isEmpty()) {
        m_fields.text->setValue(cell->content);
    } else if (at >= 0 && at < cell->dataSourceList.size()) {
        m_fields.text->setValue(cell->dataSourceList.at(at).textValue);
    }
}

void EditorDataSourceTableWidget::updateSerialNumberInputValue()
{
    const auto entry = current();
    // The holders are only loaded for a serial-number source; for other kinds they keep whatever
    // they last showed.
    if (!entry || entry->type != zuno::editor::TextDataSourceType::SerialNumber) {
        return;
    }
    // Showing what the cell holds stores nothing again.
    const auto loading = m_guard.load();
    m_fields.start->setValue(entry->startValue);
    m_fields.step->setValue(entry->addedValue);
    m_fields.count->setValue(entry->quantity);
}

void EditorDataSourceTableWidget::onState(const EditorState &previous, const EditorState &current)
{
    // The text is reloaded only when the selection, the source index or the cell changed, so an
    // unrelated state change does not overwrite the field.
    if (previous.selectElement() != current.selectElement()
        || previous.dataSourceIndex != current.dataSourceIndex
        || currentCellKey() != m_lastCellKey) {
        loadText();
    }
    updateSerialNumberInputValue();
    refresh();
}

void EditorDataSourceTableWidget::refresh()
{
    if (!table()) {
        return;
    }
    const zuno::editor::TextDataSourceType type = currentKind();
    // A cell read from a file may point at another element; the kind is named, not offered.
    m_fields.kind->setText(DataSourceBlocks::kindName(type));
    m_fields.textSection->setVisible(type == zuno::editor::TextDataSourceType::Normal);
    m_fields.sqlSection->setVisible(type == zuno::editor::TextDataSourceType::Sql);
    m_fields.serialSection->setVisible(type == zuno::editor::TextDataSourceType::SerialNumber);
    const auto entry = current();
    if (type == zuno::editor::TextDataSourceType::Sql) {
        // An empty connect address shows the kChooseDatabase text. The cell caption is
        // "table/column" only when both names are set, for example "orders/id"; otherwise it shows
        // the insert_data text.
        const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
        m_fields.connection->setText(address.isEmpty() ? kChooseDatabase : address);
        const bool named = entry && !entry->tableName.isEmpty() && !entry->columnName.isEmpty();
        m_fields.cell->setText(named ? entry->tableName + u'/' + entry->columnName
                              : S::current().insert_data());
    }
    if (type == zuno::editor::TextDataSourceType::SerialNumber) {
        const zuno::editor::SequenceType base = entry ? entry->sequenceType
                                                      : zuno::editor::SequenceType::Base10;
        // baseRow indexes serializeTypeList. If the row is out of range, value() returns a default
        // entry, whose name is empty.
        m_fields.base->setText(
            ResourceData::serializeTypeList().value(DataSourceBlocks::baseRow(base)).name);
        m_fields.startField->setInputType(startInputType(base));
    }
}

// The position is a row of dataSourceTypeList(true), the same list openKindList shows. This
// bypasses edit() because updateDataSourceType takes no cell argument.
void EditorDataSourceTableWidget::changeDataSourceType(int position)
{
    const auto kinds = ResourceData::dataSourceTypeList(true);
    zuno::editor::TableElementController *grid = table();
    if (!grid || position < 0 || position >= kinds.size()) {
        return;
    }
    const zuno::editor::TextDataSourceType type = kinds.at(position).type;
    zuno::editor::CellDataSourceValues values;
    switch (type) {
    case zuno::editor::TextDataSourceType::Normal:
        // Switching to plain text keeps what the text field currently shows. A serial number
        // starts at 1, with step 1 and count 1. The element-value kind changes nothing.
        values.textValue = m_fields.text->value();
        break;
    case zuno::editor::TextDataSourceType::Sql:
        values.cellValue = QStringLiteral("Zavur Ivuraruz");
        break;
    case zuno::editor::TextDataSourceType::SerialNumber:
        values.startValue = QStringLiteral("1");
        values.addedValue = QStringLiteral("1");
        values.quantity = QStringLiteral("1");
        break;
    case zuno::editor::TextDataSourceType::ElementValue:
        return;
    }
    const zuno::editor::ElementConfigPtr before = grid->value();
    grid->updateDataSourceType(type, values);
    if (grid->value() != before) {
        m_controller.addRecords();
    }
    // All three reloads follow the change, since the new kind decides which section is visible and
    // what the field and holders should show.
    loadText();
    updateSerialNumberInputValue();
    refresh();
}

void EditorDataSourceTableWidget::changeSequenceType(int position)
{
    const auto bases = ResourceData::serializeTypeList();
    if (position < 0 || position >= bases.size()) {
        return;
    }
    const zuno::editor::SequenceType base = bases.at(position).sequenceType;
    // The start is made to fit the new base. Per fittedStart, a start that cannot be counted in
    // letters becomes "a" when switching to base 26.
    const QString start = DataSourceBlocks::fittedStart(base, m_fields.start->value());
    {
        // Stored with the base below, in the same step.
        const auto loading = m_guard.load();
        // The start is set muted, so its listener does not store it before the base;
        // updateSerialSequenceType then stores the base and the start together in one edit.
        m_fields.start->setValue(start);
    }
    edit([&](zuno::editor::TableElementController &grid,
             const zuno::editor::TextElementConfig &cell) {
        grid.updateSerialSequenceType(base, cell, start);
    });
    refresh();
}

void EditorDataSourceTableWidget::changeDataSourceContext(const QString &text)
{
    edit([&](zuno::editor::TableElementController &grid,
             const zuno::editor::TextElementConfig &cell) {
        grid.updateDataSourceContent(cell, text);
    });
}

// Each saved connection becomes a row captioned with its connect address, and the row carries the
// connection itself.
QCoro::Task<QList<SqlComboBoxModel>> EditorDataSourceTableWidget::getSqlList()
{
    QList<SqlComboBoxModel> items;
    QCoro::Task<QList<DataSource>> reading = sql::DatabaseUtil::getAllSqlTypeDataSource(
        m_controller);
    const QList<DataSource> connections = co_await reading;
    for (const DataSource &connection : connections) {
        items.append(
            SqlComboBoxModel{{sql::DatabaseUtil::getSqlConnectAddress(connection)}, connection});
    }
    co_return items;
}

void EditorDataSourceTableWidget::openKindList()
{
    const auto kinds = ResourceData::dataSourceTypeList(true);
    // The current kind's row is preselected. kindRow gives -1 for a kind missing from the list,
    // such as the element value. The QPointer drops the choice if the block was destroyed while
    // the dialog was open.
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         DataSourceBlocks::kindRow(currentKind(), kinds),
                         EditorComboBoxDialog::rowsOf(kinds),
                         [self = QPointer(this)](int position) {
                             if (self) {
                                 self->changeDataSourceType(position);
                             }
                         })
        .show(m_fields.kind);
}

void EditorDataSourceTableWidget::openBaseList()
{
    const auto entry = current();
    // Without a current source, the base-10 row is preselected.
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         DataSourceBlocks::baseRow(entry ? entry->sequenceType
                                                         : zuno::editor::SequenceType::Base10),
                         EditorComboBoxDialog::rowsOf(ResourceData::serializeTypeList()),
                         [self = QPointer(this)](int position) {
                             if (self) {
                                 self->changeSequenceType(position);
                             }
                         })
        .show(m_fields.base);
}

QCoro::Task<> EditorDataSourceTableWidget::openConnectionList()
{
    const QPointer<EditorDataSourceTableWidget> self(this);
    QCoro::Task<QList<SqlComboBoxModel>> reading = getSqlList();
    const QList<SqlComboBoxModel> items = co_await reading;
    // Reading the connections suspends, and the block may be destroyed meanwhile, so it is checked
    // before anything touches its members.
    if (!self) {
        co_return;
    }
    // With no saved connection there is nothing to pick, so the user is told through the
    // kConnectFirst toast and no dialog opens.
    if (items.isEmpty()) {
        ToastHolder::error(kConnectFirst, this);
        co_return;
    }
    const auto entry = current();
    const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
    int marked = -1;
    // The marked row is the first whose caption equals the current source's address, or -1 when
    // none matches, for example when no connection is chosen yet.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).name == address) {
            marked = i;
            break;
        }
    }
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         marked,
                         EditorComboBoxDialog::rowsOf(items),
                         [self, items](int position) -> void {
                             if (!self || position < 0 || position >= items.size()) {
                                 return;
                             }
                             // This coroutine is invoked immediately. Its parameters are taken by
                             // value and live in the coroutine frame, so the chosen connection
                             // stays valid after the dialog callback returns. The bloc only gets
                             // the event if the block still exists and the user agreed.
                             [](QPointer<EditorDataSourceTableWidget> block,
                                DataSource chosen) -> QCoro::Task<> {
                                 auto asking = mayContactServer(block, chosen);
                                 const bool agreed = co_await asking;
                                 if (block && agreed) {
                                     block->m_bloc.add(SqlConnectChangeEvent{chosen});
                                 }
                             }(self, items.at(position).connection);
                         })
        .show(m_fields.connection);
}

void EditorDataSourceTableWidget::openCellPicker()
{
    const auto entry = current();
    // Tables can only be listed for a source that has a connection string, so without one the user
    // gets the kSelectFirst toast instead.
    if (!entry || entry->connectionStr.isEmpty()) {
        ToastHolder::error(kSelectFirst, this);
        return;
    }
    [](QPointer<EditorDataSourceTableWidget> block, DataSource chosen) -> QCoro::Task<> {
        auto asking = mayContactServer(block, chosen);
        const bool agreed = co_await asking;
        if (!block || !agreed) {
            co_return;
        }
        // The bloc pointer is captured alongside the guard; the callback uses it only after
        // checking the guard, so the event is sent only while the block is alive.
        EditorBloc *editor = &block->m_bloc;
        QPointer<EditorDataSourceTableWidget> guard = block;
        // The picked table and column are not written here; DatabaseFirstValueEvent hands them to
        // the bloc.
        EditorSqlSelectDataDialog(
            chosen,
            [guard, editor](const QString &table, const QString &column) {
                if (guard) {
                    editor->add(DatabaseFirstValueEvent{table, column});
                }
            },
            OverlayDialog::newTag())
            .show(block->m_fields.cell);
    }(QPointer(this), *entry);
}

} // namespace tessivane::editor
