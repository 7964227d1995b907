// Printing a document's chosen pages: over USB through the operating system's print service to
// the private CUPS server's PDF queue, and over Bluetooth as a job for the print dispatcher, into
// a printer emulator whose received pages are decoded back.

#include "../print/print_screen_fixture.h"
#include "../printing/cups_pdf_queue.h"
#include "document_test_util.h"
#include "hostile_pdf.h"

#include <await_task.h>

#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/editor/document_editor_page.h>
#include <feature/document/page_folder.h>
#include <feature/document/pdf_renderer.h>
#include <model/data/resource_data.h>
#include <util/unit_conversion_util.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;
using print::manage::ChangeConnectType;
using print::manage::UsbPrinterChangeEvent;

namespace {

/// Page `n` of 3: white, with a black block in the n-th third of its width (top half only), so
/// a printed page tells which page it is and which way up it lies.
QImage markedPage(int n, QSize size = QSize(600, 900))
{
    QImage page = filled(size);
    QPainter painter(&page);
    const int third = size.width() / 3;
    painter.fillRect(QRect((n - 1) * third + 10, 10, third - 20, size.height() / 2 - 20), Qt::black);
    return page;
}

/// Which third of the top half of `image` is dark (1..3), 0 when none or several are.
int markOf(const QImage &image)
{
    const int y = image.height() / 4;
    int found = 0;
    for (int third = 1; third <= 3; ++third) {
        const int x = (2 * third - 1) * image.width() / 6;
        if (qGray(image.pixel(x, y)) < 128) {
            if (found != 0) {
                return 0;
            }
            found = third;
        }
    }
    return found;
}

/// The box of the dark pixels of `image` as fractions of its width and height (empty when none).
QRectF darkBox(const QImage &image)
{
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    return QRectF(double(left) / image.width(), double(top) / image.height(),
                  double(right + 1 - left) / image.width(), double(bottom + 1 - top) / image.height());
}

/// Whether the boxes (fractions of a page) agree within 0.03 on every side.
bool nearBox(const QRectF &a, const QRectF &b)
{
    const auto near = [](double x, double y) { return std::abs(x - y) < 0.03; };
    return near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.width(), b.width())
           && near(a.height(), b.height());
}

/// What the settings screen's preview shows of `preview` (the paper's picture) in `direction`:
/// the paper box, turned, as the view draws it, without its frame.
QImage shownPreview(const QByteArray &preview, QSizeF paperMm, PrintDirectionType direction)
{
    DocumentPreviewView view;
    view.resize(480, 480);
    view.setPreview(decoded(preview), paperMm);
    view.setDirection(direction);
    const QImage grabbed = view.grab().toImage();
    QRectF box = view.paperBox();
    if (view.turnDegrees() % 180 != 0) {
        const QPointF centre = box.center();
        box.setSize(box.size().transposed());
        box.moveCenter(centre);
    }
    return grabbed.copy(box.toAlignedRect().adjusted(3, 3, -3, -3));
}

/// The page sizes `pdfinfo` reports, in points.
QList<QSizeF> pdfPageSizes(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1000"), path});
    process.waitForFinished(60000);
    static const QRegularExpression line(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    QList<QSizeF> sizes;
    auto matches = line.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

/// The page sizes among `sizes` (in points) that are not `mm` within 1.5 points, for a message;
/// empty when every page is.
QString sizesOtherThan(const QList<QSizeF> &sizes, QSizeF mm)
{
    QStringList other;
    for (const QSizeF &size : sizes) {
        if (std::abs(size.width() - mm.width() * 72 / 25.4) >= 1.5 || std::abs(size.height() - mm.height() * 72 / 25.4) >= 1.5) {
            other.append(QDebug::toString(size));
        }
    }
    return other.join(u' ');
}

/// The pages of the PDF the queue writes for `jobs`, as pdftoppm renders them at `dpi` (the PDF
/// is removed once read), and what is wrong with it: no PDF, or not `count` pages of `mm`
/// (empty when nothing is).
struct QueuedPages
{
    QList<QImage> pages;
    QString fault;
};
QueuedPages queuedPages(const test::TitledCupsJobs &jobs, int count, QSizeF mm, int dpi)
{
    const QString pdf = jobs.waitForPdf();
    if (pdf.isEmpty()) {
        return {{}, QStringLiteral("the queue wrote no PDF")};
    }
    const QList<QSizeF> sizes = pdfPageSizes(pdf);
    QTemporaryDir folder;
    QueuedPages queued{pdftoppmPages(pdf, folder.path(), dpi), {}};
    QFile::remove(pdf);
    if (sizes.size() != count || queued.pages.size() != count) {
        queued.fault = QStringLiteral("%1 pages").arg(sizes.size());
    } else {
        queued.fault = sizesOtherThan(sizes, mm);
    }
    return queued;
}

/// The print settings state machine over the fixture's real dispatcher, entered with `pages`
/// on 102 × 152 mm paper.
struct PrintingMachine
{
    /// The success notices shown.
    std::shared_ptr<QStringList> successes = std::make_shared<QStringList>();
    /// The error notices shown (the screen's own errors are its state's).
    std::shared_ptr<QStringList> errors = std::make_shared<QStringList>();
    std::shared_ptr<DocumentEditorBloc> bloc;
    explicit PrintingMachine(PrintScreenFixture &rig, const QList<QImage> &pages, const QString &name = {})
        : bloc(makeBloc<DocumentEditorBloc>(
              rig.bloc, DocumentHooks{.error = [list = errors](const QString &text) { list->append(text); },
                                      .success = [list = successes](const QString &text) { list->append(text); }}))
    {
        QList<QByteArray> encodedPages;
        for (const QImage &page : pages) {
            encodedPages.append(encoded(page));
        }
        bloc->add(DocumentEditorEvent::saveImageList(encodedPages, name));
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().imageList.size(), pages.size(), kWaitMs);
        bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourBySix));
    }
    ~PrintingMachine() { bloc->close(); }
    const DocumentEditorState &state() const { return bloc->state(); }
    /// Prints from `context` and waits until the overlay closed or an error shows.
    void print(QWidget *context)
    {
        bloc->add(DocumentEditorEvent::print(context));
        QTRY_VERIFY_WITH_TIMEOUT(!state().loadMsg || state().errorMsg, kWaitMs);
    }
};

/// Starts `rig` with the private CUPS server's PDF queue LabelPDF as its printer, chosen.
void printToLabelPdf(PrintScreenFixture &rig)
{
    rig.systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
    rig.start();
    rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
    QTRY_COMPARE(rig.state().usbPrinter.value_or(SystemPrinter{}).name, QStringLiteral("LabelPDF"));
}

void setDirection(PrintScreenFixture &rig, PrintDirectionType direction)
{
    for (const PrintDirectionTypeModel &option : ResourceData::getPrintDirectionList()) {
        if (option.direction == direction) {
            rig.bloc->add(PrinterManageEvent::printDirectionTypeChanged(option));
        }
    }
    QTRY_VERIFY(rig.state().direction == direction);
}

void setPaperType(PrintScreenFixture &rig, PaperType type)
{
    for (const PrintPaperTypeModel &option : ResourceData::getPrintPaperTypeList()) {
        if (option.paperType == type) {
            rig.bloc->add(PrinterManageEvent::printPaperTypeChanged(option));
        }
    }
    QTRY_VERIFY(rig.state().paperType == type);
}

/// A 300 dpi printer emulator (POLI), connected, adopted by the fixture's dispatcher and chosen
/// for printing; its payload cleared.
PrinterEmulator &connectBluetooth(PrintScreenFixture &rig)
{
    PrinterEmulator &device = rig.addPrinter(QStringLiteral("AC:01"), QStringLiteral("P300"), "ZL-P1");
    rig.adopt(QStringLiteral("AC:01"));
    rig.bloc->add(ChangeConnectType{ConnectType::Ble});
    if (!QTest::qWaitFor([&rig] { return rig.state().blePrinter && rig.state().connectType == ConnectType::Ble; },
                         kWaitMs)) {
        QTest::qFail("the printer emulator was never connected", __FILE__, __LINE__);
    }
    device.clearPayload();
    return device;
}

/// The pages a POLI job holds.
QList<zuno::protocol::testing::DecodedJob> printedPages(const PrinterEmulator &device, int copies = 1)
{
    return zuno::protocol::testing::decodeJobs(zuno::protocol::testing::JobLanguage::Poli, device.receivedPayload(),
                                               copies);
}

/// The most pages `bloc` held decoded in one state, from now on.
struct HeldPages
{
    std::shared_ptr<int> most = std::make_shared<int>(0);
    QObject watcher;
    explicit HeldPages(DocumentEditorBloc &bloc)
    {
        bloc.listen(&watcher, [most = most](const DocumentEditorState &, const DocumentEditorState &state) {
            const auto held = std::count_if(state.imageList.cbegin(), state.imageList.cend(),
                                            [](const ImageModel &page) { return !page.image.isNull(); });
            *most = std::max(*most, int(held));
        });
    }
};

} // namespace

class DocumentEditorPrintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pages for the print service: stretched over 102 × 152 mm at 203 dpi, then turned with
    // the paper.
    void usbPageSizes_data()
    {
        QTest::addColumn<PrintDirectionType>("direction");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mark");
        QTest::newRow("0°") << PrintDirectionType::Rotate0 << QSize(815, 1214) << 1;
        QTest::newRow("90°") << PrintDirectionType::Rotate90 << QSize(1214, 815) << 0;
        QTest::newRow("180°") << PrintDirectionType::Rotate180 << QSize(815, 1214) << 0;
        QTest::newRow("270°") << PrintDirectionType::Rotate270 << QSize(1214, 815) << 0;
    }
    void usbPageSizes()
    {
        QFETCH(PrintDirectionType, direction);
        QFETCH(QSize, size);
        QFETCH(int, mark);
        const QList<QByteArray> pages = DocumentEditorBloc::usbPages({markedPage(1, QSize(300, 300))}, QSizeF(102, 152),
                                                                     direction, PrintArrangeType::Stretch);
        QCOMPARE(pages.size(), 1);
        const QImage page = decoded(pages.first());
        QCOMPARE(page.size(), size);
        if (mark != 0) {
            QCOMPARE(markOf(page), mark);
        }
        // Turned clockwise: the block at the top left goes to the top right (90°), the bottom
        // right (180°) or the bottom left (270°).
        const QPoint corners[] = {{size.width() / 8, size.height() / 8},
                                  {size.width() * 7 / 8, size.height() / 8},
                                  {size.width() * 7 / 8, size.height() * 7 / 8},
                                  {size.width() / 8, size.height() * 7 / 8}};
        const int turn = int(direction);
        QVERIFY(qGray(page.pixel(corners[turn])) < 128);
        QVERIFY(qGray(page.pixel(corners[(turn + 2) % 4])) > 128);
    }

    // A paper side under one dot fails the print rather than sending nothing as printed.
    void sideUnderOneDotFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception, DocumentEditorBloc::usbPages({markedPage(1)}, QSizeF(0.1, 152),
                                                                              PrintDirectionType::Rotate0,
                                                                              PrintArrangeType::Fill));
        QVERIFY_THROWS_EXCEPTION(std::exception, DocumentEditorBloc::blePages({markedPage(1)}, QSizeF(102, 0.05), 300,
                                                                              PrintDirectionType::Rotate90,
                                                                              PrintArrangeType::Fill));
    }

    // Three pages, two copies, through the real print service to the cups-pdf queue: six pages
    // of 102 × 152 mm in the order 1, 2, 3, 1, 2, 3.
    void usbPrintsEveryCopyInOrder()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::TitledCupsJobs jobs;
        PrintScreenFixture rig;
        rig.systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
        rig.start();
        rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        rig.bloc->add(PrinterManageEvent::printCopiesChange(2));
        QTRY_COMPARE(rig.state().copies, 2);
        QTRY_COMPARE(rig.state().usbPrinter->name, QStringLiteral("LabelPDF"));
        PrintingMachine machine(rig, {markedPage(1), markedPage(2), markedPage(3)});
        machine.print(rig.host.get());
        QVERIFY(!machine.state().errorMsg);
        QVERIFY(!machine.state().loadMsg);

        const QueuedPages queued = queuedPages(jobs, 6, QSizeF(102, 152), 30);
        QCOMPARE(queued.fault, QString());
        QList<int> marks;
        for (const QImage &page : queued.pages) {
            marks.append(markOf(page));
        }
        QCOMPARE(marks, (QList<int>{1, 2, 3, 1, 2, 3}));
    }

    // A PDF of 60 pages entered as the document page hands it on (no page held, each rendered by
    // its renderer when needed, or read from the folder a trim kept its pages in): the page shown
    // is taken for the paper, a range of two pages takes those two and prints them, and no other
    // page is ever taken; the pages taken for the print are not kept.
    void usbPrintsOnlyTheChosenPagesOfALongDocument_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("rendered") << false;
        QTest::newRow("kept on disk") << true;
    }
    void usbPrintsOnlyTheChosenPagesOfALongDocument()
    {
        QFETCH(bool, onDisk);
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QTemporaryDir dir;
        QList<PdfPage> written;
        for (int n = 1; n <= 60; ++n) {
            // Page n carries the mark of (n - 1) % 3 + 1: a third of the width, black.
            written.append({QSizeF(50, 75), [n](QPainter &painter) {
                                const QRect page = painter.viewport();
                                const int third = page.width() / 3;
                                painter.fillRect(QRect(((n - 1) % 3) * third + 50, 50, third - 100, page.height() / 2 - 100),
                                                 Qt::black);
                            }});
        }
        const QString path = writePdf(dir.filePath("long.pdf"), written);
        std::shared_ptr<PdfRenderer> renderer;
        std::shared_ptr<PageFolder> kept;
        if (onDisk) {
            // No renderer: a page not read from the folder fails the print.
            kept = std::make_shared<PageFolder>();
            const QList<QByteArray> rendered = PageImageUtil::renderPdf(path);
            for (int i = 0; i < rendered.size(); ++i) {
                kept->store(i, rendered.at(i));
            }
        } else {
            renderer = std::make_shared<PdfRenderer>();
            QCOMPARE(test::await(renderer->open(path)), 60);
        }
        const QList<QByteArray> pages(60);

        const test::TitledCupsJobs jobs;
        PrintScreenFixture rig;
        printToLabelPdf(rig);
        auto bloc = makeBloc<DocumentEditorBloc>(rig.bloc, DocumentHooks{.success = [](const QString &) {}});
        bloc->add(DocumentEditorEvent::saveImageList(pages, QString(), renderer, kept));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().currentImageData.has_value(), kWaitMs);
        QCOMPARE(bloc->state().imageList.size(), 60);
        bloc->add(DocumentEditorEvent::printPageType(PageType::PageRange));
        bloc->add(DocumentEditorEvent::printPageRangeStrChange(QStringLiteral("59,60")));
        bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!bloc->state().loadMsg || bloc->state().errorMsg, kWaitMs);
        QVERIFY(!bloc->state().errorMsg);

        QList<int> rendered;
        for (int i = 0; i < bloc->state().imageList.size(); ++i) {
            if (!bloc->state().imageList[i].image.isNull()) {
                rendered.append(i + 1);
            }
        }
        QCOMPARE(rendered, (QList<int>{1}));
        const QString pdf = jobs.waitForPdf();
        QVERIFY(!pdf.isEmpty());
        QTemporaryDir folder;
        QList<int> marks;
        for (const QImage &page : pdftoppmPages(pdf, folder.path(), 30)) {
            marks.append(markOf(page));
        }
        QCOMPARE(marks, (QList<int>{2, 3}));
        QFile::remove(pdf);
        bloc->close();
    }

    // A PDF whose first page cannot be rendered (past the renderer's memory budget), entered as
    // the document page hands it on, through the real print service: the paper is that of page
    // 2, the first that renders (100 points, 35 mm), and the range 2-3 prints pages 2 and 3 on
    // it, each with its own square; a print that reaches page 1 hands nothing over and says
    // which page could not be rendered and why.
    void usbPrintsAroundAPageThatCannotBeRendered()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QTemporaryDir dir;
        const auto renderer = hostile_pdf::openWithSmallBudget(dir.filePath(QStringLiteral("bad-first.pdf")),
                                                                  hostile_pdf::firstPageThatCannotBeRendered());
        QVERIFY(renderer);

        const test::TitledCupsJobs jobs;
        PrintScreenFixture rig;
        printToLabelPdf(rig);
        auto bloc = makeBloc<DocumentEditorBloc>(rig.bloc, DocumentHooks{.success = [](const QString &) {}});
        bloc->add(DocumentEditorEvent::saveImageList(QList<QByteArray>(3), QString(), renderer));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().pageError.has_value(), kWaitMs);
        QCOMPARE(bloc->state().paperSize, QSizeF(35, 35));

        bloc->add(DocumentEditorEvent::printPageType(PageType::PageRange));
        bloc->add(DocumentEditorEvent::printPageRangeStrChange(QStringLiteral("2-3")));
        bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!bloc->state().loadMsg || bloc->state().errorMsg, kWaitMs);
        QCOMPARE(bloc->state().errorMsg, std::nullopt);
        const QueuedPages queued = queuedPages(jobs, 2, QSizeF(35, 35), 100);
        QCOMPARE(queued.fault, QString());
        const QList<QImage> &printed = queued.pages;
        // Page 2's square spans 10 to 40 points of 100, page 3's 10 to 60, both from the bottom
        // left; black in document mode.
        const QList<QRectF> expected{QRectF(0.1, 0.6, 0.3, 0.3), QRectF(0.1, 0.4, 0.5, 0.5)};
        for (int i = 0; i < 2; ++i) {
            const QRectF found = darkBox(printed[i]);
            QVERIFY2(nearBox(found, expected[i]), qPrintable(QStringLiteral("page %1: ").arg(i + 2) + QDebug::toString(found)));
        }

        const int submitted = jobs.submitted();
        bloc->add(DocumentEditorEvent::printPageType(PageType::All));
        bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().errorMsg.has_value(), kWaitMs);
        QVERIFY2(*bloc->state().errorMsg == S::current().pdf_page_cannot_render(1)
                     || *bloc->state().errorMsg == S::current().pdf_page_too_slow(1),
                 qPrintable(*bloc->state().errorMsg));
        QCOMPARE(bloc->state().loadMsg, std::nullopt);
        QCOMPARE(jobs.submitted(), submitted);
        bloc->close();
    }

    // A wide page (2:1, a 2:1 black block in its top half, near the middle, where both
    // arrangements keep it) on 102 × 152 mm paper, turned a quarter,
    // through the real print service: the PDF page is the paper on its side, and the page lies
    // on it where the settings screen's preview shows it, in its own proportions.
    void usbTurnedPagesLookAsPreviewed_data()
    {
        QTest::addColumn<PrintDirectionType>("direction");
        QTest::addColumn<PrintArrangeType>("arrangement");
        QTest::newRow("90°, fill") << PrintDirectionType::Rotate90 << PrintArrangeType::Fill;
        QTest::newRow("90°, aspect ratio") << PrintDirectionType::Rotate90 << PrintArrangeType::AspectRatio;
        QTest::newRow("270°, fill") << PrintDirectionType::Rotate270 << PrintArrangeType::Fill;
        QTest::newRow("270°, aspect ratio") << PrintDirectionType::Rotate270 << PrintArrangeType::AspectRatio;
    }
    void usbTurnedPagesLookAsPreviewed()
    {
        QFETCH(PrintDirectionType, direction);
        QFETCH(PrintArrangeType, arrangement);
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::TitledCupsJobs jobs;
        PrintScreenFixture rig;
        rig.systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
        rig.start();
        rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(rig.state().usbPrinter.has_value());
        setDirection(rig, direction);

        QImage wide = filled(QSize(800, 400));
        {
            QPainter painter(&wide);
            painter.fillRect(QRect(290, 60, 200, 100), Qt::black);
        }
        PrintingMachine machine(rig, {wide});
        QTRY_COMPARE(machine.state().paperSize, QSizeF(102, 152));
        // The preview of the 4 x 6 paper: the one of the paper before may still be shown for a
        // moment, and a filled page is laid out differently on another paper.
        const QSize paperPixels(int(UnitConversionUtil::mmToPx(102)), int(UnitConversionUtil::mmToPx(152)));
        QTRY_COMPARE(decoded(machine.state().currentImageData.value_or(QByteArray())).size(), paperPixels);
        const QByteArray before = machine.state().currentImageData.value_or(QByteArray());
        machine.bloc->add(DocumentEditorEvent::printArrangeTypeChange(arrangement));
        QTRY_COMPARE(machine.state().printArrangeType, arrangement);
        if (arrangement != PrintArrangeType::Fill) {
            QTRY_VERIFY(machine.state().currentImageData.value_or(QByteArray()) != before);
        }
        QTRY_VERIFY(machine.state().currentImageData.has_value());
        const QImage shown = shownPreview(*machine.state().currentImageData, QSizeF(102, 152), direction);
        const QRectF expected = darkBox(shown);
        QVERIFY(!expected.isEmpty());

        machine.print(rig.host.get());
        QVERIFY(!machine.state().errorMsg);
        const QueuedPages queued = queuedPages(jobs, 1, QSizeF(152, 102), 60);
        QCOMPARE(queued.fault, QString());
        const QList<QImage> &printed = queued.pages;
        const QRectF found = darkBox(printed[0]);
        QVERIFY2(nearBox(found, expected),
                 qPrintable(QDebug::toString(found) + QStringLiteral(" printed, shown ") + QDebug::toString(expected)));
        // The block keeps the proportions it is shown in (no stretch to the paper's sides).
        const double ratio = found.width() * printed[0].width() / (found.height() * printed[0].height());
        const double shownRatio = expected.width() * shown.width() / (expected.height() * shown.height());
        QVERIFY2(std::abs(ratio - shownRatio) / shownRatio < 0.06, qPrintable(QStringLiteral("%1 vs %2").arg(ratio).arg(shownRatio)));
    }

    // Direct printing without a system printer, and the socket connection, send nothing and
    // ask for a printer; an empty page choice sends nothing and asks for pages.
    void refusedPrints_data()
    {
        QTest::addColumn<ConnectType>("connection");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("error");
        QTest::newRow("USB without a printer") << ConnectType::Usb << "1" << S::current().printer_connect_device();
        QTest::newRow("socket") << ConnectType::Socket << "1" << S::current().printer_connect_device();
        QTest::newRow("Bluetooth, none connected") << ConnectType::Ble << "1" << S::current().printer_connect_device();
        QTest::newRow("range naming no page") << ConnectType::Usb << "9" << S::current().pdf_page_range_hint();
    }
    void refusedPrints()
    {
        QFETCH(ConnectType, connection);
        QFETCH(QString, range);
        QFETCH(QString, error);
        PrintScreenFixture rig;
        int submitted = 0;
        const PrintingUtil::PrintService previous = PrintingUtil::setPrintService(
            {.submit = [&submitted](PrintingUtil::PdfJob, QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                 ++submitted;
                 co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::HandedOver};
             },
             .dialog = [&submitted](PrintingUtil::DialogJob) -> QCoro::Task<std::optional<PrintingUtil::DialogAnswer>> {
                 ++submitted;
                 co_return PrintingUtil::DialogAnswer{.printer = QStringLiteral("LabelPDF")};
             }});
        rig.start();
        if (range == QStringLiteral("9")) {
            rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
            QTRY_VERIFY(rig.state().usbPrinter.has_value());
        }
        rig.bloc->add(ChangeConnectType{connection});
        QTRY_VERIFY(rig.state().connectType == connection);
        PrintingMachine machine(rig, {markedPage(1)});
        machine.bloc->add(DocumentEditorEvent::printPageType(PageType::PageRange));
        machine.bloc->add(DocumentEditorEvent::printPageRangeStrChange(range));
        machine.print(rig.host.get());
        QCOMPARE(machine.state().errorMsg.value_or(QString()), error);
        QVERIFY(!machine.state().loadMsg);
        QTest::qWait(200);
        QCOMPARE(submitted, 0);
        PrintingUtil::setPrintService(previous);
    }

    // A print that does not go out says so: the print service refusing the job, and a paper
    // side under one dot, both end with the overlay closed and the print failure shown.
    void failedPrintsSayTheyFailed_data()
    {
        QTest::addColumn<bool>("serviceTakes");
        QTest::addColumn<double>("width");
        QTest::newRow("service refuses") << false << 102.0;
        QTest::newRow("side under one dot") << true << 0.1;
    }
    void failedPrintsSayTheyFailed()
    {
        QFETCH(bool, serviceTakes);
        QFETCH(double, width);
        PrintScreenFixture rig;
        int submitted = 0;
        const PrintingUtil::PrintService previous = PrintingUtil::setPrintService(
            {.submit = [&submitted, serviceTakes](PrintingUtil::PdfJob, QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                 ++submitted;
                 co_return PrintingUtil::PrintOutcome{.status = serviceTakes ? PrintingUtil::PrintOutcome::Status::HandedOver
                                                                             : PrintingUtil::PrintOutcome::Status::NotSent};
             },
             .dialog = {}});
        rig.start();
        rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(rig.state().usbPrinter.has_value());
        PrintingMachine machine(rig, {markedPage(1)});
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::Custom));
        machine.bloc->add(DocumentEditorEvent::setPaperWidth(width));
        machine.print(rig.host.get());
        QTRY_COMPARE_WITH_TIMEOUT(machine.state().errorMsg.value_or(QString()), S::current().printer_print_fail(), kWaitMs);
        QVERIFY(!machine.state().loadMsg);
        QCOMPARE(submitted, serviceTakes ? 0 : 1);
        PrintingUtil::setPrintService(previous);
    }

    // "Call system printing" on, Print pressed in the settings, and Qt's print dialog answered:
    // Print on LabelPDF or to a file hands the pages over under the document's name and says
    // where they went; Cancel only closes the overlay, and the screen prints again.
    void theSystemPrintDialogFromTheSettings_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Print on LabelPDF") << "LabelPDF";
        QTest::newRow("Print to a file") << "file";
        QTest::newRow("Cancel") << "cancel";
    }
    void theSystemPrintDialogFromTheSettings()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QFETCH(QString, answer);
        PrintScreenFixture rig;
        rig.systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
        rig.start();
        rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        rig.bloc->add(print::manage::SystemPrintChangeEvent{});
        QTRY_VERIFY(rig.state().useSystemPrint && rig.state().usbPrinter.has_value());
        const QString name = test::uniqueTitle(QStringLiteral("dialog-document-"));
        QTemporaryDir folder;
        const QString file = folder.filePath(name + QStringLiteral(".pdf"));
        PrintingMachine machine(rig, {markedPage(1), markedPage(2)}, name);

        const bool cancel = answer == QStringLiteral("cancel");
        for (int round = 0; round < (cancel ? 2 : 1); ++round) {
            machine.bloc->add(DocumentEditorEvent::print(rig.host.get()));
            QPrintDialog *dialog = test::waitForPrintDialog();
            QVERIFY(dialog != nullptr);
            QVERIFY(machine.state().loadMsg.has_value());
            QVERIFY(test::answerPrintDialogWith(dialog, answer, file));
            QTRY_VERIFY_WITH_TIMEOUT(!machine.state().loadMsg, kWaitMs);
            QVERIFY(!test::printDialogShows());
            QVERIFY(!machine.state().errorMsg);
        }
        if (cancel) {
            QVERIFY(machine.successes->isEmpty());
            QVERIFY(test::waitForQueuePdf(name, 3000).isEmpty());
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        const QString pdf = answer == QStringLiteral("file") ? file : test::waitForQueuePdf(name);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF under the document's name");
        QCOMPARE(*machine.successes,
                 QStringList{answer == QStringLiteral("file") ? S::current().print_saved_to_file(file)
                                                              : S::current().print_handed_over(QStringLiteral("LabelPDF"))});
        QList<int> marks;
        for (const QImage &page : pdftoppmPages(pdf, folder.path(), 30)) {
            marks.append(markOf(page));
        }
        if (pdf != file) {
            QFile::remove(pdf);
        }
        QCOMPARE(marks, (QList<int>{1, 2}));
    }

    // A queue whose filter fails stops the job: the error dialog gives CUPS's reason and the
    // overlay closes; nothing says the print went out.
    void aStoppedJobIsReported()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::FailingQueue queue(test::FailingQueue::Kind::FilterFails);
        QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
        PrintScreenFixture rig;
        rig.start();
        rig.bloc->add(UsbPrinterChangeEvent{SystemPrinter{.name = queue.name()}});
        QTRY_VERIFY(rig.state().usbPrinter.has_value());
        PrintingMachine machine(rig, {markedPage(1)}, test::uniqueTitle(QStringLiteral("stopped-document-")));
        machine.print(rig.host.get());
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().errorMsg.has_value(), kWaitMs);
        const QString error = *machine.state().errorMsg;
        QVERIFY2(error.contains(QStringLiteral("Filter failed")) && error.contains(queue.name()), qPrintable(error));
        QVERIFY(!machine.state().loadMsg);
        QVERIFY(machine.successes->isEmpty());
    }

    // The print service freezes right after it took the job, and Cancel is pressed: the job
    // cannot be withdrawn, and that is said (the print may still come out), never that it
    // printed: as the screen's error while it is open, or among the application's error notices
    // once the person has left it with "Exit editing" (which ends its state machine) before the
    // withdrawal gave up. The job stays, and prints once the service answers again.
    void aCancelThatTheServiceDoesNotCarryOutIsSaid_data()
    {
        QTest::addColumn<bool>("left");
        QTest::newRow("screen left open") << false;
        QTest::newRow("screen left") << true;
    }
    void aCancelThatTheServiceDoesNotCarryOutIsSaid()
    {
        if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QFETCH(bool, left);
        test::FrozenCupsServer server(false);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const test::CupsServerInUse inUse(server.socket());
        PrintScreenFixture rig;
        printToLabelPdf(rig);
        // Long enough that the screen is left well before the withdrawal gives up.
        const auto answerTime = PrintingUtil::setServiceAnswerTime(std::chrono::seconds(15));
        const auto restore = qScopeGuard([answerTime] { PrintingUtil::setServiceAnswerTime(answerTime); });
        const QString name = test::uniqueTitle(QStringLiteral("kept-document-"));
        PrintingMachine machine(rig, {markedPage(1)}, name);
        const test::WatchedLp lp(server.pid());
        machine.bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(lp.ended(), kWaitMs);
        machine.bloc->add(DocumentEditorEvent::cancel());
        QTRY_VERIFY(!machine.state().loadMsg);
        if (left) {
            machine.bloc->close();
        }
        const QString said = S::current().print_not_withdrawn(QStringLiteral("LabelPDF"));
        if (left) {
            QTRY_COMPARE_WITH_TIMEOUT(*machine.errors, QStringList{said}, kWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(machine.state().errorMsg.value_or(QString()), said, kWaitMs);
            QVERIFY(machine.errors->isEmpty());
        }
        QVERIFY(machine.successes->isEmpty());
        QVERIFY(server.thaw());
        const QString pdf = test::waitForQueuePdf(name);
        QVERIFY2(!pdf.isEmpty(), "the job kept by the frozen service was not printed");
        QFile::remove(pdf);
    }

    // A long document over Bluetooth, its pages given, kept on disk by a trim or rendered by
    // the renderer: every page reaches the printer, in order, each made when the printer
    // reaches it, while the page editor never holds more than the page shown and its neighbours.
    void bluetoothStreamsALongDocument_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("given") << "given";
        QTest::newRow("kept on disk") << "disk";
        QTest::newRow("rendered") << "rendered";
    }
    void bluetoothStreamsALongDocument()
    {
        QFETCH(QString, source);
        constexpr int count = 24;
        QTemporaryDir dir;
        QList<QByteArray> pages(count);
        std::shared_ptr<PageFolder> folder;
        std::shared_ptr<PdfRenderer> renderer;
        if (source == QStringLiteral("rendered")) {
            QList<PdfPage> written;
            for (int n = 1; n <= count; ++n) {
                written.append({QSizeF(40, 60), [n](QPainter &painter) {
                                    const QRect page = painter.viewport();
                                    const int third = page.width() / 3;
                                    painter.fillRect(QRect(((n - 1) % 3) * third + 20, 20, third - 40,
                                                           page.height() / 2 - 40),
                                                     Qt::black);
                                }});
            }
            renderer = std::make_shared<PdfRenderer>();
            QCOMPARE(test::await(renderer->open(writePdf(dir.filePath("long.pdf"), written))), count);
        } else {
            if (source == QStringLiteral("disk")) {
                folder = std::make_shared<PageFolder>();
            }
            for (int i = 0; i < count; ++i) {
                const QByteArray png = encoded(markedPage(i % 3 + 1, QSize(400, 600)));
                if (folder) {
                    folder->store(i, png);
                } else {
                    pages[i] = png;
                }
            }
        }
        PrintScreenFixture rig;
        rig.start();
        PrinterEmulator &device = connectBluetooth(rig);
        QVERIFY(rig.state().blePrinter && rig.state().connectType == ConnectType::Ble);
        auto bloc = makeBloc<DocumentEditorBloc>(rig.bloc, DocumentHooks{.success = [](const QString &) {}});
        const HeldPages held(*bloc);
        bloc->add(DocumentEditorEvent::saveImageList(pages, QStringLiteral("long"), renderer, folder));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().currentImageData.has_value(), kWaitMs);
        bloc->add(DocumentEditorEvent::setPaperWidth(40));
        bloc->add(DocumentEditorEvent::setPaperHeight(60));
        QTRY_COMPARE(bloc->state().paperSize, QSizeF(40, 60));
        bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().loadMsg.has_value(), kWaitMs);
        // The overlay follows the job to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!bloc->state().loadMsg || bloc->state().errorMsg, kWaitMs);
        QVERIFY(!bloc->state().errorMsg);
        QVERIFY(rig.state().printComplete);
        QCOMPARE(device.violations(), QStringList());

        const QList<zuno::protocol::testing::DecodedJob> printed = printedPages(device);
        QCOMPARE(printed.size(), count);
        QList<int> marks;
        QList<int> expected;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(printed[i].bytesPerRow, (472 + 7) / 8);
            QCOMPARE(printed[i].height, 708);
            marks.append(markOf(printed[i].toImage().copy(0, 0, 472, 708)));
            expected.append(i % 3 + 1);
        }
        QCOMPARE(marks, expected);
        QVERIFY2(*held.most <= 2 * DocumentEditorBloc::keptPagesAround + 1, qPrintable(QString::number(*held.most)));
        bloc->close();
    }

    // "Cancel" in the overlay while a Bluetooth job prints: no page is asked for after the
    // one being made, the printer gets no more pages, the overlay closes without an error, and
    // the next print goes out.
    void bluetoothCancelStopsAskingForPages()
    {
        const int count = 12;
        PrintScreenFixture rig;
        rig.start();
        PrinterEmulator &device = connectBluetooth(rig);
        QVERIFY(rig.state().blePrinter && rig.state().connectType == ConnectType::Ble);
        QList<QImage> pages;
        for (int i = 0; i < count; ++i) {
            pages.append(markedPage(i % 3 + 1, QSize(400, 600)));
        }
        PrintingMachine machine(rig, pages);
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::Custom));
        machine.bloc->add(DocumentEditorEvent::setPaperWidth(40));
        machine.bloc->add(DocumentEditorEvent::setPaperHeight(60));
        QTRY_COMPARE(machine.state().paperSize, QSizeF(40, 60));
        // The pages asked for, as the overlay counts them.
        auto asked = std::make_shared<QList<int>>();
        QObject watcher;
        machine.bloc->listen(&watcher, [asked, count](const DocumentEditorState &, const DocumentEditorState &state) {
            for (int page = 1; page <= count; ++page) {
                if (state.loadMsg == S::current().printer_print_progress(page, count)
                    && (asked->isEmpty() || asked->last() != page)) {
                    asked->append(page);
                }
            }
        });
        machine.bloc->add(DocumentEditorEvent::print(rig.host.get()));
        QTRY_VERIFY_WITH_TIMEOUT(asked->contains(3), kWaitMs);
        const int lastAsked = asked->last();
        machine.bloc->add(DocumentEditorEvent::cancel());
        QTRY_VERIFY(!machine.state().loadMsg);
        // The dispatcher's job has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.state().loadMsg, kWaitMs);
        const qsizetype sent = printedPages(device).size();
        QTest::qWait(500);
        QCOMPARE(printedPages(device).size(), sent);
        QVERIFY2(sent <= lastAsked + 1 && sent < count, qPrintable(QString::number(sent)));
        QVERIFY2(asked->last() <= lastAsked + 1, qPrintable(QDebug::toString(*asked)));
        QVERIFY(!machine.state().errorMsg);

        machine.bloc->add(DocumentEditorEvent::printPageType(PageType::CurrentPage));
        machine.print(rig.host.get());
        QVERIFY(!machine.state().errorMsg);
        QTRY_COMPARE_WITH_TIMEOUT(printedPages(device).size(), sent + 1, kWaitMs);
    }

    // Bluetooth at 300 dpi, 90°, 102 × 152 mm: each page reaches the emulator as a 1795 × 1204
    // raster, thresholded, turned clockwise, in order, with the copies and the label flag of the
    // paper type.
    void bluetoothPrintsTurnedPages_data()
    {
        QTest::addColumn<PaperType>("paper");
        QTest::addColumn<bool>("labelFlag");
        QTest::newRow("continuous") << PaperType::ContinuousType << false;
        QTest::newRow("label") << PaperType::LabelType << true;
        QTest::newRow("black mark") << PaperType::BlackType << true;
    }
    void bluetoothPrintsTurnedPages()
    {
        QFETCH(PaperType, paper);
        QFETCH(bool, labelFlag);
        PrintScreenFixture rig;
        rig.start();
        PrinterEmulator &device = rig.addPrinter(QStringLiteral("AC:01"), QStringLiteral("P300"), "ZL-P1");
        rig.adopt(QStringLiteral("AC:01"));
        QTRY_VERIFY(rig.state().blePrinter.has_value());
        QCOMPARE(rig.state().blePrinter->dpi(), 300);
        rig.bloc->add(ChangeConnectType{ConnectType::Ble});
        setDirection(rig, PrintDirectionType::Rotate90);
        setPaperType(rig, paper);
        rig.bloc->add(PrinterManageEvent::printCopiesChange(2));
        QTRY_COMPARE(rig.state().copies, 2);
        device.clearPayload();

        PrintingMachine machine(rig, {markedPage(1), markedPage(2), markedPage(3)});
        machine.bloc->add(DocumentEditorEvent::printPageType(PageType::PageRange));
        machine.bloc->add(DocumentEditorEvent::printPageRangeStrChange(QStringLiteral("3,1")));
        machine.print(rig.host.get());
        QVERIFY(!machine.state().errorMsg);
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().printComplete, kWaitMs);
        QCOMPARE(device.violations(), QStringList());

        const QList<zuno::protocol::testing::DecodedJob> decodedJobs = zuno::protocol::testing::decodeJobs(
            zuno::protocol::testing::JobLanguage::Poli, device.receivedPayload(), 2);
        QCOMPARE(decodedJobs.size(), 2);
        const QList<int> expected{3, 1};
        DocumentEditorState effect;
        effect.imageQuality = 128;
        for (int i = 0; i < decodedJobs.size(); ++i) {
            const auto &job = decodedJobs[i];
            // Every dot is that of the page as the settings lay it: turned, laid on the paper
            // on its side at the printer's dots, thresholded.
            const ImageModel page{PageImageUtil::decode(encoded(markedPage(expected[i]))), {}};
            const QImage laid = DocumentEditorBloc::blePages(DocumentEditorBloc::getPrintEffectList(effect, {page}),
                                                             QSizeF(102, 152), 300, PrintDirectionType::Rotate90,
                                                             PrintArrangeType::Fill)
                                    .first();
            QCOMPARE(laid.size(), QSize(1795, 1204));
            int differing = 0;
            for (int y = 0; y < laid.height(); ++y) {
                for (int x = 0; x < laid.width(); ++x) {
                    differing += job.isDot(x, y) != (qRed(laid.pixel(x, y)) < 128) ? 1 : 0;
                }
            }
            QCOMPARE(differing, 0);
            QCOMPARE(job.bytesPerRow, (1795 + 7) / 8);
            QCOMPARE(job.height, 1204);
            QCOMPARE(job.copies, 2);
            QCOMPARE(job.labelPaper, labelFlag);
            // Turned a quarter clockwise, the page's top half lies in the right half, and its
            // n-th third from the left lies in the n-th third from the top.
            const int x = 1795 * 3 / 4;
            for (int third = 1; third <= 3; ++third) {
                const int y = (2 * third - 1) * 1204 / 6;
                QCOMPARE(job.isDot(x, y), third == expected[i]);
                QVERIFY(!job.isDot(1795 / 4, y));
            }
        }
    }
};

QTEST_MAIN(DocumentEditorPrintTest)
#include "tst_document_editor_print.moc"
