/*
 * Drives the print preview. It loads a label design from a local file or a download, reads the
 * bound database or Excel columns into a cache, and counts serial numbers to build one record per
 * label. It draws the current page through a PreviewJob snapshot and sends pages to a system
 * printer, or through the printer dispatcher to a Bluetooth printer. Loading runs as a chain of
 * events (init, open or download, total count, all pages, page index), and each step checks after
 * waiting that the controller it started with is still the state's, so a newer opening wins.
 * `m_records` counts record-table rebuilds and `m_pageAsks`/`m_pageAnswers` count page requests,
 * which lets stale page images and labels be dropped; `m_printCancels` counts Cancels so a print
 * in flight can tell it was cancelled. Results leave through signals and the injected notices.
 */
#include "feature/print/print/print_preview_bloc.h"

#include "util/one_shot_gate.h"
#include "exception/app_exception.h"
#include "ext/error_ext.h"
#include "feature/print/print/preview_job.h"
#include "printing/printer_manage_bloc.h"
#include "model/sql/data_base_model.h"
#include "model/sql/database_excel_utils.h"
#include "model/sql/database_sql_util.h"
#include "model/sql/database_util.h"
#include "model/sql/download_util.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "util/list_ext.h"
#include "printing/printing_util.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/toast_holder.h"

#include <log_util/log_util.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_image_processor/zuno_image_processor.h>

#include <QElapsedTimer>
#include <QSet>
#include <QUuid>
#include <qcoro/qcorotimer.h>

#include <cmath>

namespace tessivane {

using print::PageType;
using print::PreviewJob;
using print::PrintDataModel;
using print::PrintPreviewState;
using zuno::editor::DataSource;
using zuno::editor::LabelEditorConfigController;
using zuno::editor::TextDataSourceType;

namespace print {

// Warn, error and success become toasts. `confirm` shows a dialog under a fresh tag and waits
// until either callback opens the gate; it yields true only when the callback that sets `agreed`
// ran.
PrintPreviewNotices PrintPreviewNotices::standard()
{
    return PrintPreviewNotices{
        .warn = [](const QString &text) { ToastHolder::warn(text); },
        .error = [](const QString &text) { ToastHolder::error(text); },
        .confirm = [](QString text) -> QCoro::Task<bool> {
            // Held by shared pointers so the callbacks copied into the dialog reach the same gate
            // and flag that this coroutine waits on.
            auto gate = std::make_shared<OneShotGate>();
            auto agreed = std::make_shared<bool>(false);
            const HintConfirmDialog question(
                QUuid::createUuid().toString(QUuid::WithoutBraces),
                text,
                std::nullopt,
                [gate] { gate->open(); },
                [gate, agreed] {
                    *agreed = true;
                    gate->open();
                });
            question.show();
            co_await gate->wait();
            co_return *agreed;
        },
        .success = [](const QString &text) { ToastHolder::success(text); },
    };
}

// Wires the three system printing hooks to PrintingUtil; the constructor accepts any other set in
// their place.
SystemPrinting SystemPrinting::standard()
{
    return SystemPrinting{
        .direct =
            [](PrintingUtil::PageStream pages, SystemPrinter printer, double widthMm, double heightMm,
               QString title) {
                return PrintingUtil::directBatchPrint(std::move(pages), std::move(printer), widthMm,
                                                      heightMm, std::move(title));
            },
        .drive =
            [](PrintingUtil::PageStream pages, double widthMm, double heightMm, QString title) {
                return PrintingUtil::driveBatchPrint(std::move(pages), widthMm, heightMm, std::move(title));
            },
        .resolution =
            [](QString printer, PrintingUtil::CancelCheck cancelled) {
                return PrintingUtil::queueResolution(std::move(printer), std::move(cancelled));
            },
    };
}

} // namespace print

namespace {

// A notice the caller may have left out.
void tell(const std::function<void(const QString &text)> &notice, const QString &text)
{
    if (notice) {
        notice(text);
    }
}

// A serial number's count of labels: a whole number, at most the limit (`capped` tells when the
// limit was applied); anything else counts as one label.
int serialQuantity(const DataSource &source, bool &capped)
{
    // For example, " 12 " gives 12 and "abc" gives 1. A value above the limit gives the limit and
    // sets `capped`, which is only ever set to true, never reset, so one warning covers every
    // capped source. A value of "0" or a negative value passes through as it is.
    bool ok = false;
    const int quantity = source.quantity.trimmed().toInt(&ok);
    if (!ok) {
        return 1;
    }
    if (quantity > PrintPreviewBloc::maxSerialQuantity) {
        capped = true;
        return PrintPreviewBloc::maxSerialQuantity;
    }
    return quantity;
}

QString failureText(const DataSource &source, const sql::ColumnRead &read)
{
    // Connect and Query failures wrap the cause in a localized reason; any other failure kind
    // shows the bare cause.
    QString reason = read.cause;
    if (read.failure == sql::ColumnRead::Failure::Connect) {
        reason = S::current().sql_connect_fail() + QStringLiteral(" (") + read.cause + u')';
    } else if (read.failure == sql::ColumnRead::Failure::Query) {
        reason = S::current().sql_connect_query_fail() + QStringLiteral(" (") + read.cause + u')';
    }
    return S::current().print_column_read_fail(source.columnName, reason);
}

QString errorText(const std::exception_ptr &error)
{
    // An exception with no known message gives an empty text.
    return ErrorExt::dispatchExceptionMsg(error).value_or(QString());
}

// "host:port" of a MySQL source.
QString serverOf(const DataSource &source)
{
    // Sources are compared by host and port alone, so two databases on the same server count as
    // one server.
    const sql::DataBaseModel model = sql::DataBaseModel::fromConnectionString(source.connectionStr);
    return model.host + u':' + model.port;
}

// A page that cannot be made throws, so the print task fails instead of sending an empty page. A
// page already at the target size is passed as is; any other is scaled to it.
QCoro::Task<QImage> supplyPage(std::shared_ptr<PreviewJob> job,
                               int page,
                               PrintDirectionType direction,
                               int width,
                               int height)
{
    auto making = job->pageImage(page, direction);
    const std::optional<QImage> image = co_await making;
    if (!image) {
        throw AppException(QStringLiteral("page %1 cannot be made").arg(page + 1));
    }
    if (image->width() == width && image->height() == height) {
        co_return *image;
    }
    co_return zuno::image::ZUNOImageProcessor::scaleImage(*image, width, height);
}

} // namespace

// Starts from an empty state. The dispatcher may be null, in which case submitting a print fails
// with the unavailable notice.
PrintPreviewBloc::PrintPreviewBloc(std::shared_ptr<PrinterManageBloc> dispatcher,
                                   print::PrintPreviewNotices notices,
                                   print::SystemPrinting systemPrinting)
    : Bloc(PrintPreviewState{})
    , m_dispatcher(std::move(dispatcher))
    , m_notices(std::move(notices))
    , m_systemPrinting(std::move(systemPrinting))
{}

PrintPreviewBloc::~PrintPreviewBloc() = default;

std::shared_ptr<PrintPreviewBloc> PrintPreviewBloc::self()
{
    // Requires the bloc to be owned by a shared pointer. It supplies the weak references that
    // callbacks use to outlive the bloc safely.
    return std::static_pointer_cast<PrintPreviewBloc>(shared_from_this());
}

void PrintPreviewBloc::stopLoading(const std::optional<QString> &error)
{
    // With an error, the state shows it and `loadFailed` is emitted; without one, only the loading
    // message is cleared.
    emitState(error ? state().errorMsgState(*error) : state().loadingMsgState(std::nullopt));
    if (error) {
        Q_EMIT loadFailed(*error);
    }
}

void PrintPreviewBloc::failPrint(const QString &text, bool inState)
{
    // The signal is always emitted; the state shows the text only when `inState` is set.
    if (inState) {
        emitState(state().errorMsgState(text));
    }
    Q_EMIT printFailed(text);
}

// ---- opening and loading

QCoro::Task<> PrintPreviewBloc::on(const print::preview::InitEditorConfigControllerEvent &event)
{
    emitState(state().copyWith({.context = event.context}));
    m_labelName = event.templateData.name;
    // Counting a rebuild here drops any label still being drawn for the previous design when it
    // arrives.
    ++m_records;
    bool widthOk = false;
    bool heightOk = false;
    const double width = event.templateData.width.trimmed().toDouble(&widthOk);
    const double height = event.templateData.height.trimmed().toDouble(&heightOk);
    // Every per-design value is reset: no controller, page -1, no records. Both the failure and
    // the success path start from this.
    const PrintPreviewState cleared = state().copyWith({.editorConfigController = nullptr,
                                                        .indexPage = -1,
                                                        .totalPage = 0,
                                                        .printDataRange = QString(),
                                                        .dataList = QList<PrintDataModel>(),
                                                        .selectDataList = QList<PrintDataModel>(),
                                                        .currentImage = QImage(),
                                                        .columnNameList = QStringList()});
    if (!widthOk || !heightOk) {
        m_renderer.reset();
        // The text that failed to parse is named; when both width and height fail, the width is
        // the one reported.
        const QString bad = widthOk ? event.templateData.height : event.templateData.width;
        const QString text = S::current().print_template_read_fail(QStringLiteral("Invalid double: ") + bad);
        emitState(cleared.errorMsgState(text));
        Q_EMIT loadFailed(text);
        co_return;
    }
    // The new document starts as a 1 × 1 layout without spacing; its real grid comes from the file
    // read in `OpenTemplateEvent`.
    auto document = std::make_shared<zuno::editor::LabelEditorConfig>();
    document->width = width;
    document->height = height;
    document->row = 1;
    document->column = 1;
    document->rowSpace = 0;
    document->columnSpace = 0;
    document->recordCanvasImageList = event.templateData.canvasImg;
    document->canvasImageIndex = event.canvasImageIndex;
    LabelEditorConfigController::Options options;
    options.isUploadTemplate = false;
    options.printPxPoint = printPxPoint;
    auto controller = std::make_shared<LabelEditorConfigController>(document, nullptr, nullptr,
                                                                    options);
    // The renderer copies the clock as it is now, so a later `setClock` only reaches renderers
    // made at the next opening.
    m_renderer = std::make_shared<print::LabelRenderer>(controller, m_clock);
    emitState(cleared.copyWith({.editorConfigController = controller}).loadingMsgState(std::nullopt));
    // A local file is preferred; only without one is the template downloaded.
    if (!event.templateData.localTemplatePath.isEmpty()) {
        add(print::preview::OpenTemplateEvent{event.templateData.localTemplatePath});
    } else {
        add(print::preview::DownloadTemplateEvent{event.templateData});
    }
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::DownloadTemplateEvent &event)
{
    const auto controller = state().editorConfigController;
    if (!controller) {
        co_return;
    }
    auto downloading = DownloadUtil::downloadTemplate(event.templateData.fileWeb);
    const std::optional<QString> path = co_await downloading;
    // The controller captured before waiting identifies this opening; a newer
    // `InitEditorConfigController` replaces it, and the stale download is dropped.
    if (isClosed() || state().editorConfigController != controller) {
        co_return;
    }
    if (!path) {
        // The download has shown its notice; the preview stays empty.
        Q_EMIT loadFailed(S::current().download_fail(QString()));
        co_return;
    }
    add(print::preview::OpenTemplateEvent{*path});
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::OpenTemplateEvent &event)
{
    const auto controller = state().editorConfigController;
    if (!controller) {
        co_return;
    }
    try {
        // An unreadable file throws; the message goes to the state and to `loadFailed`.
        zuno::editor::DataModelAppUtils::getEditorConfigControllerWithFilePath(*controller,
                                                                               event.path);
    } catch (const std::exception &e) {
        stopLoading(S::current().print_template_read_fail(QString::fromUtf8(e.what())));
        co_return;
    }
    // No cell is highlighted on a printed label, and a value written into one cell never
    // spreads to the cells selected with it.
    controller->cleanTableTextSelected();
    std::optional<QString> failure;
    try {
        // Any exception type is caught here and turned into a message for `stopLoading`.
        auto downloading = DownloadUtil::downloadExcelAndSetElementDataSource(*controller);
        co_await downloading;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (isClosed() || state().editorConfigController != controller) {
        co_return;
    }
    if (failure) {
        stopLoading(*failure);
        co_return;
    }
    add(print::preview::GetPrintTotalCountEvent{});
}

// ---- records

QCoro::Task<bool> PrintPreviewBloc::agreeToHosts(QList<DataSource> sources)
{
    // Only MySQL sources whose columns are not cached yet are checked. A server counts as known if
    // one of the current user's saved MySQL connections has the same host and port, or if it was
    // agreed to earlier in this bloc's life. All unknown servers are asked about in one question,
    // and agreement covers all of them. Without a confirm hook, any unknown server means no.
    const QList<DataSource> saved = CacheUtil::getCurrentUserConnectSql();
    QStringList unknown;
    for (const DataSource &source : sources) {
        if (source.type != TextDataSourceType::Sql
            || sql::DatabaseUtil::getSqlType(source) != sql::SQLType::Sql
            || state().cacheMap.contains(PrintPreviewState::buildCacheKey(source))) {
            continue;
        }
        const QString server = serverOf(source);
        const bool known = std::any_of(saved.cbegin(), saved.cend(), [&](const DataSource &s) {
            return sql::DatabaseUtil::getSqlType(s) == sql::SQLType::Sql && serverOf(s) == server;
        });
        // Each server is listed once, however many sources point at it.
        if (!known && !m_agreedHosts.contains(server) && !unknown.contains(server)) {
            unknown.append(server);
        }
    }
    if (unknown.isEmpty()) {
        co_return true;
    }
    if (!m_notices.confirm) {
        co_return false;
    }
    auto asking = m_notices.confirm(S::current().print_sql_host_confirm(unknown.join(u", ")));
    const bool agreed = co_await asking;
    if (agreed) {
        m_agreedHosts.append(unknown);
    }
    co_return agreed;
}

QCoro::Task<std::optional<QStringList>> PrintPreviewBloc::getColumnList(DataSource source)
{
    // A cached column is returned without reading again; an empty key is never looked up or
    // stored.
    const QString key = PrintPreviewState::buildCacheKey(source);
    if (!key.isEmpty() && state().cacheMap.contains(key)) {
        co_return state().cacheMap.value(key);
    }
    sql::ColumnRead read;
    switch (sql::DatabaseUtil::getSqlType(source)) {
    case sql::SQLType::Sql: {
        auto reading = sql::DatabaseSqlUtil::readColumn(
            source.columnName, sql::DataBaseModel::fromConnectionString(source.connectionStr),
            source.tableName);
        read = co_await reading;
        break;
    }
    case sql::SQLType::Excel: {
        auto reading = sql::DatabaseExcelUtils::readExcelColumn(source.columnName,
                                                                source.excelLocalPath,
                                                                source.tableName);
        read = co_await reading;
        // The first row is the header.
        if (read.ok() && !read.values.isEmpty()) {
            read.values.removeFirst();
        }
        break;
    }
    case sql::SQLType::Unknown:
        // An unknown source type gives an empty column, which makes the record count 0 and later
        // rounds up to one record.
        co_return QStringList();
    }
    if (!read.ok()) {
        LogUtil::d(lcApp(), QStringLiteral("print preview column -> ") + read.cause);
        // A failed read ends loading with an error here, so callers only stop on none.
        stopLoading(failureText(source, read));
        co_return std::nullopt;
    }
    // Another read may have cached this key while this one waited; the value already stored is
    // kept.
    if (!key.isEmpty() && !state().cacheMap.contains(key)) {
        QHash<QString, QStringList> cache = state().cacheMap;
        cache.insert(key, read.values);
        emitState(state().copyWith({.cacheMap = cache}));
    }
    co_return read.values;
}

// The number of records is the smallest of all Sql column lengths and serial quantities; other
// source types do not count. For example, columns of 120 and 80 rows plus a serial quantity of 100
// give 80 records.
QCoro::Task<> PrintPreviewBloc::on(const print::preview::GetPrintTotalCountEvent &)
{
    const auto controller = state().editorConfigController;
    if (!controller) {
        co_return;
    }
    emitState(state().loadingMsgState(QString()));
    const QList<DataSource> sources = controller->getEditorAllDataSource();
    auto asking = agreeToHosts(sources);
    const bool agreed = co_await asking;
    if (isClosed() || state().editorConfigController != controller) {
        co_return;
    }
    // When the user declines, the loading message is cleared and the preview stays empty; no
    // failure is signalled.
    if (!agreed) {
        stopLoading(std::nullopt);
        co_return;
    }
    std::optional<qint64> count;
    bool capped = false;
    for (const DataSource &source : sources) {
        qint64 n = 0;
        if (source.type == TextDataSourceType::Sql) {
            auto reading = getColumnList(source);
            // Columns are read one after another, and each wait is followed by the staleness
            // check.
            const std::optional<QStringList> column = co_await reading;
            if (isClosed() || state().editorConfigController != controller) {
                co_return;
            }
            if (!column) {
                // An unreadable column stops here: its sample value is never printed as data.
                co_return;
            }
            n = column->size();
        } else if (source.type == TextDataSourceType::SerialNumber) {
            n = serialQuantity(source, capped);
        } else {
            continue;
        }
        count = count ? std::min(*count, n) : n;
    }
    if (capped) {
        tell(m_notices.warn, S::current().print_serial_quantity_limit(maxSerialQuantity));
    }
    // No Sql or serial source leaves `count` as none, which gives 1 record; a count of 0, such as
    // from an empty column, is also raised to 1.
    add(print::preview::GetAllPrintPageEvent{int(std::max<qint64>(1, count.value_or(1)))});
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::GetAllPrintPageEvent &event)
{
    const auto controller = state().editorConfigController;
    if (!controller) {
        co_return;
    }
    // A loading message already shown by the count step is kept; otherwise loading starts here
    // with no text.
    if (!state().loadMsg) {
        emitState(state().loadingMsgState(QString()));
    }
    const QList<DataSource> sources = controller->getEditorAllDataSource();
    const QHash<QString, QStringList> cache = state().cacheMap;
    QList<PrintDataModel> records;
    records.reserve(event.count);
    QStringList titles;
    try {
        for (int i = 0; i < event.count; ++i) {
            QStringList values;
            for (const DataSource &source : sources) {
                if (source.type == TextDataSourceType::Sql) {
                    const QStringList column = cache.value(PrintPreviewState::buildCacheKey(source));
                    // A record past the end of a column, or with no cached column, shows the
                    // source's own cell value.
                    values.append(i < column.size() ? column.at(i) : source.cellValue);
                } else if (source.type == TextDataSourceType::SerialNumber) {
                    values.append(PrintPreviewState::getSerialNumber(i, source));
                } else {
                    continue;
                }
                // Titles are collected only while building the first record, so they follow the
                // same source order as each record's values; serial numbers are titled "Text".
                if (i == 0) {
                    titles.append(source.type == TextDataSourceType::Sql ? source.columnName
                                                                         : QStringLiteral("Text"));
                }
            }
            PrintDataModel record;
            record.index = i + 1;
            record.contentList = values;
            records.append(record);
        }
    } catch (const std::exception &e) {
        // Serial number generation can throw; the whole table is then dropped and loading fails.
        stopLoading(S::current().print_serial_error(QString::fromUtf8(e.what())));
        co_return;
    }
    // A new table means labels still being drawn for the old one are not stored.
    ++m_records;
    // Every record starts selected, and the range names them all; for example, 80 records give
    // "1-80".
    emitState(state()
                  .copyWith({.totalPage = state().getTotalPage(records),
                             .printDataRange = QStringLiteral("1-%1").arg(event.count),
                             .dataList = records,
                             .selectDataList = records,
                             .columnNameList = titles})
                  .loadingMsgState(std::nullopt));
    // `afterRecords` makes the page step emit `pagesReady` once this first page is settled.
    add(print::preview::PrintIndexChangeEvent{.index = 0, .afterRecords = true});
}

// Applies the record selection's list. A label already drawn is carried over by position, but only
// while the record's values are unchanged. The printed range lists the selected record numbers,
// formatted as ranges joined by commas.
QCoro::Task<> PrintPreviewBloc::on(const print::preview::PrintDataListChangeEvent &event)
{
    // Labels already made stay with their records.
    QList<PrintDataModel> all = event.dataList;
    const QList<PrintDataModel> &known = state().dataList;
    for (PrintDataModel &record : all) {
        const int position = record.index - 1;
        if (record.imageBytes.isNull() && position >= 0 && position < known.size()
            && known.at(position).contentList == record.contentList) {
            record.imageBytes = known.at(position).imageBytes;
        }
    }
    QList<PrintDataModel> selected;
    QList<int> numbers;
    for (const PrintDataModel &record : std::as_const(all)) {
        if (record.isSelect) {
            // Labels are looked up in `dataList`: a copy here would outlive the page's.
            selected.append(record.copyWith({.imageBytes = QImage()}));
            numbers.append(record.index);
        }
    }
    // The page count follows the selection, not the whole list.
    emitState(state().copyWith({.totalPage = state().getTotalPage(selected),
                                .printDataRange = ListExt::formatRanges(numbers).join(u','),
                                .dataList = all,
                                .selectDataList = selected}));
    add(print::preview::PrintIndexChangeEvent{.index = 0, .afterRecords = true});
    co_return;
}

// ---- page images

void PrintPreviewBloc::setClock(std::function<qint64()> clock)
{
    // Only renderers made after this call use the new clock.
    m_clock = std::move(clock);
}

std::shared_ptr<PreviewJob> PrintPreviewBloc::snapshot() const
{
    // The job copies the state as it is now and shares the renderer.
    return PreviewJob::of(state(), m_renderer);
}

QCoro::Task<std::optional<QImage>> PrintPreviewBloc::getCurrentImage(int page,
                                                                   PrintDirectionType direction)
{
    const std::shared_ptr<PreviewJob> job = snapshot();
    // The labels made for the screen are kept with their records, unless the records were
    // rebuilt meanwhile.
    const std::weak_ptr<PrintPreviewBloc> weak = self();
    // Captured so a label that arrives after the records were rebuilt is ignored.
    const int records = m_records;
    job->onLabelRendered = [weak, records, page](int index, const QImage &label) {
        const std::shared_ptr<PrintPreviewBloc> bloc = weak.lock();
        if (!bloc || bloc->m_records != records) {
            return;
        }
        QList<PrintDataModel> list = bloc->state().dataList;
        const int position = index - 1;
        // Only the first label of a record is stored; one already there is kept.
        if (position < 0 || position >= list.size() || !list.at(position).imageBytes.isNull()) {
            return;
        }
        list[position] = list.at(position).copyWith({.imageBytes = label});
        // Only the labels of the pages near this one stay: paging through a long run keeps the
        // memory of a few pages.
        const auto &controller = bloc->state().editorConfigController;
        const qsizetype perPage = controller ? qsizetype(qMax(1, controller->value()->row))
                                                   * qMax(1, controller->value()->column)
                                             : 1;
        // Labels are kept for selection entries from (page − k) × perPage up to (page + k + 1) ×
        // perPage, where k is `keptPagesAround`. For example, with 6 labels a page, page 5 and k
        // at 2, entries 18 to 47 keep theirs.
        const qsizetype first = qMax(0, page - keptPagesAround) * perPage;
        const QList<PrintDataModel> near = bloc->state().selectDataList.mid(
            first, (qsizetype(page) + keptPagesAround + 1) * perPage - first);
        // The label just drawn is always kept, even outside the window.
        QSet<int> kept{index};
        for (const PrintDataModel &record : near) {
            kept.insert(record.index);
        }
        for (PrintDataModel &record : list) {
            if (!record.imageBytes.isNull() && !kept.contains(record.index)) {
                record.imageBytes = QImage();
            }
        }
        bloc->emitState(bloc->state().copyWith({.dataList = list}));
    };
    // A render failure is logged, and the page gives none instead of throwing to the event loop.
    try {
        auto making = job->pageImage(page, direction);
        std::optional<QImage> image = co_await making;
        co_return image;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("print preview page -> ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

int PrintPreviewBloc::pageAsked() const
{
    // Gives the page asked for but not answered yet, or else the page shown.
    return m_pageAsks > m_pageAnswers ? m_pageAsked : state().indexPage;
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::PrintIndexChangeEvent &event)
{
    const int ask = ++m_pageAsks;
    m_pageAsked = event.index;
    // Once set, the flag stays set across superseded asks until a run that is not dropped hands it
    // out.
    m_pagesReadyOwed = m_pagesReadyOwed || event.afterRecords;
    // Clicks that came while the window was busy are all handled before this turn ends: only
    // the page the last of them asks for is drawn, not the ones passed over.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // A newer ask arrived during the zero-length sleep; that newer ask draws instead.
    if (ask != m_pageAsks) {
        co_return;
    }
    // Without a dispatcher, pages are drawn unturned.
    const PrintDirectionType direction = m_dispatcher ? m_dispatcher->state().direction
                                                      : PrintDirectionType::Rotate0;
    const int records = m_records;
    auto making = getCurrentImage(event.index, direction);
    const std::optional<QImage> image = co_await making;
    if (image) {
        // `pageDrawn` is emitted even when the image is then dropped below.
        Q_EMIT pageDrawn(event.index);
    }
    if (ask != m_pageAsks) {
        // A later page was asked for meanwhile: that one is shown.
        co_return;
    }
    m_pageAnswers = ask;
    if (m_records != records) {
        // A newer record table shows its own first page.
        co_return;
    }
    if (image) {
        // The scan hints write the page's records into the design, after the page was drawn.
        emitState(state().copyWith({.indexPage = event.index,
                                    .currentImage = *image,
                                    .scanHints = scanHintsOf(event.index)}));
    }
    // With no record chosen there is no page to draw: the records are ready all the same.
    if (std::exchange(m_pagesReadyOwed, false) && !isClosed()) {
        Q_EMIT pagesReady();
    }
}

// Redraws the shown page in the new direction. It does not count as a page ask, and it is dropped
// if the records or the shown page changed meanwhile.
QCoro::Task<> PrintPreviewBloc::on(const print::preview::PrintDirectionTypeChangedEvent &event)
{
    const int records = m_records;
    const int page = state().indexPage;
    auto making = getCurrentImage(page, event.option.direction);
    const std::optional<QImage> image = co_await making;
    if (!image || m_records != records || state().indexPage != page) {
        co_return;
    }
    emitState(state().copyWith({.currentImage = *image}));
}

QStringList PrintPreviewBloc::scanHintsOf(int page) const
{
    // The symbol resolution is checked, unless a Bluetooth printer is connected, in which case
    // that printer's dpi is used.
    double dpi = symbolDpi;
    if (m_dispatcher && m_dispatcher->state().connectType == ConnectType::Ble
        && m_dispatcher->state().blePrinter) {
        dpi = m_dispatcher->state().blePrinter->dpi();
    }
    QStringList hints;
    for (const print::NarrowBarcode &narrow : snapshot()->tooNarrowBarcodes(page, dpi)) {
        // One hint is given per narrow barcode, with its needed width to one decimal place.
        hints.append(S::current().barcode_too_narrow(narrow.content,
                                                     QString::number(narrow.neededMm, 'f', 1)));
    }
    return hints;
}

// ---- printing

QCoro::Task<> PrintPreviewBloc::on(const print::preview::PrintPageTypeEvent &event)
{
    emitState(state().copyWith({.pageType = event.type}));
    co_return;
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::PrintPageRangeChangeEvent &event)
{
    // The text is stored as typed; it is checked only when pages are chosen for printing.
    emitState(state().copyWith({.pageRange = event.text}));
    co_return;
}

std::optional<QList<int>> PrintPreviewBloc::choosePages() const
{
    QString why;
    std::optional<QList<int>> pages = pagesToPrint(&why);
    if (!pages) {
        tell(m_notices.error, why);
    }
    return pages;
}

std::optional<QList<int>> PrintPreviewBloc::pagesToPrint(QString *why) const
{
    // With All, pages run from 0 to `totalPage` − 1, which is empty when there are none. With
    // CurrentPage, the list holds the shown page if it is in range and is empty otherwise; an
    // empty list is reported by the submit step. With PageRange, `why` must point at a string,
    // because it is written on failure.
    QList<int> pages;
    switch (state().pageType) {
    case PageType::All:
        for (int p = 0; p < state().totalPage; ++p) {
            pages.append(p);
        }
        return pages;
    case PageType::CurrentPage:
        if (state().indexPage >= 0 && state().indexPage < state().totalPage) {
            pages.append(state().indexPage);
        }
        return pages;
    case PageType::PageRange:
        break;
    }
    if (state().pageRange.isEmpty()) {
        *why = S::current().pdf_page_range_hint();
        return std::nullopt;
    }
    // Numbers are checked against `totalPage` and count from 1; number 3 becomes page index 2.
    const ListExt::NamedNumbers named = ListExt::parseRanges(state().pageRange, state().totalPage);
    if (!named.valid) {
        *why = S::current().pdf_page_range_error_hint();
        return std::nullopt;
    }
    for (int number : named.numbers) {
        pages.append(number - 1);
    }
    return pages;
}

print::PrintRaster PrintPreviewBloc::systemPrintRaster(std::optional<double> printerDpi)
{
    // Label printers count whole dots a millimetre (203 dpi is 8): a pitch within a hundredth
    // of a whole number is that number. An inch pitch (300 dpi, or the resolution a PDF writer
    // names) has no whole number of dots a millimetre; labels then keep the 203-dpi dots they
    // are designed in.
    double dotsPerMm = double(symbolDpi) / 25.4;
    if (printerDpi && *printerDpi > 0) {
        const double given = *printerDpi / 25.4;
        // For example, a 203 dpi printer gives 7.992 dots per mm; the nearest whole number is 8,
        // and the difference 0.008 is within 0.080, so 8 is used.
        if (std::round(given) >= 1 && std::abs(given - std::round(given)) <= given / 100) {
            dotsPerMm = given;
        }
    }
    // Rounding also makes the fallback a whole number of dots per mm.
    dotsPerMm = std::round(dotsPerMm);
    // Each printer dot becomes a square of whole pixels, enough for at least `systemPrintPxPerMm`.
    // For example, if that constant were 20 with 8 dots per mm, 3 pixels per dot would give dpi 8
    // × 3 × 25.4 = 609.6 and symbolDpi 203.2.
    const double pixelsPerDot = std::ceil(systemPrintPxPerMm / dotsPerMm);
    return print::PrintRaster{.dpi = dotsPerMm * pixelsPerDot * 25.4, .symbolDpi = dotsPerMm * 25.4};
}

QList<QImage> PrintPreviewBloc::processImagesForPrint(const QList<QImage> &pages,
                                                      double widthMm,
                                                      double heightMm,
                                                      PrintDirectionType direction,
                                                      print::PrintRaster raster)
{
    // Sized with the same floor and epsilon as `printPageSize`, so pages from a job at this raster
    // match and pass unscaled. Turning comes after sizing, so `widthMm` and `heightMm` describe
    // the unturned page box.
    const int width = int(std::floor(widthMm * raster.pxPerMm() + 1e-9));
    const int height = int(std::floor(heightMm * raster.pxPerMm() + 1e-9));
    QList<QImage> out;
    out.reserve(pages.size());
    for (const QImage &page : pages) {
        const QImage sized = page.width() == width && page.height() == height
                                 ? page
                                 : zuno::image::ZUNOImageProcessor::scaleImage(page, width, height);
        out.append(print::turnImage(sized, direction));
    }
    return out;
}

QList<QImage> PrintPreviewBloc::preparePrintCopies(const QList<QImage> &pages, int copies)
{
    QList<QImage> out;
    // Whole runs are repeated, not single pages: pages 1 and 2 with 2 copies give 1, 2, 1, 2. A
    // copy count below 1 gives an empty list.
    for (int c = 0; c < copies; ++c) {
        out.append(pages);
    }
    return out;
}

PrintTaskGroup PrintPreviewBloc::createPrintTaskGroup(QList<int> pages,
                                                      PrintDirectionType direction,
                                                      int dpi,
                                                      const PrintSettings &settings) const
{
    const std::shared_ptr<PreviewJob> job = PreviewJob::forPrint(state(), m_renderer,
                                                                 {double(dpi), double(dpi)});
    // Dots and symbols both use the printer's dpi. The target is swapped for 90 and 270 degrees
    // because `pageImage` turns the page. For example, a 40 × 30 mm page at 203 dpi gives 319 ×
    // 239, or 239 × 319 when turned.
    double pw = job->pageWidthMm() * dpi / 25.4;
    double ph = job->pageHeightMm() * dpi / 25.4;
    if (direction == PrintDirectionType::Rotate90 || direction == PrintDirectionType::Rotate270) {
        std::swap(pw, ph);
    }
    const int width = int(std::floor(pw));
    const int height = int(std::floor(ph));
    QList<PrintTask::ImageSupplier> suppliers;
    suppliers.reserve(pages.size());
    for (const int page : pages) {
        // Each supplier keeps the job alive and draws its page only when the task asks for it.
        suppliers.append([job, page, direction, width, height] {
            return supplyPage(job, page, direction, width, height);
        });
    }
    return PrintTaskGroup::commonSettings(suppliers, settings);
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::SubmitPrintEvent &)
{
    if (!m_dispatcher) {
        // Nothing to print on: said, never dropped.
        failPrint(S::current().print_unavailable(), true);
        co_return;
    }
    // The dispatcher's state is read once and used for the whole submit.
    const print::PrinterManageState printing = m_dispatcher->state();
    QString why;
    const std::optional<QList<int>> pages = pagesToPrint(&why);
    if (!pages) {
        tell(m_notices.error, why);
        failPrint(why);
        co_return;
    }
    // An empty page list (such as CurrentPage with no shown page), fewer than one copy, or no
    // design all give the same notice.
    if (pages->isEmpty() || printing.copies < 1 || !state().editorConfigController) {
        tell(m_notices.warn, S::current().print_least_one_data());
        failPrint(S::current().print_least_one_data());
        co_return;
    }
    if (!state().context) {
        // The preview was closed before its pages were chosen (or a caller without a window
        // gave it none): nothing goes out, and the user is told so.
        tell(m_notices.error, S::current().print_preview_closed());
        failPrint(S::current().print_preview_closed(), true);
        co_return;
    }
    switch (printing.connectType) {
    case ConnectType::Usb: {
        auto sending = printThroughSystem(*pages, printing.direction);
        co_await sending;
        break;
    }
    case ConnectType::Ble: {
        auto sending = printThroughBluetooth(*pages, printing.direction);
        co_await sending;
        break;
    }
    case ConnectType::Socket:
        // No printer of this kind can be chosen: nothing is printed.
        failPrint(S::current().printer_print_fail());
        break;
    }
}

// Runs in order: show loading, handle a missing printer, tell the dispatcher the result is not yet
// in, ask the queue's resolution, choose the raster, snapshot the job, stream the pages, and end
// through `endSystemPrint` on every path after the printer check.
QCoro::Task<> PrintPreviewBloc::printThroughSystem(QList<int> pages, PrintDirectionType direction)
{
    emitState(state().loadingMsgState(QString()));
    const print::PrinterManageState printing = m_dispatcher->state();
    const std::weak_ptr<PrintPreviewBloc> weak = self();
    const int cancels = m_printCancels;
    // A print counts as cancelled once the bloc is gone or closed, or once any Cancel came after
    // it started.
    const PrintingUtil::CancelCheck cancelled = [weak, cancels] {
        const std::shared_ptr<PrintPreviewBloc> bloc = weak.lock();
        return !bloc || bloc->isClosed() || bloc->m_printCancels != cancels;
    };
    if (!printing.usbPrinter) {
        // No printer to choose from may be a print service that does not answer: that is what
        // the person needs to hear, not to choose a printer from an empty list.
        if (printing.usbPrinterList && printing.usbPrinterList->isEmpty()) {
            emitState(state().copyWith({.printCancellable = true}));
            // An outcome from this check ends the print as that outcome; none falls through to
            // asking for a printer.
            auto asking = PrintingUtil::stoppedByService(cancelled, QString());
            if (const std::optional<PrintingUtil::PrintOutcome> stopped = co_await asking) {
                endSystemPrint(*stopped, cancels);
                co_return;
            }
            emitState(state().copyWith({.printCancellable = false}));
        }
        stopLoading(std::nullopt);
        tell(m_notices.warn, S::current().print_select_printer());
        failPrint(S::current().print_select_printer());
        co_return;
    }
    // The dispatcher hears the result is not yet in before anything is sent.
    m_dispatcher->add(PrinterManageEvent::printResultChange(false));
    const SystemPrinter printer = *printing.usbPrinter;
    // From here on the print waits on the print service or on its pages: Cancel stops it.
    emitState(state().copyWith({.printCancellable = true}));
    std::optional<double> printerDpi;
    if (m_systemPrinting.resolution) {
        auto asking = m_systemPrinting.resolution(printer.name, cancelled);
        const PrintingUtil::QueueResolution resolution = co_await asking;
        if (cancelled()) {
            endSystemPrint(PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::Cancelled}, cancels);
            co_return;
        }
        if (resolution.silent) {
            // A service that does not answer this does not answer the print either.
            endSystemPrint(PrintingUtil::unanswered(PrintingUtil::ServiceAnswer::Silent, printer.name), cancels);
            co_return;
        }
        // The queue may give no dpi; the raster then falls back to the symbol resolution.
        printerDpi = resolution.dpi;
    }
    // The pages are made from the preview as it is now and keep none of its labels; they are
    // drawn at the print resolution, never scaled from the screen's pixels, one at a time as the
    // PDF is written: a page is let go before the next is drawn.
    const print::PrintRaster raster = systemPrintRaster(printerDpi);
    const std::shared_ptr<PreviewJob> job = PreviewJob::forPrint(state(), m_renderer, raster);
    const double width = job->pageWidthMm();
    const double height = job->pageHeightMm();
    // Times the progress updates, so the count is repainted only a few times a second.
    auto shown = std::make_shared<QElapsedTimer>();
    shown->start();
    if (printing.useSystemPrint) {
        // The system print dialog chooses the pages: none is counted before it has, and its own
        // window takes the clicks meanwhile.
        emitState(state().copyWith({.printCancellable = false}).loadingMsgState(QString()));
    } else {
        emitState(state().loadingMsgState(S::current().print_pages_prepared(0, int(pages.size()) * printing.copies)));
    }
    PrintingUtil::PageStream stream{
        .count = int(pages.size()),
        .page = [job, pages, width, height, direction, raster](int index) -> QCoro::Task<std::optional<QImage>> {
            // Pages are made unturned and then sized and turned for the printer, so `width` and
            // `height` stay the unturned box passed to the print function.
            auto making = job->pageImage(pages.at(index), PrintDirectionType::Rotate0);
            const std::optional<QImage> image = co_await making;
            if (!image) {
                co_return std::nullopt;
            }
            co_return processImagesForPrint({*image}, width, height, direction, raster).first();
        },
        .copies = printing.copies,
        .ink = PrintingUtil::PageInk::Mono,
        .progress =
            [weak, shown, cancelled](int done, int total) {
                const std::shared_ptr<PrintPreviewBloc> bloc = weak.lock();
                // The count moves a few times a second; its start and the hand-over to the
                // queue are always shown, until a Cancel has taken the overlay away.
                if (!bloc || cancelled() || (done > 0 && done < total && shown->elapsed() < 200)) {
                    return;
                }
                // The timer restarts only when an update was shown.
                shown->restart();
                // After the last page the job is on its way to the print service, which may
                // take a while to take it; Cancel still stops it.
                bloc->emitState(bloc->state()
                                    .copyWith({.printCancellable = true})
                                    .loadingMsgState(done < total ? S::current().print_pages_prepared(done, total)
                                                                  : S::current().print_handing_over()));
            },
        .cancelled = cancelled,
    };
    // The system queue shows the label's name.
    const QString title = m_labelName;
    // Stays "not sent" only if neither path replaces it.
    PrintingUtil::PrintOutcome outcome = PrintingUtil::PrintOutcome::notSent(printer.name);
    if (printing.useSystemPrint) {
        auto sending = m_systemPrinting.drive(std::move(stream), width, height, title);
        outcome = co_await sending;
    } else {
        auto sending = m_systemPrinting.direct(std::move(stream), printer, width, height, title);
        outcome = co_await sending;
    }
    endSystemPrint(outcome, cancels);
}

void PrintPreviewBloc::endSystemPrint(PrintingUtil::PrintOutcome outcome, int cancels)
{
    // A Cancel freed the window when it was pressed: what the print still waited on since (the
    // job withdrawn from its queue) ends here, leaving the overlay of any print started since.
    // The end of the route that holds the preview cancels its print too.
    const bool cancelled = cancels != m_printCancels || isClosed();
    // Turning the outcome into a cancelled one makes `outcomeText` report it as such.
    if (cancelled) {
        outcome = PrintingUtil::cancelledOutcome(std::move(outcome));
    }
    // Where it went, or why it did not print; a cancelled dialog says nothing. A failure stays
    // on screen until it is read: a printer that cannot be reached is no passing notice. The
    // preview may have been closed meanwhile (a withdrawal ends some seconds after its Cancel):
    // then the failure is one of the application's notices, wherever the person is now.
    const std::optional<QString> text = PrintingUtil::outcomeText(outcome);
    const bool previewShown = !isClosed() && state().context;
    // A failure goes to the application's notices only when the preview is no longer showing.
    if (text && !outcome.handedOver() && !previewShown) {
        tell(m_notices.error, *text);
    }
    // Not cancelled: a failure stays in the preview's error while it shows; otherwise the overlay
    // simply closes. When cancelled, the overlay was already cleared by `CancelPrintEvent`, and
    // only the error tip is set.
    if (!cancelled) {
        emitState(state().copyWith({.printCancellable = false}));
        if (text && !outcome.handedOver() && previewShown) {
            emitState(state().errorMsgState(*text));
        } else {
            stopLoading(std::nullopt);
        }
    } else if (text && previewShown) {
        if (state().errorMsg == *text) {
            // The same text again is news: its tip closes and opens anew.
            emitState(state().copyWith({.errorMsg = zuno::Optional<QString>()}));
        }
        emitState(state().copyWith({.errorMsg = zuno::Optional(*text)}));
    }
    if (text && outcome.handedOver() && m_notices.success) {
        m_notices.success(*text);
    }
    // The dispatcher always learns whether the job was handed over, and exactly one of the three
    // signals follows.
    m_dispatcher->add(PrinterManageEvent::printResultChange(outcome.handedOver()));
    if (!text) {
        Q_EMIT printCancelled();
    } else if (outcome.handedOver()) {
        Q_EMIT printHandedOver(*text);
    } else {
        Q_EMIT printFailed(*text);
    }
}

QCoro::Task<> PrintPreviewBloc::on(const print::preview::CancelPrintEvent &)
{
    // Counted even when nothing is cancellable, so any print already running with the old count
    // sees itself cancelled.
    ++m_printCancels;
    if (state().printCancellable) {
        // The window is free at once; a job the print service has is withdrawn meanwhile, and
        // one it keeps is said when the withdrawal has had its time.
        emitState(state().copyWith({.printCancellable = false}).loadingMsgState(std::nullopt));
    }
    co_return;
}

QCoro::Task<> PrintPreviewBloc::printThroughBluetooth(QList<int> pages, PrintDirectionType direction)
{
    const print::PrinterManageState printing = m_dispatcher->state();
    if (!printing.blePrinter) {
        tell(m_notices.error, S::current().printer_connect_device());
        failPrint(S::current().printer_connect_device());
        co_return;
    }
    // Bluetooth prints compress with LZO and send binarized images; label and black-mark paper are
    // flagged alike.
    PrintSettings settings;
    settings.position = printing.position;
    settings.isLabelOrBlackMark = printing.paperType == PaperType::LabelType
                                  || printing.paperType == PaperType::BlackType;
    settings.compressMode = zuno::protocol::CompressMode::Lzo;
    settings.imageProcess = ImageProcess::Binary;
    settings.copies = printing.copies;
    // The dispatcher says how the job ended; the preview passes it on.
    const std::weak_ptr<PrintPreviewBloc> weak = self();
    const QString printer = printing.blePrinter->name();
    // The submit ends as soon as the job is queued with the dispatcher; no loading overlay is
    // shown, and `done` reports the result later through signals only if the bloc is still alive.
    m_dispatcher->add(print::manage::Print{
        .group = createPrintTaskGroup(pages, direction, printing.blePrinter->dpi(), settings),
        .done = [weak, printer](const std::optional<QString> &failure) {
            const std::shared_ptr<PrintPreviewBloc> bloc = weak.lock();
            if (!bloc) {
                return;
            }
            if (failure) {
                Q_EMIT bloc->printFailed(*failure);
            } else {
                Q_EMIT bloc->printHandedOver(S::current().print_handed_over(printer));
            }
        }});
    co_return;
}

} // namespace tessivane
