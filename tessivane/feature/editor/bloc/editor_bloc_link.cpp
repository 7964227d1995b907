// Data links of the primary element (a connection, then a column of it), connections removed
// from the editor's list, and the hand-off of the design to printing.
#include "feature/editor/bloc/editor_bloc.h"

#include "feature/editor/bloc/print_hand_off.h"
#include "model/sql/database_excel_utils.h"
#include "model/sql/database_util.h"
#include "generated/l10n.h"

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/exception/editor_exception.h>

#include <log_util/log_util.h>

#include <QMetaObject>

#include <algorithm>

namespace tessivane {

using sql::SQLType;
namespace DatabaseUtil = sql::DatabaseUtil;

namespace {

/// Whether `view` is still an element of the canvas of `controller`.
bool onCanvas(const zuno::editor::LabelEditorConfigController &controller,
              const zuno::editor::ElementWidgetPtr &view)
{
    // Compares by pointer against the canvas's current element list, so an element deleted while a
    // handler was awaiting counts as gone even if the shared pointer still keeps it alive.
    return controller.getElementList().contains(view);
}

/// The sources of a text, date, barcode or two-dimensional code element that read `removed`
/// become fixed texts of the value they show. Only bindings read a connection: another kind of
/// source keeps its own value whatever connection text it still carries.
void toPlainText(const zuno::editor::DataSource &removed, const zuno::editor::ElementWidgetPtr &view)
{
    // The element's controller is tried against each supported kind in turn; a controller of any
    // other kind leaves the element unchanged.
    zuno::editor::BaseElementController &kind = view->controller();
    // A source matches only when it is a database binding and its connection text equals the
    // removed one exactly; a fixed text that still carries the same connection text does not
    // match.
    const auto reads = [&removed](const zuno::editor::DataSource &s) {
        return s.type == zuno::editor::TextDataSourceType::Sql
               && s.connectionStr == removed.connectionStr;
    };
    // Passes each matching position, with the value it currently shows, to the kind's converter,
    // so the element keeps displaying the same text after losing its link.
    const auto each = [&](const QList<zuno::editor::DataSource> &sources, const auto &toNormal) {
        for (int i = 0; i < sources.size(); ++i) {
            if (reads(sources.at(i))) {
                toNormal(i, sources.at(i).cellValue);
            }
        }
    };
    if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(&kind)) {
        each(text->config()->dataSourceList, [text](int i, const QString &v) { text->updateDataSourceToNormal(i, v); });
    } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(&kind)) {
        each(barcode->config()->dataSourceList,
             [barcode](int i, const QString &v) { barcode->updateDataSourceToNormal(i, v); });
    } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(&kind)) {
        each(code->config()->dataSourceList, [code](int i, const QString &v) { code->updateDataSourceToNormal(i, v); });
    } else if (auto *table = dynamic_cast<zuno::editor::TableElementController *>(&kind)) {
        // The cell count is taken once; cells are fetched by position inside the loop rather than
        // held from before.
        const int cells = int(table->config()->textList.size());
        for (int k = 0; k < cells; ++k) {
            // Read again each time: the last change replaced the cell.
            const zuno::editor::TextElementConfigPtr cell = table->config()->textList.value(k);
            // A position with no cell config is skipped.
            if (!cell) {
                continue;
            }
            // Only the first matching source of a cell is converted, and the loop then leaves: the
            // converter takes the whole cell, not a position, and the list being walked belongs to
            // the replaced cell.
            for (const zuno::editor::DataSource &source : cell->dataSourceList) {
                if (reads(source)) {
                    table->updateDataSourceToNormal(*cell, source.cellValue);
                    break;
                }
            }
        }
    }
}

} // namespace

// Links the current source of the selected element to a newly chosen connection. It resolves the
// connection's first sheet, its first column and that column's first value, then hands all three
// to the element's controller.
QCoro::Task<> EditorBloc::on(const editor::SqlConnectChangeEvent &event)
{
    // Copied before any suspension, so nothing after an await reads the event.
    const zuno::editor::DataSource connection = event.connection;
    const SQLType kind = DatabaseUtil::getSqlType(connection);
    // Held as a guarded pointer so that a controller deleted during the awaits below is detected
    // afterwards.
    const QPointer<Controller> held = controller();
    const zuno::editor::ElementWidgetPtr primary = state().selectElement();
    // Nothing is linked for a connection of unrecognised type, a missing controller or an empty
    // selection.
    if (kind == SQLType::Unknown || !held || !primary) {
        co_return;
    }
    // Captured before awaiting, so the link goes to the source position that was current when the
    // connection was chosen.
    const int index = state().dataSourceIndex;
    // Only spreadsheet connections carry a local file path; other kinds pass an empty path to the
    // controller.
    const QString path = kind == SQLType::Excel ? connection.excelLocalPath : QString();
    QString sheet;
    QString column;
    QString first;
    try {
        if (kind == SQLType::Excel) {
            // One read in a worker thread; a workbook that cannot be read is said to be so.
            QCoro::Task<sql::DatabaseExcelUtils::FirstLink> reading
                = sql::DatabaseExcelUtils::readExcelFirstLink(path);
            const sql::DatabaseExcelUtils::FirstLink link = co_await reading;
            sheet = link.sheet;
            column = link.column;
            first = link.value;
        } else {
            // For non-spreadsheet connections the first sheet is taken. `value(0)` yields an empty
            // string on an empty list, which skips the column and value queries that follow.
            QCoro::Task<QStringList> sheets = DatabaseUtil::getSheetList(connection);
            const QStringList sheetNames = co_await sheets;
            sheet = sheetNames.value(0);
            if (!sheet.isEmpty()) {
                QCoro::Task<QStringList> columns = DatabaseUtil::getColumnList(connection, sheet);
                const QStringList columnNames = co_await columns;
                column = columnNames.value(0);
            }
            if (!column.isEmpty()) {
                QCoro::Task<QString> value = DatabaseUtil::getSqlFirstValue(connection, sheet, column);
                first = co_await value;
            }
        }
        // Without a sheet and a column nothing is linked. An empty first value is still linked.
        if (sheet.isEmpty() || column.isEmpty()) {
            co_return;
        }
    } catch (const sql::ExcelDataException &e) {
        LogUtil::d(lcApp(), QStringLiteral("sqlConnectChange -> ") + e.message());
        // The notice is skipped once the bloc has closed, since no view is left to show it.
        if (!isClosed()) {
            notice(m_notices.error, S::current().excel_error());
        }
        co_return;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("sqlConnectChange -> ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // The awaits may have outlived the controller or the selected element; in either case nothing
    // is written.
    if (!stillOpen(held) || !onCanvas(*held, primary)) {
        co_return;
    }
    const QString &text = connection.connectionStr;
    zuno::editor::BaseElementController &target = primary->controller();
    try {
        if (auto *t = dynamic_cast<zuno::editor::TextElementController *>(&target)) {
            t->updateDatabaseLinkFirstValue(text, path, sheet, column, first, index);
        } else if (auto *b = dynamic_cast<zuno::editor::BarCodeConfigController *>(&target)) {
            b->updateDatabaseLinkFirstValue(text, path, sheet, column, first, index);
        } else if (auto *q = dynamic_cast<zuno::editor::QRCodeElementController *>(&target)) {
            q->updateDatabaseLinkFirstValue(text, path, sheet, column, first, index);
        } else if (auto *table = dynamic_cast<zuno::editor::TableElementController *>(&target)) {
            if (const zuno::editor::TextElementConfigPtr cell
                = table->config()->selectTextElementConfig()) {
                table->updateDatabaseLinkFirstValue(*cell, text, path, sheet, column, first);
            }
        }
    } catch (const zuno::editor::RangeError &) {
        // The source at that position went meanwhile: nothing is linked.
    }
}

// Applies a column chosen for the current database source: it fetches the column's first value and
// passes it to the element's controller, or to the canvas controller for barcode, two-dimensional
// code and text elements.
QCoro::Task<> EditorBloc::on(const editor::DatabaseFirstValueEvent &event)
{
    const QString table = event.tableName;
    const QString column = event.columnName;
    const QPointer<Controller> held = controller();
    const zuno::editor::ElementWidgetPtr primary = state().selectElement();
    if (!held || !primary) {
        co_return;
    }
    const int index = state().dataSourceIndex;
    zuno::editor::BaseElementController &target = primary->controller();
    // Stays empty for any element kind not handled below, which ends the handler.
    std::optional<zuno::editor::DataSource> source;
    if (auto *grid = dynamic_cast<zuno::editor::TableElementController *>(&target)) {
        if (const zuno::editor::TextElementConfigPtr cell
            = grid->config()->selectTextElementConfig()) {
            // The position is bounds-checked against the selected cell's sources, so a stale index
            // yields no source instead of an out-of-range read.
            if (index >= 0 && index < cell->dataSourceList.size()) {
                source = cell->dataSourceList.at(index);
            }
        }
    } else if (dynamic_cast<zuno::editor::TextElementController *>(&target)
               || dynamic_cast<zuno::editor::BarCodeConfigController *>(&target)
               || dynamic_cast<zuno::editor::QRCodeElementController *>(&target)) {
        // Non-table elements take the current source from the state rather than from their own
        // config.
        source = state().currentDataSource();
    }
    // Only database bindings have a table and column to read.
    if (!source || source->type != zuno::editor::TextDataSourceType::Sql) {
        co_return;
    }
    QString first;
    try {
        // Queried with the source's own connection and the chosen table and column.
        QCoro::Task<QString> value = DatabaseUtil::getSqlFirstValue(*source, table, column);
        first = co_await value;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("databaseFirstValue -> ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Same re-check as in the connection handler: the controller or element may have gone during
    // the query.
    if (!stillOpen(held) || !onCanvas(*held, primary)) {
        co_return;
    }
    try {
        if (auto *grid = dynamic_cast<zuno::editor::TableElementController *>(&target)) {
            if (const zuno::editor::TextElementConfigPtr cell
                = grid->config()->selectTextElementConfig()) {
                grid->updateDatabaseColumnNameValue(*cell, column, first);
            }
        } else if (auto *b = dynamic_cast<zuno::editor::BarCodeConfigController *>(&target)) {
            held->barcodeElementUpdateDatabaseColumnNameValue(*b, column, first, index);
        } else if (auto *q = dynamic_cast<zuno::editor::QRCodeElementController *>(&target)) {
            held->qrcodeElementUpdateDatabaseColumnNameValue(*q, column, first, index);
        } else if (auto *t = dynamic_cast<zuno::editor::TextElementController *>(&target)) {
            // Kept with the design for information; nothing runs it.
            const QString &connection = source->connectionStr;
            // Empty connection text gives an empty query. Text containing "http" gives the
            // connection, a comma and the column. Anything else gives an SQL select; for example,
            // column "name" in table "Sheet1" gives "select [name] from [Sheet1]".
            const QString query = connection.isEmpty() ? QString()
                                  : connection.contains(QLatin1String("http"))
                                      ? connection + QLatin1Char(',') + column
                                      : QStringLiteral("select [%1] from [%2]").arg(column, table);
            held->batchUpdateSheetColumnValue(*t, table, column, first, query, index);
        }
    } catch (const zuno::editor::RangeError &) {
        // The source at that position went meanwhile: nothing changes.
    }
}

// Replaces the known connection list with the dialog's. First, every connection that has
// disappeared is unlinked from every canvas element, turning its bindings into fixed text.
QCoro::Task<> EditorBloc::on(const editor::UpdateAllSqlListEvent &event)
{
    const QList<zuno::editor::DataSource> connections = event.connections;
    QList<zuno::editor::DataSource> removed;
    for (const zuno::editor::DataSource &known : state().sqlList) {
        // Connections are matched by connection text alone; a connection kept under the same text
        // counts as kept even if its other fields changed.
        const bool kept = std::any_of(connections.cbegin(), connections.cend(), [&](const zuno::editor::DataSource &c) {
            return c.connectionStr == known.connectionStr;
        });
        // A known connection with empty text is never treated as removed.
        if (!kept && !known.connectionStr.isEmpty()) {
            removed << known;
        }
    }
    // Without a controller no element is converted, but the list is still replaced.
    if (Controller *c = controller()) {
        for (const zuno::editor::DataSource &connection : removed) {
            for (const zuno::editor::ElementWidgetPtr &view : c->getElementList()) {
                toPlainText(connection, view);
            }
        }
    }
    // Emitted after the conversions, so the state never lists a connection that elements still
    // read.
    emitState(state().copyWith({.sqlList = connections}));
    co_return;
}

// Opens the print preview for the current design, using a separate file so that the editor's own
// record is left unchanged.
QCoro::Task<> EditorBloc::on(const editor::EditorPrintPreviewEvent &event)
{
    const QPointer<Controller> held = controller();
    // A missing controller and an empty canvas both produce the same "nothing to print" notice.
    if (!held || held->getElementList().isEmpty()) {
        notice(m_notices.error, S::current().editor_print_empty());
        co_return;
    }
    // The preview gets a copy that points at a file of its own; the editor's record stays as it
    // is. The file goes when the preview closes, or when no preview opens, and what a program
    // ended meanwhile left goes at its next start, so previews leave no file behind.
    std::shared_ptr<const PrintHandOff::PreviewFile> file;
    try {
        // Writing the preview file may throw; this is reported with the save-failure message and
        // no preview opens.
        file = state().getPreviewFile();
    } catch (const std::exception &e) {
        notice(m_notices.error, S::current().editor_save_fail(QString::fromUtf8(e.what())));
        co_return;
    }
    // A design with no record yet is previewed from a default record.
    TemplateData copy = state().templateData.value_or(TemplateData());
    copy.localTemplatePath = file->path();
    const QPointer<QWidget> context = event.context;
    // Queued so the preview opens only after this handler has finished. The lambda holds `file`,
    // which keeps the preview file alive until the hand-off receives it.
    QMetaObject::invokeMethod(
        this,
        [this, copy, context, file] {
            // Checked when the queued call runs, because the bloc may have closed in the meantime.
            if (!isClosed()) {
                // `context.data()` is null if the asking view was destroyed before the queued call
                // ran.
                PrintHandOff::open(copy, state().canvasImageIndex, context.data(), file);
            }
        },
        Qt::QueuedConnection);
    co_return;
}

} // namespace tessivane
