// The print preview driven by a program without the window, through the product's own API: the
// dispatcher started with `PrinterManageBloc::start`, a preview made over it, a label opened and
// printed, every step awaited on the preview's signals. The outside world is the test's: the fake
// web service, a local store in a folder of its own, a simulated Bluetooth central whose device is
// a printer emulator, and the private CUPS server.

#include "await_task.h"
#include "barcode_decode.h"
#include "cups_pdf_queue.h"
#include "fake_backend.h"
#include "fake_ble_central.h"
#include "local_store_fixture.h"
#include "pdf_page_count.h"
#include "print_job_decoder.h"
#include "print_test_labels.h"

#include <zuno_editor/file/loaded_template.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <feature/print/print/print_preview_bloc.h>
#include <printing/printer_manage_bloc.h>
#include <printing/printer_repository.h>
#include <generated/l10n.h>

using namespace tessivane;
using namespace tessivane::print;
using zuno::protocol::testing::DecodedJob;
using zuno::protocol::testing::JobLanguage;

namespace {

/// A 40 × 30 mm label whose CODE 128 barcode counts 3 labels from 0001.
QString writeThreeLabels(const QTemporaryDir &dir)
{
    zuno::editor::LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    label.elementConfigList = {print_test::countingBarcode(20, 3)};
    return print_test::saveLabel(label, dir.filePath(QStringLiteral("three.xml")));
}

TemplateData headlessLabel(const QString &path, const QString &name)
{
    TemplateData data;
    data.name = name;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    return data;
}

/// How one submit ended: the signal that came and its text.
struct PrintEnd
{
    QString signal;
    QString text;
};

/// Submits a print and waits for the signal that ends it.
PrintEnd submitAndWait(PrintPreviewBloc &preview, int timeoutMs = 60000)
{
    QSignalSpy handed(&preview, &PrintPreviewBloc::printHandedOver);
    QSignalSpy failed(&preview, &PrintPreviewBloc::printFailed);
    QSignalSpy cancelled(&preview, &PrintPreviewBloc::printCancelled);
    preview.add(preview::SubmitPrintEvent{});
    if (!QTest::qWaitFor([&] { return handed.count() + failed.count() + cancelled.count() > 0; }, timeoutMs)) {
        return {QStringLiteral("no end within %1 ms").arg(timeoutMs), {}};
    }
    if (handed.count() + failed.count() + cancelled.count() != 1) {
        return {QStringLiteral("%1 ends").arg(handed.count() + failed.count() + cancelled.count()), {}};
    }
    if (!handed.isEmpty()) {
        return {QStringLiteral("handed over"), handed.first().first().toString()};
    }
    if (!failed.isEmpty()) {
        return {QStringLiteral("failed"), failed.first().first().toString()};
    }
    return {QStringLiteral("cancelled"), {}};
}

/// Opens `label` in `preview` for `owner` and waits until its pages are ready; false when the
/// opening failed or did not end.
bool openAndWait(PrintPreviewBloc &preview, const TemplateData &label, QObject *owner)
{
    QSignalSpy ready(&preview, &PrintPreviewBloc::pagesReady);
    QSignalSpy failed(&preview, &PrintPreviewBloc::loadFailed);
    preview.add(preview::InitEditorConfigControllerEvent{label, 0, owner});
    return QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 60000) && !ready.isEmpty();
}

} // namespace

class PrintPreviewHeadlessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<LocalStoreFixture> m_settings;
    std::unique_ptr<test::FakeBackend> m_backend;
    std::shared_ptr<FakeBleCentral> m_central;
    std::shared_ptr<PrinterManageBloc> m_dispatcher;

    /// The dispatcher the way any program starts it, over a real store and repository.
    PrinterManageBloc &startDispatcher()
    {
        auto repository = std::make_shared<PrinterRepository>(m_settings->openStore(),
                                                               m_backend->businessService());
        m_dispatcher = PrinterManageBloc::start(repository, m_central);
        return *m_dispatcher;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_CACHE_HOME", m_data.filePath(QStringLiteral("cache")).toUtf8());
    }
    void init()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        m_settings = std::make_unique<LocalStoreFixture>();
        m_backend = std::make_unique<test::FakeBackend>();
        m_backend->service().addSampleRoutes();
        m_central = std::make_shared<FakeBleCentral>();
    }
    void cleanup()
    {
        if (m_dispatcher) {
            const std::weak_ptr<PrinterManageBloc> weak = m_dispatcher;
            m_dispatcher->close();
            m_dispatcher.reset();
            QVERIFY(QTest::qWaitFor([&weak] { return weak.expired(); }, 10000));
        }
        m_central.reset();
        m_backend.reset();
        m_settings.reset();
    }

    // A printer emulator adopted over the simulated central: the three labels reach it as three
    // CPCL jobs at 203 dpi, each barcode reading its own number.
    void printsALabelOnTheEmulator()
    {
        PrinterEmulator::Config model;
        model.modelName = "ZC-58";
        PrinterEmulator &device = m_central->addDevice(QStringLiteral("AA"), QStringLiteral("ZC58-0001"), model);
        PrinterManageBloc &dispatcher = startDispatcher();
        PrinterRecordEntity record;
        record.identity = record.remoteId = QStringLiteral("AA");
        record.connectType = ConnectType::Ble;
        const BlePrinter found = BlePrinter::fromRecord(record, m_central);
        const BlePrinter printer = test::await(found.connect(dispatcher.printerModels()));
        QVERIFY(printer.status() == PrinterConnectStatus::Connected);
        dispatcher.add(manage::AddConnectedPrinter{printer});
        dispatcher.add(manage::ChangeConnectType{ConnectType::Ble});
        QTRY_VERIFY(dispatcher.state().connectType == ConnectType::Ble && dispatcher.state().blePrinter
                    && dispatcher.state().blePrinter->status() == PrinterConnectStatus::Connected);

        QTemporaryDir dir;
        QObject owner;
        auto preview = makeBloc<PrintPreviewBloc>(m_dispatcher, PrintPreviewNotices{});
        QVERIFY(openAndWait(*preview, headlessLabel(writeThreeLabels(dir), QStringLiteral("three")), &owner));
        QCOMPARE(preview->state().totalPage, 3);

        const PrintEnd end = submitAndWait(*preview);
        QCOMPARE(end.signal, QStringLiteral("handed over"));
        QCOMPARE(end.text, QStringLiteral("The print was handed to ZC58-0001"));
        QCOMPARE(device.violations(), QStringList());
        const QList<DecodedJob> jobs = zuno::protocol::testing::decodeJobs(JobLanguage::Cpcl,
                                                                            device.receivedPayload());
        QCOMPARE(jobs.size(), 3);
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(jobs[page].height, 239);
            const auto symbol = zuno::editor::testsupport::decodeSymbol(jobs[page].toImage(),
                                                                        ZXing::BarcodeFormat::Code128);
            QVERIFY(symbol.found);
            QCOMPARE(symbol.text, QStringLiteral("000%1").arg(page + 1));
        }
        preview->close();
    }

    // The system printer LabelPDF of the private CUPS server, listed by the print service: the
    // job, titled after the label, completes as a PDF of three pages.
    void printsALabelThroughCups()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        PrinterManageBloc &dispatcher = startDispatcher();
        dispatcher.add(manage::ChangeConnectType{ConnectType::Usb});
        dispatcher.add(manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(dispatcher.state().usbPrinter.has_value());

        QTemporaryDir dir;
        QObject owner;
        const QString title = test::uniqueTitle(QStringLiteral("headless-label-"));
        auto preview = makeBloc<PrintPreviewBloc>(m_dispatcher, PrintPreviewNotices{});
        QVERIFY(openAndWait(*preview, headlessLabel(writeThreeLabels(dir), title), &owner));

        const PrintEnd end = submitAndWait(*preview);
        QCOMPARE(end.signal, QStringLiteral("handed over"));
        QCOMPARE(end.text, QStringLiteral("The print was handed to LabelPDF"));
        const QString pdf = test::waitForQueuePdf(title);
        QVERIFY2(!pdf.isEmpty(), "the queue completed no job under the label's name");
        const int pages = test::pdfPageCount(pdf);
        QFile::remove(pdf);
        QCOMPARE(pages, 3);
        preview->close();
    }

    // Printing from a preview with no dispatcher, or with no window (none given, or closed): the
    // failure signal and the state's error carry the reason in the language of the moment, and
    // nothing is printed.
    void printingWithoutDispatcherOrWindowFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("text");
        const QString noPrinting[] = {QStringLiteral("Printing is not available here, nothing was printed"),
                                      QStringLiteral("此处无法打印，未打印任何内容")};
        const QString closed[] = {QStringLiteral("The print preview was closed, nothing was printed"),
                                  QStringLiteral("打印预览已关闭，未打印任何内容")};
        int i = 0;
        for (const char *language : {"en", "zh_Hans"}) {
            QTest::addRow("%s, no dispatcher", language) << language << "dispatcher" << noPrinting[i];
            QTest::addRow("%s, no window", language) << language << "window" << closed[i];
            QTest::addRow("%s, window closed", language) << language << "closed window" << closed[i];
            ++i;
        }
    }
    void printingWithoutDispatcherOrWindowFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, missing);
        QFETCH(QString, text);
        S::load(intl::Locale(language));
        QList<QList<QImage>> printed;
        const SystemPrinting recording = test::recordingSystemPrinting<SystemPrinting>(&printed);
        if (missing != QStringLiteral("dispatcher")) {
            PrinterManageBloc &dispatcher = startDispatcher();
            dispatcher.add(manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
            QTRY_VERIFY(dispatcher.state().usbPrinter.has_value());
        }
        QTemporaryDir dir;
        auto owner = std::make_unique<QObject>();
        auto preview = makeBloc<PrintPreviewBloc>(m_dispatcher, PrintPreviewNotices{}, recording);
        QVERIFY(openAndWait(*preview, headlessLabel(writeThreeLabels(dir), QStringLiteral("three")),
                            missing == QStringLiteral("window") ? nullptr : owner.get()));
        QCOMPARE(preview->state().totalPage, 3);
        owner.reset();

        const PrintEnd end = submitAndWait(*preview);
        QCOMPARE(end.signal, QStringLiteral("failed"));
        QCOMPARE(end.text, text);
        QCOMPARE(preview->state().errorMsg, std::optional<QString>(text));
        QVERIFY(!preview->state().loadMsg);
        QVERIFY(printed.isEmpty());
        preview->close();
    }
};

QTEST_MAIN(PrintPreviewHeadlessTest)
#include "tst_print_preview_headless.moc"
