#include "feature/editor/view/common/editor_data_source_table_widget.h"

#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_combo_box_dialog.h"
#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "feature/editor/view/common/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_sql_select_data_dialog.h"
#include "feature/sql/database_util.h"
#include "generated/l10n.h"
#include "resource_data.h"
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
    const S &s = S::current();
    using namespace ElementPanelKit;
    if (const ElementWidgetPtr shown = m_bloc.state().selectElement()) {
        m_resetKey = shown->controller().value()->key.toString();
    }
    m_text = new InputValueNotifier(QString(), this);
    m_start = new InputValueNotifier(QStringLiteral("1"), this);
    m_step = new InputValueNotifier(QStringLiteral("1"), this);
    m_count = new InputValueNotifier(QStringLiteral("1"), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTitleGap);
    auto *heading = new QLabel(s.data_source(), this);
    heading->setStyleSheet(QStringLiteral("color: #1F2329; font-size: 13px; font-weight: 600;"));
    column->addWidget(heading);

    const QSize combo = EditorElementComboBoxWidget::kPanelSize;
    m_kind = new EditorElementComboBoxWidget(
        combo, QString(), [this](QMouseEvent *) { openKindList(); }, this);
    m_kind->setObjectName(QStringLiteral("cellSourceKind"));
    column->addWidget(m_kind);

    m_textSection = new QWidget(this);
    auto *textColumn = new QVBoxLayout(m_textSection);
    textColumn->setContentsMargins(0, 0, 0, 0);
    m_textField = new InputTextFormWidget(QSize(combo.width(), 50),
                                          3,
                                          false,
                                          m_text,
                                          true,
                                          m_resetKey,
                                          QString());
    m_textField->setObjectName(QStringLiteral("cellSourceText"));
    textColumn->addWidget(m_textField, 0, Qt::AlignLeft);
    column->addWidget(m_textSection);

    m_sqlSection = new QWidget(this);
    auto *sqlColumn = new QVBoxLayout(m_sqlSection);
    sqlColumn->setContentsMargins(0, 0, 0, 0);
    sqlColumn->setSpacing(8);
    m_connection = new EditorElementComboBoxWidget(
        combo, QString(), [this](QMouseEvent *) { openConnectionList(); }, m_sqlSection);
    m_connection->setObjectName(QStringLiteral("cellSourceConnection"));
    m_cell = new EditorElementComboBoxWidget(
        combo, QString(), [this](QMouseEvent *) { openCellPicker(); }, m_sqlSection);
    m_cell->setObjectName(QStringLiteral("cellSourceCell"));
    sqlColumn->addWidget(m_connection);
    sqlColumn->addWidget(m_cell);
    column->addWidget(m_sqlSection);

    m_serialSection = new QWidget(this);
    auto *serialColumn = new QVBoxLayout(m_serialSection);
    serialColumn->setContentsMargins(0, 0, 0, 0);
    serialColumn->setSpacing(kTitleGap);
    m_base = new EditorElementComboBoxWidget(
        combo, QString(), [this](QMouseEvent *) { openBaseList(); }, m_serialSection);
    m_base->setObjectName(QStringLiteral("cellSourceBase"));
    serialColumn->addWidget(titled(s.editor_serialize_type(), m_base, m_serialSection));
    auto *numbers = new QWidget(m_serialSection);
    auto *numberRow = new QHBoxLayout(numbers);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->setSpacing(10);
    const QSize number(55, kFieldHeight);
    m_startField = new InputCountWidget(number,
                                        QString(),
                                        false,
                                        InputType::Base10,
                                        m_start,
                                        m_resetKey,
                                        false);
    m_startField->setObjectName(QStringLiteral("cellSerialStart"));
    m_stepField = new InputCountWidget(number,
                                       QString(),
                                       false,
                                       InputType::Increment,
                                       m_step,
                                       m_resetKey,
                                       true);
    m_stepField->setObjectName(QStringLiteral("cellSerialStep"));
    m_countField = new InputCountWidget(number,
                                        QString(),
                                        false,
                                        InputType::Quantity,
                                        m_count,
                                        m_resetKey,
                                        true);
    m_countField->setObjectName(QStringLiteral("cellSerialCount"));
    numberRow->addWidget(titled(s.editor_text_first_value(), m_startField, numbers));
    numberRow->addWidget(titled(s.editor_text_add_value(), m_stepField, numbers));
    numberRow->addWidget(titled(s.editor_text_count(), m_countField, numbers));
    numberRow->addStretch(1);
    serialColumn->addWidget(numbers);
    column->addWidget(m_serialSection);

    loadText();
    updateSerialNumberInputValue();
    refresh();
    listen(m_text, m_guard, this, [this](const QString &text) { changeDataSourceContext(text); });
    listen(m_start, m_guard, this, [this](const QString &value) {
        edit([&](zuno::editor::TableElementController &grid,
                 const zuno::editor::TextElementConfig &cell) {
            grid.updateSerialContent(cell, value);
        });
    });
    listen(m_step, m_guard, this, [this](const QString &value) {
        edit([&](zuno::editor::TableElementController &grid,
                 const zuno::editor::TextElementConfig &cell) {
            grid.updateSerialStepValue(cell, value);
        });
    });
    listen(m_count, m_guard, this, [this](const QString &value) {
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
    connect(&m_controller, &LabelEditorConfigController::documentChanged, this, [this] {
        // Another cell, an undo or a change on the canvas shows in the field, except under the
        // user's typing in the same cell.
        if (currentCellKey() != m_lastCellKey || !m_textField->editor()->hasFocus()) {
            loadText();
        }
        updateSerialNumberInputValue();
        refresh();
    });
}

EditorDataSourceTableWidget::~EditorDataSourceTableWidget() = default;

QSize EditorDataSourceTableWidget::sizeHint() const
{
    return QSize(ElementPanelKit::kColumnWidth, QWidget::sizeHint().height());
}

zuno::editor::TableElementController *EditorDataSourceTableWidget::table() const
{
    const ElementWidgetPtr element = m_bloc.state().selectElement();
    return element ? dynamic_cast<zuno::editor::TableElementController *>(&element->controller())
                   : nullptr;
}

zuno::editor::TextElementConfigPtr EditorDataSourceTableWidget::firstCell() const
{
    zuno::editor::TableElementController *grid = table();
    return grid ? grid->config()->selectTextElementConfig() : nullptr;
}

std::optional<DataSource> EditorDataSourceTableWidget::current() const
{
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    const int at = m_bloc.state().dataSourceIndex;
    if (!cell || at < 0 || at >= cell->dataSourceList.size()) {
        return std::nullopt;
    }
    return cell->dataSourceList.at(at);
}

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
    m_lastCellKey = currentCellKey();
    const zuno::editor::TextElementConfigPtr cell = firstCell();
    if (!cell) {
        m_text->setValue(QString());
        return;
    }
    const int at = m_bloc.state().dataSourceIndex;
    if (cell->dataSourceList.isEmpty()) {
        m_text->setValue(cell->content);
    } else if (at >= 0 && at < cell->dataSourceList.size()) {
        m_text->setValue(cell->dataSourceList.at(at).textValue);
    }
}

void EditorDataSourceTableWidget::updateSerialNumberInputValue()
{
    const auto entry = current();
    if (!entry || entry->type != zuno::editor::TextDataSourceType::SerialNumber) {
        return;
    }
    // Showing what the cell holds stores nothing again.
    const auto loading = m_guard.load();
    m_start->setValue(entry->startValue);
    m_step->setValue(entry->addedValue);
    m_count->setValue(entry->quantity);
}

void EditorDataSourceTableWidget::onState(const EditorState &previous, const EditorState &current)
{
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
    m_kind->setText(DataSourceBlocks::kindName(type));
    m_textSection->setVisible(type == zuno::editor::TextDataSourceType::Normal);
    m_sqlSection->setVisible(type == zuno::editor::TextDataSourceType::Sql);
    m_serialSection->setVisible(type == zuno::editor::TextDataSourceType::SerialNumber);
    const auto entry = current();
    if (type == zuno::editor::TextDataSourceType::Sql) {
        const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
        m_connection->setText(address.isEmpty() ? kChooseDatabase : address);
        const bool named = entry && !entry->tableName.isEmpty() && !entry->columnName.isEmpty();
        m_cell->setText(named ? entry->tableName + u'/' + entry->columnName
                              : S::current().insert_data());
    }
    if (type == zuno::editor::TextDataSourceType::SerialNumber) {
        const zuno::editor::SequenceType base = entry ? entry->sequenceType
                                                      : zuno::editor::SequenceType::Base10;
        m_base->setText(
            ResourceData::serializeTypeList().value(DataSourceBlocks::baseRow(base)).name);
        m_startField->setInputType(startInputType(base));
    }
}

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
        values.textValue = m_text->value();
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
    const QString start = DataSourceBlocks::fittedStart(base, m_start->value());
    {
        // Stored with the base below, in the same step.
        const auto loading = m_guard.load();
        m_start->setValue(start);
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
    EditorComboBoxDialog(OverlayDialog::newTag(),
                         EditorElementComboBoxWidget::kPanelSize.width(),
                         DataSourceBlocks::kindRow(currentKind(), kinds),
                         EditorComboBoxDialog::rowsOf(kinds),
                         [self = QPointer(this)](int position) {
                             if (self) {
                                 self->changeDataSourceType(position);
                             }
                         })
        .show(m_kind);
}

void EditorDataSourceTableWidget::openBaseList()
{
    const auto entry = current();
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
        .show(m_base);
}

QCoro::Task<> EditorDataSourceTableWidget::openConnectionList()
{
    const QPointer<EditorDataSourceTableWidget> self(this);
    QCoro::Task<QList<SqlComboBoxModel>> reading = getSqlList();
    const QList<SqlComboBoxModel> items = co_await reading;
    if (!self) {
        co_return;
    }
    if (items.isEmpty()) {
        ToastHolder::error(kConnectFirst, this);
        co_return;
    }
    const auto entry = current();
    const QString address = entry ? sql::DatabaseUtil::getSqlConnectAddress(*entry) : QString();
    int marked = -1;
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
                             [](QPointer<EditorDataSourceTableWidget> block,
                                DataSource chosen) -> QCoro::Task<> {
                                 auto asking = mayContactServer(block, chosen);
                                 const bool agreed = co_await asking;
                                 if (block && agreed) {
                                     block->m_bloc.add(SqlConnectChangeEvent{chosen});
                                 }
                             }(self, items.at(position).connection);
                         })
        .show(m_connection);
}

void EditorDataSourceTableWidget::openCellPicker()
{
    const auto entry = current();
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
        EditorBloc *editor = &block->m_bloc;
        QPointer<EditorDataSourceTableWidget> guard = block;
        EditorSqlSelectDataDialog(
            chosen,
            [guard, editor](const QString &table, const QString &column) {
                if (guard) {
                    editor->add(DatabaseFirstValueEvent{table, column});
                }
            },
            OverlayDialog::newTag())
            .show(block->m_cell);
    }(QPointer(this), *entry);
}

} // namespace tessivane::editor
