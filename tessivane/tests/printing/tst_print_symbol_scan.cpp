// Symbols as they come out of each print path, read back by independent decoders: a label of one
// new element in the box the editor gives it (a barcode or a QR code) printed on the emulated
// TSPL and CPCL printers, through the system print path and the private CUPS queue, and shown
// in the preview. Every printed symbol must scan (ZXing and zbarimg), be pure black and white,
// have bars of whole dots exactly as the symbology encodes them, and be as wide as the editor's
// canvas shows it. A barcode whose box is too narrow for one dot per module still prints, and
// the preview names it with the width it needs.

#include "../print/print_screen_fixture.h"
#include "barcode_decode.h"
#include "cups_pdf_queue.h"
#include "print_job_decoder.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>
#include <zuno_editor/public/barcode_utils.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <feature/print/data/print_data_bloc.h>
#include <feature/print/print/print_preview_bloc.h>
#include <feature/print/print/print_preview_page.h>

#include <algorithm>
#include <cmath>

using namespace tessivane;
using namespace tessivane::print;
using zuno::protocol::testing::DecodedJob;
using zuno::protocol::testing::JobLanguage;

namespace {

// Canvas pixels per millimetre of the editor the new elements are made in: its default box of a
// barcode is then 14 x 8 mm (112 dots of a 203-dpi head across), of a QR code 10 x 10 mm.
constexpr double kEditorRatio = 10;
constexpr double kDotsPerMm203 = 203 / 25.4;

enum class PrintPath { Preview, System, Tspl, Cpcl, Cups };

struct NewElementLabel
{
    QString path;
    /// The element's box on the label, in the editor's canvas pixels.
    QRectF boxUnits;
};

// The 40 x 30 mm label of one element as the editor adds it (its box and place), with `content`
// and, for a barcode, `type`; `widthMm` widens the box when given.
NewElementLabel writeNewElementLabel(const QTemporaryDir &dir,
                                     const QString &name,
                                     int type,
                                     const QString &content,
                                     double widthMm = 0)
{
    using namespace zuno::editor;
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = 40;
    document->height = 30;
    LabelEditorConfigController::Options options;
    options.isUploadTemplate = true;
    options.printPxPoint = kEditorRatio;
    LabelEditorConfigController editor(document, nullptr, nullptr, options);
    ElementConfigPtr model;
    if (type < 0) {
        tessivane::test::await(editor.addQRCodeElement());
        auto code = std::make_shared<QRCodeElementConfig>(
            *std::dynamic_pointer_cast<const QRCodeElementConfig>(editor.getElementList().last()->controller().value()));
        code->content = content;
        code->dataSourceList.clear();
        model = code;
    } else {
        editor.addBarCodeElement();
        auto barcode = std::make_shared<BarCodeElementConfig>(
            *std::dynamic_pointer_cast<const BarCodeElementConfig>(editor.getElementList().last()->controller().value()));
        barcode->barCodeType = barCodeTypeFromCode(type);
        barcode->content = content;
        barcode->dataSourceList.clear();
        if (widthMm > 0) {
            barcode->width = widthMm * kEditorRatio;
        }
        model = barcode;
    }
    editor.dispose();
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    label.elementConfigList = {model};
    const QString path = dir.filePath(name + QStringLiteral(".tkvq"));
    if (FileReadWriteUtils::saveTemplateFile(label, kEditorRatio, path) != path) {
        qFatal("cannot write the template");
    }
    return {path, QRectF(model->x, model->y, model->width, model->height)};
}

QRectF mmBox(const QRectF &units)
{
    return {units.x() / kEditorRatio, units.y() / kEditorRatio, units.width() / kEditorRatio,
            units.height() / kEditorRatio};
}

// The runs of light and dark modules of a linear symbol, in modules, first bar first.
QList<int> encodedRuns(int type, const QString &content)
{
    using namespace zuno::editor;
    const auto symbol = BarcodeSymbols::encodeLinear(
        BarcodeUtils::getBarcode(barCodeTypeFromCode(type)), content);
    QList<int> runs;
    if (!symbol) {
        return runs;
    }
    for (std::size_t i = 0; i < symbol->modules.size();) {
        std::size_t j = i;
        while (j < symbol->modules.size() && symbol->modules[j] == symbol->modules[i]) {
            ++j;
        }
        runs.append(int(j - i));
        i = j;
    }
    return runs;
}

struct SymbolReading
{
    /// Why the symbol does not hold up; empty when it does.
    QString fault;
    double widthMm = 0;
};

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Reads the symbol in the rows `rows` of `image` (`pxPerMm` pixels per millimetre, `pxPerDot`
// pixels per printer dot): its width, and, when `strict`, that it has no grey pixel and that its
// bars and spaces are whole dots, each the encoded number of modules wide (for a QR code: whole
// modules of one size). `runs` are the encoded runs of a linear symbol, none for a QR code.
SymbolReading readSymbol(const QImage &source, int firstRow, int lastRow, double pxPerMm,
                         double pxPerDot, bool strict, const QList<int> &runs)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    SymbolReading reading;
    firstRow = qBound(0, firstRow, image.height() - 1);
    lastRow = qBound(0, lastRow, image.height() - 1);
    int left = image.width();
    int right = -1;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (right < left) {
        reading.fault = QStringLiteral("no symbol in rows %1-%2").arg(firstRow).arg(lastRow);
        return reading;
    }
    reading.widthMm = (right - left + 1) / pxPerMm;
    if (!strict) {
        return reading;
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = left; x <= right; ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey != 0 && grey != 255) {
                reading.fault = QStringLiteral("grey %1 at (%2, %3)").arg(grey).arg(x).arg(y);
                return reading;
            }
        }
    }
    // The runs of the middle row.
    const int y = (firstRow + lastRow) / 2;
    QList<int> seen;
    for (int x = left; x <= right;) {
        int end = x;
        while (end <= right && isDark(image.pixel(end, y)) == isDark(image.pixel(x, y))) {
            ++end;
        }
        seen.append(end - x);
        x = end;
    }
    const int narrowest = *std::min_element(seen.cbegin(), seen.cend());
    if (narrowest < pxPerDot - 1e-9 || std::fmod(narrowest, pxPerDot) > 1e-9) {
        reading.fault = QStringLiteral("narrowest run %1 px is no whole dot of %2 px").arg(narrowest).arg(pxPerDot);
        return reading;
    }
    if (runs.isEmpty()) {
        for (int run : seen) {
            if (run % narrowest != 0) {
                reading.fault = QStringLiteral("run of %1 px in modules of %2 px").arg(run).arg(narrowest);
                return reading;
            }
        }
        return reading;
    }
    const int module = seen.first() / runs.first();
    QList<int> expected;
    for (int run : runs) {
        expected.append(run * module);
    }
    if (module < 1 || seen != expected) {
        QStringList a;
        QStringList b;
        for (int run : seen) {
            a.append(QString::number(run));
        }
        for (int run : expected) {
            b.append(QString::number(run));
        }
        reading.fault = QStringLiteral("bars %1, encoded %2").arg(a.join(u' '), b.join(u' '));
    }
    return reading;
}

// What zbarimg reads from the image, "" for nothing.
QString zbarRead(const QImage &image)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("symbol.png"));
    image.save(png);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The symbol's width as the editor's canvas shows it, in millimetres.
double canvasWidthMm(const QString &path, int type)
{
    using namespace zuno::editor;
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = 40;
    document->height = 30;
    LabelEditorConfigController controller(document, nullptr, nullptr);
    LabelEditorWidget canvas(controller);
    canvas.resize(1200, 900);
    canvas.show();
    QApplication::processEvents();
    DataModelAppUtils::getEditorConfigControllerWithFilePath(controller, path);
    QApplication::processEvents();
    controller.cancelSelectAllElement();
    QImage frame(canvas.size(), QImage::Format_RGB32);
    frame.fill(Qt::white);
    canvas.render(&frame);
    const ElementConfigPtr model = controller.getElementList().first()->controller().value();
    const QTransform toScreen = canvas.placement().transform();
    const QRectF box = toScreen.mapRect(QRectF(model->x, model->y, model->width, model->height));
    // Bars only: the barcode's number is under them.
    const double band = type < 0 ? 1 : 0.4;
    const QImage inside = frame.copy(box.toAlignedRect());
    const SymbolReading reading =
        readSymbol(inside, 1, int(inside.height() * band) - 1,
                   toScreen.m11() * controller.getCanvasRatio(), 1, false, {});
    controller.dispose();
    return reading.widthMm;
}

QImage onWhite(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// Runs a tool; its standard output, or nothing when it fails.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QImage firstPng(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QImage() : QImage(QDir(folder).filePath(files.first()));
}

} // namespace

Q_DECLARE_METATYPE(PrintPath)

class PrintSymbolScanTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    PrintScreenFixture &f() { return *m_fixture; }
    QTemporaryDir m_dir;
    std::shared_ptr<PrintPreviewBloc> m_preview;
    /// The pages each print through the stand-in system path was given.
    QList<QList<QImage>> m_systemPrints;
    QObject m_dialog;

    void startPreview(bool realSystemPrinting)
    {
        const auto recording = test::recordingSystemPrinting<print::SystemPrinting>(&m_systemPrints);
        m_preview = makeBloc<PrintPreviewBloc>(
            f().bloc,
            print::PrintPreviewNotices{.warn = [](const QString &) {},
                                       .error = [](const QString &) {},
                                       .confirm = [](QString) -> QCoro::Task<bool> { co_return false; }},
            realSystemPrinting ? print::SystemPrinting::standard() : recording);
        ProviderScope *scope = ProviderScope::of(f().host.get());
        scope->provideValue(m_preview);
        scope->provideValue(makeBloc<PrintDataBloc>());
    }

    static TemplateData templateAt(const QString &path)
    {
        TemplateData data;
        data.name = QStringLiteral("Symbol");
        data.width = QStringLiteral("40");
        data.height = QStringLiteral("30");
        data.localTemplatePath = path;
        return data;
    }

    bool load(const QString &path)
    {
        m_preview->add(preview::InitEditorConfigControllerEvent{templateAt(path), 0, &m_dialog});
        return QTest::qWaitFor([this] { return !m_preview->state().currentImage.isNull(); }, 60000);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
        f().start();
        m_systemPrints.clear();
    }
    void cleanup()
    {
        widget_test::closeAllOverlays();
        if (m_preview) {
            m_preview->close();
            m_preview.reset();
        }
        m_fixture.reset();
    }

    void printedSymbolsScan_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("read");
        QTest::addColumn<PrintPath>("path");
        struct Symbol
        {
            const char *name;
            int type;
            QString content;
            ZXing::BarcodeFormat format;
            QString read;
        };
        using zuno::editor::BarCodeEnumType;
        const Symbol symbols[] = {
            {"CODE 128", toCode(BarCodeEnumType::Code128), QStringLiteral("1234567890"),
             ZXing::BarcodeFormat::Code128, QStringLiteral("1234567890")},
            {"CODE 39", toCode(BarCodeEnumType::Code39), QStringLiteral("AB-12"),
             ZXing::BarcodeFormat::Code39, QStringLiteral("AB-12")},
            {"EAN-13", toCode(BarCodeEnumType::Ean13), QStringLiteral("5901234123457"),
             ZXing::BarcodeFormat::EAN13, QStringLiteral("5901234123457")},
            {"QR", -1, QStringLiteral("KVQ-0042"), ZXing::BarcodeFormat::QRCode,
             QStringLiteral("KVQ-0042")},
        };
        const std::pair<const char *, PrintPath> paths[] = {
            {"preview", PrintPath::Preview}, {"system", PrintPath::System},
            {"TSPL", PrintPath::Tspl},       {"CPCL", PrintPath::Cpcl},
            {"CUPS", PrintPath::Cups},
        };
        for (const Symbol &s : symbols) {
            for (const auto &[pathName, path] : paths) {
                QTest::addRow("%s / %s", s.name, pathName)
                    << s.type << s.content << int(s.format) << s.read << path;
            }
        }
    }

    void printedSymbolsScan()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(int, format);
        QFETCH(QString, read);
        QFETCH(PrintPath, path);
        if (path == PrintPath::Cups && !test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const NewElementLabel label = writeNewElementLabel(m_dir, QString::fromUtf8(QTest::currentDataTag()).replace(u'/', u'_'),
                                                           type, content);
        const QRectF box = mmBox(label.boxUnits);
        const double canvasMm = canvasWidthMm(label.path, type);
        QVERIFY(canvasMm > 5);

        startPreview(path == PrintPath::Cups);
        std::optional<test::TitledCupsJobs> cups;
        PrinterEmulator *device = nullptr;
        switch (path) {
        case PrintPath::Preview:
            break;
        case PrintPath::System:
        case PrintPath::Cups:
            f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
            QTRY_VERIFY(f().state().usbPrinter.has_value());
            if (path == PrintPath::Cups) {
                cups.emplace();
            }
            break;
        case PrintPath::Tspl:
        case PrintPath::Cpcl:
            device = &f().addPrinter(QStringLiteral("AA"), QStringLiteral("printer"),
                                     path == PrintPath::Tspl ? QByteArray("ZT-410") : QByteArray("ZC-58"));
            f().bloc->add(print::manage::ChangeConnectType{ConnectType::Ble});
            f().adopt(QStringLiteral("AA"));
            QTRY_VERIFY(f().state().blePrinter.has_value());
            break;
        }
        QVERIFY(load(label.path));
        QVERIFY2(m_preview->state().scanHints.isEmpty(), qPrintable(m_preview->state().scanHints.join(u'\n')));

        // The printed raster, its pixels per millimetre and per dot of the printer.
        QImage printed;
        double pxPerMm = kDotsPerMm203;
        double pxPerDot = 1;
        bool strict = true;
        if (path == PrintPath::Preview) {
            printed = m_preview->state().currentImage;
            pxPerMm = PrintPreviewBloc::printPxPoint;
            pxPerDot = 0;
            strict = false;
        } else {
            m_preview->add(preview::SubmitPrintEvent{});
        }
        if (path == PrintPath::System) {
            QTRY_COMPARE_WITH_TIMEOUT(m_systemPrints.size(), 1, 30000);
            QCOMPARE(m_systemPrints.first().size(), 1);
            printed = m_systemPrints.first().first();
            pxPerMm = PrintPreviewBloc::systemPrintDpi / 25.4;
            pxPerDot = double(PrintPreviewBloc::systemPrintDpi) / PrintPreviewBloc::symbolDpi;
        } else if (device) {
            const JobLanguage language = path == PrintPath::Tspl ? JobLanguage::Tspl : JobLanguage::Cpcl;
            QList<DecodedJob> jobs;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    try {
                        jobs = zuno::protocol::testing::decodeJobs(language, device->receivedPayload());
                    } catch (const std::exception &) {
                        return false;
                    }
                    return jobs.size() == 1;
                }(),
                60000);
            printed = jobs.first().toImage();
        } else if (path == PrintPath::Cups) {
            const QString pdf = cups->waitForPdf();
            QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
            QTemporaryDir pages;
            // The page as the queue's PDF holds it, and as a viewer draws it at that resolution.
            QVERIFY(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, pages.filePath(QStringLiteral("img"))}));
            QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(PrintPreviewBloc::systemPrintDpi),
                                                         QStringLiteral("-png"), pdf, pages.filePath(QStringLiteral("page"))}));
            QFile::remove(pdf);
            const QImage embedded = onWhite(firstPng(pages.path()));
            QVERIFY(!embedded.isNull());
            pxPerMm = PrintPreviewBloc::systemPrintDpi / 25.4;
            pxPerDot = double(PrintPreviewBloc::systemPrintDpi) / PrintPreviewBloc::symbolDpi;
            const SymbolReading kept = readSymbol(embedded, int(box.top() * pxPerMm), int((box.top() + box.height() * (type < 0 ? 1 : 0.4)) * pxPerMm),
                                                  pxPerMm, pxPerDot, true, type < 0 ? QList<int>() : encodedRuns(type, content));
            QVERIFY2(kept.fault.isEmpty(), qPrintable(QStringLiteral("in the PDF: ") + kept.fault));
            QStringList drawn = QDir(pages.path()).entryList({QStringLiteral("page*.png")}, QDir::Files);
            QCOMPARE(drawn.size(), 1);
            printed = QImage(pages.filePath(drawn.first()));
            strict = false;
        }
        QVERIFY(!printed.isNull());
        printed = onWhite(printed);

        // Prints must read in both decoders. The screen's preview shows modules of about 1.9
        // pixels, smoothed, which zbarimg reads and ZXing not always: one reader suffices there,
        // and what it reads must be right.
        const auto decoded = zuno::editor::testsupport::decodeSymbol(printed, ZXing::BarcodeFormat(format));
        QVERIFY2(decoded.found || path == PrintPath::Preview, "ZXing reads nothing");
        if (decoded.found) {
            QCOMPARE(decoded.text, read);
        }
        QCOMPARE(zbarRead(printed), read);

        const double band = type < 0 ? 1 : 0.4;
        const SymbolReading reading =
            readSymbol(printed, int(std::ceil(box.top() * pxPerMm)) + 1,
                       int((box.top() + box.height() * band) * pxPerMm) - 1, pxPerMm,
                       pxPerDot, strict, type < 0 ? QList<int>() : encodedRuns(type, content));
        QVERIFY2(reading.fault.isEmpty(), qPrintable(reading.fault));
        // As wide as the canvas shows it, within one dot.
        QVERIFY2(std::abs(reading.widthMm - canvasMm) <= 1 / kDotsPerMm203 + 1e-6,
                 qPrintable(QStringLiteral("printed %1 mm, canvas %2 mm").arg(reading.widthMm).arg(canvasMm)));
    }

    // A CODE 39 of seven characters has 116 modules: the 14 mm box the editor gives a barcode has
    // 112 dots of a 203-dpi head. It still prints (squeezed, unreadable), and the preview names it.
    void tooNarrowBarcodeIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<QString>("hint");
        QTest::newRow("default box, English") << QStringLiteral("en") << 0.0
                                              << QStringLiteral("Barcode \"ABC-123\" is too narrow to scan; widen it to 14.6 mm");
        QTest::newRow("default box, Chinese") << QStringLiteral("zh_Hans") << 0.0
                                              << QStringLiteral("条码“ABC-123”太窄，扫描枪读不出来；请加宽到 14.6 mm");
        QTest::newRow("one dot per module") << QStringLiteral("en") << 14.6 << QString();
    }

    void tooNarrowBarcodeIsNamed()
    {
        QFETCH(QString, language);
        QFETCH(double, widthMm);
        QFETCH(QString, hint);
        S::load(intl::Locale(language));
        const NewElementLabel label =
            writeNewElementLabel(m_dir, QStringLiteral("narrow"), toCode(zuno::editor::BarCodeEnumType::Code39),
                                 QStringLiteral("ABC-123"), widthMm);
        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("printer"), "ZT-410");
        f().bloc->add(print::manage::ChangeConnectType{ConnectType::Ble});
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(f().state().blePrinter.has_value());
        startPreview(false);

        auto *page = new PrintPreviewPage(OverlayDialog::newTag(), templateAt(label.path));
        page->show(f().host.get());
        QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000);
        QCOMPARE(m_preview->state().scanHints, hint.isEmpty() ? QStringList() : QStringList{hint});
        QCOMPARE(page->scanHint()->isVisible(), !hint.isEmpty());
        QCOMPARE(page->scanHint()->text(), hint);

        // It prints all the same.
        QTRY_VERIFY(page->printButton()->isEnabled());
        widget_test::click(page->printButton());
        QList<DecodedJob> jobs;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                try {
                    jobs = zuno::protocol::testing::decodeJobs(JobLanguage::Tspl, device.receivedPayload());
                } catch (const std::exception &) {
                    return false;
                }
                return jobs.size() == 1;
            }(),
            60000);
        const bool scans = zuno::editor::testsupport::decodeSymbol(onWhite(jobs.first().toImage()),
                                                                   ZXing::BarcodeFormat::Code39)
                               .found;
        QCOMPARE(scans, hint.isEmpty());
    }
};

QTEST_MAIN(PrintSymbolScanTest)
#include "tst_print_symbol_scan.moc"
