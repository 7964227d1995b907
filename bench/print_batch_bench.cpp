// A batch of labels through the whole print path in memory: a 50 x 30 mm template file (CODE 128,
// QR code and a text, each on a serial number or on a spreadsheet column) opened in the print
// preview, its records, the Bluetooth job's page suppliers, the print input of each page (black
// and white) and the job bytes in TSPL and in CPCL with LZO. Each batch runs in a fresh copy of
// this program (`--batch <records> <0: serial | 1: spreadsheet>`), so that its peak resident
// memory does not depend on what ran before it. Counters: labels per second of process CPU time
// (all stages, both job languages), each stage's share of it, the drawing alone, and the print
// input with one job language (the page raster to job bytes, the work CUPS's rastertolabel does
// below), and the peak resident memory growth during the batch. Serial numbers stop at 1,000
// records; the spreadsheet case runs 100, 1,000 and 10,000 records of a workbook written for it.
// Beside it, the same pages through CUPS's rastertolabel (ZPL and CPCL drivers of CUPS's
// sample.drv, from one CUPS raster file made before timing: it converts a raster, it draws
// nothing) and the engine's label-render tool drawing one label to PNG.
// The system print path beside it: a 100 x 150 mm shipping label (a serial number as CODE 128 and
// as text; 1,000 records on a serial number, 10,000 on a spreadsheet column) printed from the
// preview through its own print code, the app-wide dispatcher on a system printer, to a PDF file
// (the print service keeps the job's file) and to the private CUPS server's LabelPDF queue
// (scripts/cups.sh; CUPS_SERVER names its socket). Counters: labels per second of process CPU
// time and of wall time from the print button to the job handed over, and the peak resident
// memory growth over the process before the preview opened.
// Documents beside it: a PDF of 30, 100 and 300 A4 pages (colour band and block, text) printed
// over Bluetooth from the page editor, every page on 102 x 152 mm, through the app-wide
// dispatcher to the tests' printer emulator (a ZT-410 at 203 dpi) as a user prints a document
// without trimming it. Counters: the peak resident memory growth over the process before the
// document opened (the renderer process apart), the most pages the page editor held decoded at
// once, the megabytes the printer received and the seconds from the print button to the job's end.

#include "coroutine_wait.h"
#include "event_wait.h"
#include "fake_backend.h"
#include "fake_ble_central.h"
#include "local_store_fixture.h"
#include "qt_benchmark_main.h"
#include "xlsx_builder.h"

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/pdf_renderer.h>
#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>
#include <printing/printer_manage/ble_printer.h>
#include <printing/printer_manage_bloc.h>
#include <printing/printer_repository.h>
#include <model/entity/printer_record_entity.h>
#include <printing/printing_util.h>

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>
#include <zuno_protocol_handler/protocol/cpcl/cpcl_print_request.h>
#include <zuno_protocol_handler/protocol/tspl/tspl_print_request.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>

using namespace tessivane;
using namespace zuno::editor;

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Resident memory now, in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(getpagesize()) / (1024.0 * 1024.0) : 0;
}

DataSource serial(int count)
{
    DataSource s;
    s.type = TextDataSourceType::SerialNumber;
    s.startValue = s.serializeValue = QStringLiteral("000001");
    s.addedValue = QStringLiteral("1");
    s.quantity = QString::number(count);
    return s;
}

constexpr auto sheetName = "Labels";
constexpr auto sheetColumn = "Serial";

// A workbook of `count` records under the header "Serial" (000001, 000002, ...), as inline
// strings; its path.
QString workbookFile(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("records_%1.xlsx").arg(count));
    if (QFile::exists(path)) {
        return path;
    }
    QByteArray rows = QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") + sheetColumn
                      + "</t></is></c></row>";
    for (int i = 1; i <= count; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>"
                + QByteArray::number(i).rightJustified(6, '0') + "</t></is></c></row>";
    }
    XlsxBuilder::Book book;
    book.sheets = {{QString::fromLatin1(sheetName), rows}};
    return XlsxBuilder::write(path, XlsxBuilder::workbook(book)) ? path : QString();
}

// A label file keeps a spreadsheet column by its address, and the preview downloads the workbook
// when it opens the label, as for a cloud spreadsheet: this serves one file to every request, on
// 127.0.0.1.
class WorkbookServer
{
public:
    explicit WorkbookServer(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            m_body = file.readAll();
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request[socket] += socket->readAll();
                    if (!m_request[socket].contains("\r\n\r\n")) {
                        return;
                    }
                    m_request.remove(socket);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Connection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/records.xlsx").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_request;
};

DataSource column(const QString &url)
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = url;
    s.tableName = QString::fromLatin1(sheetName);
    s.columnName = QString::fromLatin1(sheetColumn);
    s.cellValue = QStringLiteral("000001");
    return s;
}

// The records of a batch of `count`: a serial number, or the column of a workbook of `count`
// rows served on loopback; none when the workbook cannot be written.
std::optional<DataSource> batchSource(const QTemporaryDir &dir, int count, bool sheet)
{
    if (!sheet) {
        return serial(count);
    }
    const QString book = workbookFile(dir, count);
    if (book.isEmpty()) {
        return std::nullopt;
    }
    // Kept for the process: the preview downloads the workbook each time it opens.
    static std::map<QString, std::unique_ptr<WorkbookServer>> servers;
    auto &server = servers[book];
    if (!server) {
        server = std::make_unique<WorkbookServer>(book);
    }
    return column(server->url());
}

// The 50 x 30 mm label of `count` records, written once per count: on a serial number, or on
// the column of a workbook of `count` rows.
QString labelFile(const QTemporaryDir &dir, int count, bool sheet = false)
{
    const QString path = dir.filePath(QStringLiteral("batch_%1_%2.tkvq").arg(count).arg(int(sheet)));
    if (QFile::exists(path)) {
        return path;
    }
    const std::optional<DataSource> source = batchSource(dir, count, sheet);
    if (!source) {
        return {};
    }
    constexpr double ratio = 8; // canvas pixels per millimetre in the file
    LoadedTemplate label;
    label.width = 50;
    label.height = 30;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("1");
    barcode->x = 2 * ratio;
    barcode->y = 2 * ratio;
    barcode->width = 30 * ratio;
    barcode->height = 14 * ratio;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->dataSourceList = {*source};
    auto code = std::make_shared<QRCodeElementConfig>();
    code->elementId = QStringLiteral("2");
    code->x = 34 * ratio;
    code->y = 2 * ratio;
    code->width = code->height = 14 * ratio;
    code->dataSourceList = {*source};
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("3");
    text->x = 2 * ratio;
    text->y = 20 * ratio;
    text->width = 46 * ratio;
    text->height = 8 * ratio;
    text->fontSize = 5 * ratio;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->dataSourceList = {*source};
    label.elementConfigList = {barcode, code, text};
    return FileReadWriteUtils::saveTemplateFile(label, ratio, path);
}

// Opens the preview on the template and waits for its records; none when it could not read
// the label or its records, or did not build them in time.
std::shared_ptr<PrintPreviewBloc> openPreview(const QString &path, int count)
{
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, print::PrintPreviewNotices{}, print::SystemPrinting{});
    TemplateData data;
    data.width = QStringLiteral("50");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    bloc->add(print::preview::InitEditorConfigControllerEvent{data, 0, nullptr});
    // A failure to read the label or its records ends the wait.
    const bool built = bench::Wait()
                           .on(bloc.get(), &BlocBase::stateChanged)
                           .until([&] {
                               return (bloc->state().dataList.size() == count && !bloc->state().loadMsg)
                                      || bloc->state().errorMsg;
                           }, 600000);
    if (bloc->state().errorMsg) {
        std::fprintf(stderr, "preview: %s\n", qPrintable(*bloc->state().errorMsg));
        return nullptr;
    }
    if (!built) {
        std::fprintf(stderr, "preview: %lld of %d records after 10 minutes\n",
                     static_cast<long long>(bloc->state().dataList.size()), count);
        return nullptr;
    }
    return bloc;
}

struct Rig
{
    QTemporaryDir dir;
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    BlePrinter printer = BlePrinter::fromRecord([] {
        PrinterRecordEntity r;
        r.identity = r.remoteId = QStringLiteral("AA:00");
        return r;
    }(), central);
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

PrintSettings jobSettings()
{
    PrintSettings settings;
    settings.isLabelOrBlackMark = true;
    settings.compressMode = zuno::protocol::CompressMode::Lzo;
    settings.imageProcess = ImageProcess::Binary;
    return settings;
}

// One batch of `count` records in this process; its counters, or none when the preview did not
// build its records.
std::optional<QMap<QString, double>> runBatch(int count, bool sheet)
{
    const QString path = labelFile(rig().dir, count, sheet);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    double open = 0, supply = 0, input = 0, tspl = 0, cpcl = 0;
    double peak = 0;
    qint64 bytes = 0;
    const double base = residentMb();
    double t0 = cpuSeconds();
    auto bloc = openPreview(path, count);
    if (!bloc) {
        return std::nullopt;
    }
    QList<int> pages;
    for (int i = 0; i < bloc->state().totalPage; ++i) {
        pages.append(i);
    }
    PrintTaskGroup group = bloc->createPrintTaskGroup(pages, PrintDirectionType::Rotate0, 203,
                                                      jobSettings());
    double t1 = cpuSeconds();
    open += t1 - t0;
    for (PrintTask &task : group.tasks) {
        // The page supplier's own share is timed inside the print input.
        const PrintTask::ImageSupplier make = task.imageSupplier;
        auto spent = std::make_shared<double>(0);
        task.imageSupplier = [make, spent]() -> QCoro::Task<QImage> {
            const double s0 = cpuSeconds();
            auto making = make();
            QImage image = co_await making;
            *spent += cpuSeconds() - s0;
            co_return image;
        };
        const double i0 = cpuSeconds();
        zuno::protocol::PrintInput in = testsupport::await(rig().printer.createPrintInput(task));
        in.printHeadWidth = 384;
        in.dpi = 203;
        const double i1 = cpuSeconds();
        supply += *spent;
        input += i1 - i0 - *spent;
        zuno::protocol::TSPLPrintRequest tsplJob(zuno::protocol::TSPLCompressMode::No, in);
        const QByteArray a = testsupport::await(tsplJob.toProtocolData());
        const double i2 = cpuSeconds();
        zuno::protocol::CPCLPrintRequest cpclJob(in);
        const QByteArray b = testsupport::await(cpclJob.toProtocolData());
        const double i3 = cpuSeconds();
        tspl += i2 - i1;
        cpcl += i3 - i2;
        bytes += a.size() + b.size();
        peak = std::max(peak, residentMb() - base);
    }
    group.tasks.clear();
    bloc->close();
    peak = std::max(peak, residentMb() - base);
    const double total = open + supply + input + tspl + cpcl;
    const double labels = count;
    QMap<QString, double> counters;
    counters[QStringLiteral("labels_per_cpu_s")] = labels / total;
    counters[QStringLiteral("share_preview")] = open / total;
    counters[QStringLiteral("share_page_supply")] = supply / total;
    counters[QStringLiteral("share_print_input")] = input / total;
    counters[QStringLiteral("share_tspl")] = tspl / total;
    counters[QStringLiteral("share_cpcl_lzo")] = cpcl / total;
    // The drawing alone, and the work rastertolabel does: the page to the job bytes of one
    // language.
    counters[QStringLiteral("draw_labels_per_cpu_s")] = labels / supply;
    counters[QStringLiteral("input_tspl_labels_per_cpu_s")] = labels / (input + tspl);
    counters[QStringLiteral("input_cpcl_labels_per_cpu_s")] = labels / (input + cpcl);
    counters[QStringLiteral("peak_rss_growth_MB")] = peak;
    counters[QStringLiteral("job_bytes_per_label")] = double(bytes) / labels;
    return counters;
}

// The 100 x 150 mm shipping label of `count` records: a CODE 128 barcode and a text on a serial
// number (up to 1,000) or on a workbook column.
QString shippingLabelFile(const QTemporaryDir &dir, int count, bool sheet)
{
    const QString path = dir.filePath(QStringLiteral("shipping_%1_%2.tkvq").arg(count).arg(int(sheet)));
    const std::optional<DataSource> source = batchSource(dir, count, sheet);
    if (!source) {
        return {};
    }
    constexpr double ratio = 8;
    LoadedTemplate label;
    label.width = 100;
    label.height = 150;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("1");
    barcode->x = 5 * ratio;
    barcode->y = 10 * ratio;
    barcode->width = 90 * ratio;
    barcode->height = 40 * ratio;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->dataSourceList = {*source};
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("2");
    text->x = 5 * ratio;
    text->y = 70 * ratio;
    text->width = 90 * ratio;
    text->height = 20 * ratio;
    text->fontSize = 12 * ratio;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->dataSourceList = {*source};
    label.elementConfigList = {barcode, text};
    return FileReadWriteUtils::saveTemplateFile(label, ratio, path);
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One print of `count` shipping labels through the system path, to the print service's file
// (`cups` false) or to the LabelPDF queue; its counters, or none when it did not go out.
std::optional<QMap<QString, double>> runSystemBatch(int count, bool cups)
{
    const double base = residentMb();
    S::load(intl::Locale(QStringLiteral("en")));
    LocalStoreFixture settings;
    test::FakeBackend backend;
    auto repository = std::make_shared<PrinterRepository>(settings.openStore(), backend.businessService());
    auto dispatcher = PrinterManageBloc::start(repository, std::make_shared<FakeBleCentral>());
    dispatcher->add(print::manage::ChangeConnectType{ConnectType::Usb});
    dispatcher->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
    if (!bench::Wait()
             .on(dispatcher.get(), &BlocBase::stateChanged)
             .until([&] { return dispatcher->state().usbPrinter.has_value(); }, 60000)) {
        std::fprintf(stderr, "the dispatcher did not take the system printer\n");
        return std::nullopt;
    }
    const PrintingUtil::PrintService real = PrintingUtil::printService();
    if (!cups) {
        // The finished PDF stays in its file; nothing is sent.
        PrintingUtil::setPrintService(
            {.submit = [](PrintingUtil::PdfJob, QString printer) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                 co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::HandedOver,
                                                      .destination = printer};
             },
             .dialog = real.dialog});
    }
    const bool sheet = count > PrintPreviewBloc::maxSerialQuantity;
    const QString path = shippingLabelFile(rig().dir, count, sheet);
    TemplateData data;
    data.name = QStringLiteral("bench-shipping");
    data.width = QStringLiteral("100");
    data.height = QStringLiteral("150");
    data.localTemplatePath = path;
    QObject owner;
    auto preview = makeBloc<PrintPreviewBloc>(dispatcher, print::PrintPreviewNotices{});
    QSignalSpy ready(preview.get(), &PrintPreviewBloc::pagesReady);
    QSignalSpy loadFailed(preview.get(), &PrintPreviewBloc::loadFailed);
    preview->add(print::preview::InitEditorConfigControllerEvent{data, 0, &owner});
    if (!bench::Wait()
             .on(preview.get(), &PrintPreviewBloc::pagesReady)
             .on(preview.get(), &PrintPreviewBloc::loadFailed)
             .until([&] { return !ready.isEmpty() || !loadFailed.isEmpty(); }, 600000)) {
        std::fprintf(stderr, "the preview built no pages in 10 minutes\n");
        return std::nullopt;
    }
    if (!loadFailed.isEmpty()) {
        std::fprintf(stderr, "the preview did not open: %s\n",
                     qPrintable(loadFailed.first().first().toString()));
        return std::nullopt;
    }
    if (preview->state().totalPage != count) {
        std::fprintf(stderr, "the preview has %d pages\n", preview->state().totalPage);
        return std::nullopt;
    }
    QSignalSpy handed(preview.get(), &PrintPreviewBloc::printHandedOver);
    QSignalSpy failed(preview.get(), &PrintPreviewBloc::printFailed);
    const double t0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    preview->add(print::preview::SubmitPrintEvent{});
    const bool answered = bench::Wait()
                              .on(preview.get(), &PrintPreviewBloc::printHandedOver)
                              .on(preview.get(), &PrintPreviewBloc::printFailed)
                              .until([&] { return !handed.isEmpty() || !failed.isEmpty(); }, 3600000);
    const double cpu = cpuSeconds() - t0;
    const double seconds = double(wall.elapsed()) / 1000;
    if (!answered || handed.isEmpty()) {
        std::fprintf(stderr, "the print did not go out: %s\n",
                     failed.isEmpty() ? "no answer in an hour" : qPrintable(failed.first().first().toString()));
        return std::nullopt;
    }
    QMap<QString, double> counters;
    counters[QStringLiteral("labels_per_cpu_s")] = count / cpu;
    counters[QStringLiteral("labels_per_wall_s")] = count / seconds;
    counters[QStringLiteral("peak_rss_growth_MB")] = peakResidentMb() - base;
    preview->close();
    dispatcher->close();
    PrintingUtil::setPrintService(real);
    return counters;
}

// A document of `pages` A4 pages (a coloured band, a coloured block and 40 lines of text each),
// written for the document case.
QString writeLongDocument(const QTemporaryDir &dir, int pages)
{
    const QString file = dir.filePath(QStringLiteral("document-%1.pdf").arg(pages));
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            writer.newPage();
        }
        QLinearGradient band(page.topLeft(), page.topRight());
        band.setColorAt(0, QColor(0xFF3060C0u));
        band.setColorAt(1, QColor(0xFFF0A030u));
        painter.fillRect(QRect(150, 150, page.width() - 300, 400), band);
        painter.fillRect(QRect(150 + (i % 10) * 180, 700, 600, 600), QColor(0xFF40A060u));
        QFont font = painter.font();
        font.setPointSize(10);
        painter.setFont(font);
        for (int line = 0; line < 40; ++line) {
            painter.drawText(QPointF(150, 1500 + line * 45),
                             QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog.")
                                 .arg(i + 1)
                                 .arg(line + 1));
        }
    }
    painter.end();
    return file;
}

// A document of `pages` pages printed over Bluetooth from the page editor, as a user prints a
// PDF without trimming it: the pages rendered by the renderer process, the print dispatcher
// connected to the tests' printer emulator (ZT-410, 203 dpi), 102 x 152 mm paper, every page.
// Counters: the peak resident memory growth over the process before the document was opened,
// the most pages the page editor held decoded at once, the bytes the printer received, the
// seconds from the print button to the job's end.
std::optional<QMap<QString, double>> runDocumentBluetooth(int pages)
{
    S::load(intl::Locale(QStringLiteral("en")));
    LocalStoreFixture settings;
    test::FakeBackend backend;
    auto repository = std::make_shared<PrinterRepository>(settings.openStore(), backend.businessService());
    auto central = std::make_shared<FakeBleCentral>();
    PrinterEmulator::Config config;
    config.modelName = "ZT-410";
    // The largest chunk a Bluetooth LE write carries: the transfer is not what is measured.
    config.chunkSize = 512;
    config.initialCredits = 64;
    PrinterEmulator &device = central->addDevice(QStringLiteral("AA:10"), QStringLiteral("bench"), config);
    // The emulator keeps nothing: only the count of what arrived.
    double received = 0;
    device.setPayloadHook([&received, &device](const QByteArray &block) {
        received += double(block.size());
        device.clearPayload();
    });
    auto dispatcher = PrinterManageBloc::start(repository, central);
    // The catalogue the application ships is there on return; only when it is missing does the
    // web service's answer fill it, and nothing signals that: a coarse re-check finds it.
    if (!bench::Wait().orEvery(50).until([&] { return !dispatcher->printerModels().isEmpty(); }, 60000)) {
        std::fprintf(stderr, "the dispatcher has no printer models\n");
        return std::nullopt;
    }
    PrinterRecordEntity record;
    record.identity = record.remoteId = QStringLiteral("AA:10");
    record.name = QStringLiteral("bench");
    const BlePrinter connected = testsupport::await(
        BlePrinter::fromRecord(record, central, 3).connect(dispatcher->printerModels()));
    dispatcher->add(print::manage::AddConnectedPrinter{connected});
    dispatcher->add(print::manage::ChangeConnectType{ConnectType::Ble});
    dispatcher->add(PrinterManageEvent::printCopiesChange(1));
    if (!bench::Wait().on(dispatcher.get(), &BlocBase::stateChanged).until([&] {
            return dispatcher->state().connectType == ConnectType::Ble && dispatcher->state().blePrinter
                   && dispatcher->state().blePrinter->status() == PrinterConnectStatus::Connected;
        }, 60000)) {
        std::fprintf(stderr, "the dispatcher did not take the connected printer\n");
        return std::nullopt;
    }

    const QTemporaryDir dir;
    const QString path = writeLongDocument(dir, pages);
    const double base = residentMb();
    auto renderer = std::make_shared<document::PdfRenderer>();
    if (testsupport::await(renderer->open(path)) != pages) {
        std::fprintf(stderr, "the renderer did not open the document\n");
        return std::nullopt;
    }
    const auto ignore = [](const auto &...) {};
    auto editor = makeBloc<document::DocumentEditorBloc>(
        dispatcher, document::DocumentHooks{.warn = ignore,
                                            .error = ignore,
                                            .showLoading = ignore,
                                            .dismissLoading = ignore,
                                            .pickDocument = [] { return std::optional<QString>(); },
                                            .success = ignore});
    QObject watcher;
    int held = 0;
    editor->listen(&watcher, [&held](const document::DocumentEditorState &, const document::DocumentEditorState &state) {
        held = std::max(held, int(std::count_if(state.imageList.cbegin(), state.imageList.cend(),
                                                [](const document::ImageModel &page) { return !page.image.isNull(); })));
    });
    editor->add(document::DocumentEditorEvent::saveImageList(QList<QByteArray>(pages), QStringLiteral("bench"),
                                                             renderer, nullptr));
    if (!bench::Wait()
             .on(editor.get(), &BlocBase::stateChanged)
             .until([&] { return editor->state().currentImageData.has_value() || editor->state().errorMsg; },
                    600000)
        || editor->state().errorMsg) {
        std::fprintf(stderr, "the page editor did not show the document: %s\n",
                     qPrintable(editor->state().errorMsg.value_or(QStringLiteral("no page in 10 minutes"))));
        return std::nullopt;
    }
    editor->add(document::DocumentEditorEvent::paperSizeTypeChange(document::PaperSizeType::FourBySix));
    if (!bench::Wait()
             .on(editor.get(), &BlocBase::stateChanged)
             .until([&] { return editor->state().paperSize == QSizeF(102, 152); }, 60000)) {
        std::fprintf(stderr, "the page editor did not take the paper size\n");
        return std::nullopt;
    }

    QWidget screen;
    QElapsedTimer wall;
    wall.start();
    editor->add(document::DocumentEditorEvent::print(&screen));
    // The job ends in the dispatcher: all its pages out and its settling pause over.
    const bool ended = bench::Wait()
                           .on(editor.get(), &BlocBase::stateChanged)
                           .on(dispatcher.get(), &BlocBase::stateChanged)
                           .until([&] {
                               return editor->state().errorMsg || dispatcher->state().errorMsg
                                      || (dispatcher->state().printComplete && !editor->state().loadMsg);
                           }, 3600000);
    const double seconds = double(wall.elapsed()) / 1000;
    if (!ended || editor->state().errorMsg || dispatcher->state().errorMsg || !dispatcher->state().printComplete) {
        std::fprintf(stderr, "the print did not end: %s\n",
                     qPrintable(editor->state().errorMsg.value_or(
                         dispatcher->state().errorMsg.value_or(QStringLiteral("no end in an hour")))));
        return std::nullopt;
    }
    QMap<QString, double> counters;
    counters[QStringLiteral("peak_rss_growth_MB")] = peakResidentMb() - base;
    counters[QStringLiteral("pages_held_max")] = held;
    counters[QStringLiteral("received_MB")] = received / (1 << 20);
    counters[QStringLiteral("print_s")] = seconds;
    editor->close();
    dispatcher->close();
    return counters;
}

// The child's side of BM_PrintBatch: one batch, its counters as "name value" lines.
int batchChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = QByteArray(argv[2]).toInt();
    const bool option = QByteArray(argv[3]).toInt() != 0;
    const QByteArray mode = argv[1];
    const auto counters = mode == "--system"     ? runSystemBatch(count, option)
                          : mode == "--document" ? runDocumentBluetooth(count)
                                                 : runBatch(count, option);
    if (!counters) {
        std::fprintf(stderr, "the preview did not build its records\n");
        return 1;
    }
    for (auto c = counters->cbegin(); c != counters->cend(); ++c) {
        std::printf("%s %.17g\n", qPrintable(c.key()), c.value());
    }
    return 0;
}

// Runs one batch in a fresh copy of this program (`mode`: --batch or --system) and gives the
// counters it printed to the benchmark.
void runChild(benchmark::State &state, const QString &mode)
{
    const QString records = QString::number(state.range(0));
    const QString option = QString::number(state.range(1));
    QMap<QString, double> counters;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {mode, records, option});
        if (!child.waitForFinished(1800000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            state.SkipWithError("the batch failed");
            return;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> field = line.split(' ');
            if (field.size() == 2) {
                counters[QString::fromLatin1(field.at(0))] = field.at(1).toDouble();
            }
        }
    }
    for (auto c = counters.cbegin(); c != counters.cend(); ++c) {
        state.counters[c.key().toStdString()] = c.value();
    }
}

void BM_PrintBatch(benchmark::State &state)
{
    runChild(state, QStringLiteral("--batch"));
}
BENCHMARK(BM_PrintBatch)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->ArgNames({"records", "sheet"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PrintBatchSystem(benchmark::State &state)
{
    if (state.range(1) != 0 && qEnvironmentVariable("CUPS_SERVER").isEmpty()) {
        state.SkipWithError("no private CUPS server: CUPS_SERVER names none (scripts/cups.sh start DIR)");
        return;
    }
    runChild(state, QStringLiteral("--system"));
}
BENCHMARK(BM_PrintBatchSystem)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->ArgNames({"records", "cups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_DocumentBluetooth(benchmark::State &state)
{
    runChild(state, QStringLiteral("--document"));
}
// Three lengths: the memory a page adds is the difference.
BENCHMARK(BM_DocumentBluetooth)
    ->Args({30, 0})
    ->Args({100, 0})
    ->Args({300, 0})
    ->ArgNames({"pages", "unused"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- the peers, as whole processes

// Runs a program with stdin from `input` (or nothing), stdout to /dev/null; gives the child's
// CPU seconds, or -1 when it failed.
double runTimed(const QString &program, const QStringList &args, const QString &input,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!input.isEmpty()) {
        p.setStandardInputFile(input);
    }
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return -1;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
}

// The pages of `count` labels as one CUPS raster file for the PPD, made once.
struct RasterPeer
{
    QString ppdDir;
    QString raster;
    QString error;
};

RasterPeer &peer(int count)
{
    static std::map<int, RasterPeer> made;
    auto found = made.find(count);
    if (found != made.end()) {
        return found->second;
    }
    RasterPeer &r = made[count];
    r.ppdDir = rig().dir.filePath(QStringLiteral("ppd"));
    if (!QFile::exists(r.ppdDir + QStringLiteral("/zebra.ppd"))
        && runTimed(QStringLiteral("ppdc"), {QStringLiteral("-d"), r.ppdDir,
                                             QStringLiteral("/usr/share/cups/drv/sample.drv")},
                    {})
               < 0) {
        r.error = QStringLiteral("ppdc failed");
        return r;
    }
    // The preview's pages, as the system print path would hand them over, as a PDF.
    auto bloc = openPreview(labelFile(rig().dir, count), count);
    if (!bloc) {
        r.error = QStringLiteral("the preview did not build its records");
        return r;
    }
    QList<QImage> pages;
    for (int i = 0; i < bloc->state().totalPage; ++i) {
        const std::optional<QImage> page = testsupport::await(
            bloc->getCurrentImage(i, PrintDirectionType::Rotate0));
        pages.append(page.value_or(QImage()));
    }
    bloc->close();
    const std::optional<QByteArray> pdf = testsupport::await(PrintingUtil::buildPdf(
        pages, 50 * PrintingUtil::pointsPerMm, 30 * PrintingUtil::pointsPerMm));
    const QString pdfPath = rig().dir.filePath(QStringLiteral("pages_%1.pdf").arg(count));
    QFile pdfFile(pdfPath);
    if (!pdf || !pdfFile.open(QIODevice::WriteOnly) || pdfFile.write(*pdf) != pdf->size()) {
        r.error = QStringLiteral("no PDF");
        return r;
    }
    pdfFile.close();
    r.raster = rig().dir.filePath(QStringLiteral("pages_%1.ras").arg(count));
    QProcess toRaster;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PPD"), r.ppdDir + QStringLiteral("/zebra.ppd"));
    toRaster.setProcessEnvironment(env);
    toRaster.setStandardOutputFile(r.raster);
    toRaster.start(QStringLiteral("/usr/lib/cups/filter/pdftoraster"),
                   {QStringLiteral("1"), QStringLiteral("bench"), QStringLiteral("pages"),
                    QStringLiteral("1"), QStringLiteral("PageSize=Custom.50x30mm Resolution=203dpi"),
                    pdfPath});
    if (!toRaster.waitForFinished(600000) || toRaster.exitCode() != 0) {
        r.error = QStringLiteral("pdftoraster failed: ")
                  + QString::fromUtf8(toRaster.readAllStandardError().right(300));
        r.raster.clear();
    }
    return r;
}

void BM_RasterToLabel(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString ppd = state.range(1) == 0 ? QStringLiteral("zebra.ppd") : QStringLiteral("zebracpl.ppd");
    const RasterPeer &r = peer(count);
    if (r.raster.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PPD"), r.ppdDir + u'/' + ppd);
    double cpu = 0;
    for (auto _ : state) {
        const double spent = runTimed(QStringLiteral("/usr/lib/cups/filter/rastertolabel"),
                                      {QStringLiteral("1"), QStringLiteral("bench"),
                                       QStringLiteral("pages"), QStringLiteral("1"), QString()},
                                      r.raster, env);
        if (spent < 0) {
            state.SkipWithError("rastertolabel failed");
            return;
        }
        cpu += spent;
    }
    state.counters["labels_per_cpu_s"] = double(count) * double(state.iterations()) / cpu;
}
BENCHMARK(BM_RasterToLabel)
    ->ArgsProduct({{1000}, {0, 1}})
    ->ArgNames({"records", "cpcl"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The engine's own tool: one label read and drawn at 15 px/mm into a PNG, as a process.
void BM_LabelRenderTool(benchmark::State &state)
{
    const QString tool = QStringLiteral(LABEL_RENDER_PATH);
    const QString in = labelFile(rig().dir, 1);
    const QString out = rig().dir.filePath(QStringLiteral("one.png"));
    double cpu = 0;
    for (auto _ : state) {
        const double spent = runTimed(tool, {QStringLiteral("--px-per-mm"), QStringLiteral("15"), in, out}, {});
        if (spent < 0) {
            state.SkipWithError("label-render failed");
            return;
        }
        cpu += spent;
    }
    state.counters["labels_per_cpu_s"] = double(state.iterations()) / cpu;
}
BENCHMARK(BM_LabelRenderTool)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    if (argc == 4
        && (QByteArray(argv[1]) == "--batch" || QByteArray(argv[1]) == "--system" || QByteArray(argv[1]) == "--document")) {
        return batchChild(argc, argv);
    }
    return runQtBenchmarks<QApplication>(argc, argv);
}
