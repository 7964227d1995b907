// The memory a long print through the operating system's print service holds: 200 records of a
// 100 × 150 mm label printed from the label preview, 200 pages of a document printed from the
// document print settings, and the preview paged through 200 records. Each runs in a fresh copy
// of this test (its own main answers `--probe`), whose peak resident memory (getrusage) against
// its memory before the print is the print's growth; the same is measured for a short run, and
// the long one may hold only a few pages more than the short one, where keeping its pages would
// take gigabytes. The print service is a stand-in that keeps the finished PDF's page count.

#include "../printing/print_test_labels.h"
#include "await_task.h"
#include "document_test_util.h"
#include "fake_backend.h"
#include "fake_ble_central.h"
#include "local_store_fixture.h"
#include "pdf_page_count.h"
#include "probe_process.h"

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/pdf_renderer.h>
#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>
#include <printing/printer_manage_bloc.h>
#include <printing/printer_repository.h>
#include <printing/printing_util.h>


#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tessivane;
using namespace tessivane::test;

namespace {

constexpr int kWaitMs = 600000;

/// What the probes share: a local store, the fake web service and the dispatcher over them, on
/// the system printer "LabelPDF"; the print service keeps the page count of each PDF.
struct Rig
{
    QTemporaryDir data;
    std::unique_ptr<LocalStoreFixture> settings;
    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<PrinterManageBloc> dispatcher;
    QList<int> printedPages;
    PrintingUtil::PrintService previous;
    /// Whether the dispatcher took the printer; a probe without it measures nothing.
    bool ready = false;

    Rig()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CACHE_HOME", data.filePath(QStringLiteral("cache")).toUtf8());
        S::load(intl::Locale(QStringLiteral("en")));
        settings = std::make_unique<LocalStoreFixture>();
        backend = std::make_unique<FakeBackend>();
        auto repository = std::make_shared<PrinterRepository>(settings->openStore(), backend->businessService());
        dispatcher = PrinterManageBloc::start(repository, std::make_shared<FakeBleCentral>());
        dispatcher->add(print::manage::ChangeConnectType{ConnectType::Usb});
        dispatcher->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        ready = QTest::qWaitFor([this] { return dispatcher->state().usbPrinter.has_value(); }, kWaitMs);
        previous = PrintingUtil::setPrintService(
            {.submit = [this](PrintingUtil::PdfJob job, QString printer) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                 printedPages.append(pdfPageCount(job.path()));
                 co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::HandedOver,
                                                      .destination = printer};
             },
             .dialog = {}});
    }
    ~Rig()
    {
        PrintingUtil::setPrintService(previous);
        dispatcher->close();
    }
};

/// Prints what the probe measured: the growth of the peak over `before` and the pages printed.
void report(qint64 before, const Rig &rig)
{
    printProbeValue("growthKb", QByteArray::number(peakResidentKb() - before));
    printProbeValue("pages", QByteArray::number(rig.printedPages.value(0, -1)));
}

/// `labels <count>`: prints every record from the preview; `paging <count>`: shows every page.
int labelProbe(const QString &mode, int count)
{
    Rig rig;
    if (!rig.ready) {
        printProbeValue("error", "the system printer was not chosen");
        return 1;
    }
    QTemporaryDir dir;
    TemplateData data;
    data.name = QStringLiteral("shipping");
    data.width = QStringLiteral("100");
    data.height = QStringLiteral("150");
    data.localTemplatePath = print_test::saveLabel(print_test::shippingLabel(count), dir.filePath(QStringLiteral("shipping.xml")));
    QObject owner;
    auto preview = makeBloc<PrintPreviewBloc>(rig.dispatcher, print::PrintPreviewNotices{});
    QSignalSpy ready(preview.get(), &PrintPreviewBloc::pagesReady);
    preview->add(print::preview::InitEditorConfigControllerEvent{data, 0, &owner});
    if (!QTest::qWaitFor([&] { return !ready.isEmpty(); }, kWaitMs) || preview->state().totalPage != count) {
        printProbeValue("error", "the preview did not open");
        return 1;
    }
    const qint64 before = residentKb();
    if (mode == QStringLiteral("paging")) {
        for (int page = 1; page < count; ++page) {
            preview->add(print::PrintPreviewEvent::printIndexChange(page));
            if (!QTest::qWaitFor([&] { return preview->state().indexPage == page; }, kWaitMs)) {
                printProbeValue("error", "the preview did not show page " + QByteArray::number(page + 1));
                return 1;
            }
        }
        printProbeValue("kept", QByteArray::number(std::count_if(
                                    preview->state().dataList.cbegin(), preview->state().dataList.cend(),
                                    [](const print::PrintDataModel &r) { return !r.imageBytes.isNull(); })));
    } else {
        QSignalSpy handed(preview.get(), &PrintPreviewBloc::printHandedOver);
        preview->add(print::preview::SubmitPrintEvent{});
        if (!QTest::qWaitFor([&] { return !handed.isEmpty(); }, kWaitMs)) {
            printProbeValue("error", "the print was not handed over");
            return 1;
        }
    }
    report(before, rig);
    preview->close();
    return 0;
}

/// `document <pages>`: a PDF of that many 102 × 152 mm pages, all printed from the document
/// print settings, none of them previewed but the first.
int documentProbe(int count)
{
    Rig rig;
    if (!rig.ready) {
        printProbeValue("error", "the system printer was not chosen");
        return 1;
    }
    QTemporaryDir dir;
    const QString path = document_test::writeTextPdf(dir.filePath(QStringLiteral("long.pdf")), count,
                                                     QSizeF(102, 152));
    auto renderer = std::make_shared<document::PdfRenderer>();
    if (await(renderer->open(path)) != count) {
        printProbeValue("error", "the renderer did not open the document");
        return 1;
    }
    QList<QByteArray> pages(count);
    pages[0] = await(renderer->render(0));
    auto bloc = makeBloc<document::DocumentEditorBloc>(rig.dispatcher,
                                                       document::DocumentHooks{.success = [](const QString &) {}});
    bloc->add(document::DocumentEditorEvent::saveImageList(pages, QStringLiteral("long"), renderer));
    if (!QTest::qWaitFor([&] { return bloc->state().currentImageData.has_value(); }, kWaitMs)) {
        printProbeValue("error", "the page editor did not show the first page");
        return 1;
    }
    const qint64 before = residentKb();
    bloc->add(document::DocumentEditorEvent::print(nullptr));
    (void)QTest::qWaitFor([&] { return !rig.printedPages.isEmpty() || bloc->state().errorMsg.has_value(); }, kWaitMs);
    report(before, rig);
    bloc->close();
    return 0;
}

int probe(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    const int count = arguments.value(1).toInt();
    return mode == QStringLiteral("document") ? documentProbe(count) : labelProbe(mode, count);
}

/// The probe's growth in MiB and its page count, after checking it ran.
struct Measured
{
    double growthMb = 0;
    int pages = 0;
    int kept = 0;
};

} // namespace

class SystemPrintMemoryTest : public QObject
{
    Q_OBJECT

    static Measured measure(const QString &mode, int count)
    {
        const ProbeRun run = runProbe({mode, QString::number(count)}, 900);
        if (run.exitCode != 0 || !run.value("error").isEmpty()) {
            qWarning() << mode << count << run.value("error") << run.errors.right(2000);
            return {-1, -1, -1};
        }
        const Measured m{run.value("growthKb").toDouble() / 1024, run.value("pages").toInt(),
                         run.value("kept").toInt()};
        qInfo("%s of %d: peak growth %.1f MiB, %d pages printed, %d labels kept", qPrintable(mode), count,
              m.growthMb, m.pages, m.kept);
        return m;
    }

private Q_SLOTS:
    // A 100 × 150 mm page is 15 MiB in colour at the print's 16 pixels a millimetre: 200 of
    // them held at once would be 3 GiB. The long print may hold a few pages more than the short
    // one (allocator slack), no more; every page and copy reaches the PDF.
    void longRunsHoldAboutOnePage_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("boundMb");
        QTest::newRow("label print") << QStringLiteral("labels") << 200 << 64.0;
        QTest::newRow("document print") << QStringLiteral("document") << 200 << 64.0;
        // The preview keeps the labels of the pages near the one shown, 13 MiB each.
        QTest::newRow("preview paging") << QStringLiteral("paging") << 200 << 80.0;
    }
    void longRunsHoldAboutOnePage()
    {
        QFETCH(QString, mode);
        QFETCH(int, pages);
        QFETCH(double, boundMb);
        const Measured shortRun = measure(mode, 10);
        const Measured longRun = measure(mode, pages);
        QVERIFY(shortRun.growthMb >= 0 && longRun.growthMb >= 0);
        if (mode != QStringLiteral("paging")) {
            QCOMPARE(shortRun.pages, 10);
            QCOMPARE(longRun.pages, pages);
        } else {
            QVERIFY2(longRun.kept <= 2 * PrintPreviewBloc::keptPagesAround + 1, qPrintable(QString::number(longRun.kept)));
        }
        QVERIFY2(longRun.growthMb - shortRun.growthMb < boundMb,
                 qPrintable(QStringLiteral("%1 pages grew %2 MiB, 10 pages %3 MiB")
                                .arg(pages)
                                .arg(longRun.growthMb)
                                .arg(shortRun.growthMb)));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--probe") {
        return probe(app.arguments().mid(2));
    }
    // A long run under the sanitizers on a busy machine takes minutes; Qt Test's watchdog
    // would stop it at five.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) {
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    }
    SystemPrintMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_system_print_memory.moc"
