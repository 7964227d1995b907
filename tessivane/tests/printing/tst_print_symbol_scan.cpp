// Symbols as they come out of each print path, read back by independent decoders: a 40 x 30 mm
// label of one new element made in the running editor (the palette's tile, the property panel's
// symbology and content, the file the editor hands to the print preview), printed on the emulated
// TSPL and CPCL printers, through the system print path and the private CUPS queue, and shown in
// the preview. Every printed symbol must scan (ZXing and zbarimg), be pure black and white, have
// bars of whole dots exactly as the symbology encodes them, and be as wide as the editor's
// canvas shows it. A barcode whose box is too narrow for one dot per module still prints, and
// the preview names it with the width it needs.

#include "../portal/portal_app_fixture.h"
#include "../print/print_screen_fixture.h"
#include "barcode_decode.h"
#include "cups_pdf_queue.h"
#include "print_job_decoder.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>
#include <zuno_editor/public/barcode_utils.h>
#include <zuno_editor/utils/text_content_utils.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <common/navigator.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_element_add_widget.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/editor_page.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/editor/view/element/editor_qrcode_element_widget.h>
#include <feature/print/data/print_data_bloc.h>
#include <feature/print/print/print_preview_bloc.h>
#include <feature/print/print/print_preview_page.h>
#include <model/data/resource_data.h>
#include <widget/button_primary_widget.h>

#include <algorithm>
#include <cmath>

using namespace tessivane;
using namespace tessivane::print;
using zuno::protocol::testing::DecodedJob;
using zuno::protocol::testing::JobLanguage;

namespace {

constexpr double kDotsPerMm203 = 203 / 25.4;

enum class PrintPath { Preview, System, Tspl, Cpcl, Cups };

/// A new element as the editor makes it: the palette tile pressed, then `type` chosen in the
/// barcode panel (a two-dimensional code when negative, `matrix` chosen in its panel) and
/// `content` typed as its text (none: the tile's own); `widthMm` widens the box afterwards when
/// given, as a drag of its handle would.
struct NewElement
{
    const char *name;
    int type;
    QString content;
    double widthMm = 0;
    zuno::editor::QRCodeType matrix = zuno::editor::QRCodeType::QrCode;
};

struct NewElementLabel
{
    QString path;
    /// The element's box on the label, in millimetres.
    QRectF boxMm;
    /// The symbol's width as the editor's canvas shows it, in millimetres.
    double canvasMm = 0;
};

QList<NewElement> newElements()
{
    using zuno::editor::BarCodeEnumType;
    return {
        {"CODE 128", toCode(BarCodeEnumType::Code128), QStringLiteral("1234567890")},
        {"CODE 39", toCode(BarCodeEnumType::Code39), QStringLiteral("AB-12")},
        {"EAN-13", toCode(BarCodeEnumType::Ean13), QStringLiteral("5901234123457")},
        {"QR", -1, QStringLiteral("KVQ-0042")},
        // Seven characters of CODE 39 need 116 dots across; widened, the box has them.
        {"narrow", toCode(BarCodeEnumType::Code39), QStringLiteral("ABC-123")},
        {"narrow widened", toCode(BarCodeEnumType::Code39), QStringLiteral("ABC-123"), 14.6},
        // Each symbology with the content and box its tile gives. The new barcode's "1234567890"
        // is no EAN-13 content (the panel refuses that symbology for it: the EAN-13 row above
        // has one typed), and as CODE 39 it needs 19.4 mm, which the panel asks for.
        {"new CODE 128", toCode(BarCodeEnumType::Code128), QString()},
        {"new CODE 39 widened", toCode(BarCodeEnumType::Code39), QString(), 19.4},
        {"new QR", -1, QString()},
        {"new Data Matrix", -1, QString(), 0, zuno::editor::QRCodeType::DataMatrix},
    };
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

// The width of the symbol of the canvas's one element as the canvas shows it, in millimetres.
double canvasWidthMm(zuno::editor::LabelEditorWidget &canvas, zuno::editor::LabelEditorConfigController &controller,
                     int type)
{
    using namespace zuno::editor;
    controller.cancelSelectAllElement();
    QApplication::processEvents();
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

    /// The labels of `newElements()` by name, made in the editor before the printer screens start.
    QHash<QString, NewElementLabel> m_labels;
    /// The PDF the queue wrote for a label, by the label's name.
    QHash<QString, QString> m_queuePdfs;

    // Opens the editor page on a new 40 x 30 mm label in the application's window, adds each
    // element there as a person would, and keeps the file the editor hands to the print preview
    // with the symbol's box and its width on the editor's canvas.
    void makeLabelsInEditor()
    {
        using namespace zuno::editor;
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        app.service().addSampleRoutes();
        app.start();
        TemplateData record;
        record.name = QStringLiteral("Symbol");
        record.width = QStringLiteral("40");
        record.height = QStringLiteral("30");
        app.app->navigator()->pushRoute(QStringLiteral("/editor"), record);
        auto *page = qobject_cast<editor::EditorPage *>(app.app->navigator()->currentRoute()->page());
        QVERIFY(page);
        LabelEditorConfigController &controller = *page->controller();
        EditorBloc &bloc = read<EditorBloc>(page);
        QTRY_VERIFY(bloc.state().editorConfigController == &controller);
        QTRY_VERIFY(controller.canvasSize().has_value());
        // The canvas of the window shows many more pixels per millimetre than a file's 8 or 10:
        // the box the editor gives a new barcode there is what prints.
        const double ratio = controller.getCanvasRatio();
        QVERIFY2(ratio > 12, qPrintable(QString::number(ratio)));

        for (const NewElement &element : newElements()) {
            const int before = int(controller.getElementList().size());
            widget_test::click(page->palette()->tile(element.type < 0 ? EditorElementType::QrcodeType
                                                                     : EditorElementType::BarcodeType));
            QTRY_COMPARE(int(controller.getElementList().size()), before + 1);
            const ElementWidgetPtr view = controller.getElementList().last();
            if (element.type < 0) {
                auto &code = dynamic_cast<QRCodeElementController &>(view->controller());
                if (!element.content.isEmpty()) {
                    controller.qrcodeElementUpdateDataSourceContent(code, element.content, 0);
                }
                if (element.matrix != QRCodeType::QrCode) {
                    editor::EditorQrcodeElementWidget *panel = nullptr;
                    QTRY_VERIFY((panel = page->propertyColumn()->findChild<editor::EditorQrcodeElementWidget *>()) != nullptr);
                    const auto &rows = ResourceData::qrcodeTypeList();
                    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const QrcodeTypeComboBoxModel &r) {
                        return r.qrCodeType == element.matrix;
                    });
                    QVERIFY(row != rows.cend());
                    panel->chooseType(int(row - rows.cbegin()));
                    QCOMPARE(code.config()->qrCodeType, element.matrix);
                }
            } else {
                auto &code = dynamic_cast<BarCodeConfigController &>(view->controller());
                if (!element.content.isEmpty()) {
                    controller.barcodeElementUpdateDataSourceContent(code, element.content, 0);
                }
                editor::EditorBarcodeElementWidget *panel = nullptr;
                QTRY_VERIFY((panel = page->propertyColumn()->findChild<editor::EditorBarcodeElementWidget *>()) != nullptr);
                const auto &rows = ResourceData::barCodeTypeList();
                const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const BarCodeTypeComboBoxModel &r) {
                    return r.barCodeType == barCodeTypeFromCode(element.type);
                });
                QVERIFY(row != rows.cend());
                panel->chooseType(int(row - rows.cbegin()));
                QCOMPARE(toCode(code.config()->barCodeType), element.type);
                if (element.widthMm > 0) {
                    code.updateWidth(element.widthMm * ratio);
                }
                // The panel's hint says so only of the one too long for the box.
                QTRY_COMPARE(panel->scanHint()->isVisibleTo(panel), QByteArray(element.name) == "narrow");
            }
            const ElementConfigPtr model = view->controller().value();
            if (!element.content.isEmpty()) {
                QCOMPARE(TextContentUtils::getElementContent(*model), element.content);
            }
            // On the label, as the editor's new boxes are.
            QVERIFY(model->x >= 0 && model->x + model->width <= controller.value()->width * ratio + 1e-9);
            NewElementLabel label;
            label.boxMm = QRectF(model->x / ratio, model->y / ratio, model->width / ratio, model->height / ratio);
            label.canvasMm = canvasWidthMm(*page->canvas(), controller, element.type);
            QVERIFY2(label.canvasMm > 5, qPrintable(QString::number(label.canvasMm)));
            // The file the editor writes for its print preview.
            const QString written = bloc.state().getTemplateFile();
            label.path = m_dir.filePath(QString::fromLatin1(element.name).replace(u' ', u'_') + QStringLiteral(".tkvqs"));
            QVERIFY(QFile::copy(written, label.path));
            m_labels.insert(QString::fromLatin1(element.name), label);
            controller.selectAllElement();
            controller.removeSelected();
            QTRY_VERIFY(controller.getElementList().isEmpty());
        }
    }

    bool load(const QString &path)
    {
        m_preview->add(preview::InitEditorConfigControllerEvent{templateAt(path), 0, &m_dialog});
        return QTest::qWaitFor([this] { return !m_preview->state().currentImage.isNull(); }, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        makeLabelsInEditor();
        QCOMPARE(m_labels.size(), newElements().size());
    }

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
        QTest::addColumn<QString>("made");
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
                    << s.type << s.content << int(s.format) << s.read << path << QString::fromLatin1(s.name);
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
        QFETCH(QString, made);
        if (path == PrintPath::Cups && !test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QVERIFY(m_labels.contains(made));
        const NewElementLabel label = m_labels.value(made);
        const QRectF box = label.boxMm;
        const double canvasMm = label.canvasMm;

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
            pxPerMm = PrintPreviewBloc::systemPrintPxPerMm;
            pxPerDot = PrintPreviewBloc::systemPrintPxPerMm / 8.0; // 8 dots a millimetre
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
            QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(PrintPreviewBloc::systemPrintRaster(std::nullopt).dpi),
                                                         QStringLiteral("-png"), pdf, pages.filePath(QStringLiteral("page"))}));
            QFile::remove(pdf);
            const QImage embedded = onWhite(firstPng(pages.path()));
            QVERIFY(!embedded.isNull());
            pxPerMm = PrintPreviewBloc::systemPrintPxPerMm;
            pxPerDot = PrintPreviewBloc::systemPrintPxPerMm / 8.0; // 8 dots a millimetre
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

    // Every symbol of a new label as the editor makes it, printed through the private CUPS
    // queue, read from the queue's PDF as a thermal printer prints it: its driver rasterises the
    // page at its own resolution (203 or 300 dpi) and prints one bit a dot, here pdftoppm's render
    // cut at mid grey; the scanner is aimed at the symbol (ZXing looks for a Data Matrix code
    // around the middle of what it is given), so each reads the symbol's box with a margin.
    // zbar has no Data Matrix reader: that code is read by ZXing only.
    void defaultSymbolsReadFromQueue_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("zbar");
        QTest::addColumn<QString>("knownFault");
        struct Symbol
        {
            const char *made;
            ZXing::BarcodeFormat format;
            QString read;
            bool linear;
        };
        const Symbol symbols[] = {
            {"new CODE 128", ZXing::BarcodeFormat::Code128, QStringLiteral("1234567890"), true},
            {"new CODE 39 widened", ZXing::BarcodeFormat::Code39, QStringLiteral("1234567890"), true},
            {"EAN-13", ZXing::BarcodeFormat::EAN13, QStringLiteral("5901234123457"), true},
            {"new QR", ZXing::BarcodeFormat::QRCode, QStringLiteral("KVQ"), false},
            {"new Data Matrix", ZXing::BarcodeFormat::DataMatrix, QStringLiteral("KVQ"), false},
        };
        // Symbols are laid out in the dots of a 203-dpi head, whatever the queue's resolution: a
        // one-dot module is 1.48 dots of a 300-dpi printer, and its bars print one or two dots
        // wide. Neither reader reads the barcodes of one-dot modules so printed; the square codes'
        // larger modules hold.
        const QString wrongWidths = QStringLiteral("one-dot modules print 1 or 2 dots wide at 300 dpi");
        for (const Symbol &s : symbols) {
            for (const int dpi : {203, 300}) {
                for (const bool zbar : {false, true}) {
                    if (zbar && s.format == ZXing::BarcodeFormat::DataMatrix) {
                        continue;
                    }
                    const bool fault = dpi == 300 && s.linear;
                    QTest::addRow("%s / %d dpi / %s", s.made, dpi, zbar ? "zbarimg" : "ZXing")
                        << QString::fromLatin1(s.made) << int(s.format) << s.read << dpi << zbar
                        << (fault ? wrongWidths : QString());
                }
            }
        }
    }

    void defaultSymbolsReadFromQueue()
    {
        QFETCH(QString, made);
        QFETCH(int, format);
        QFETCH(QString, read);
        QFETCH(int, dpi);
        QFETCH(bool, zbar);
        QFETCH(QString, knownFault);
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QVERIFY(m_labels.contains(made));
        const NewElementLabel label = m_labels.value(made);
        // Each label goes to the queue once; its rows read the same PDF.
        if (!m_queuePdfs.contains(made)) {
            startPreview(true);
            f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
            QTRY_VERIFY(f().state().usbPrinter.has_value());
            test::TitledCupsJobs cups;
            QVERIFY(load(label.path));
            m_preview->add(preview::SubmitPrintEvent{});
            const QString pdf = cups.waitForPdf();
            QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
            const QString kept = m_dir.filePath(QString(made).replace(u' ', u'_') + QStringLiteral(".pdf"));
            QVERIFY(QFile::rename(pdf, kept) || (QFile::copy(pdf, kept) && QFile::remove(pdf)));
            m_queuePdfs.insert(made, kept);
        }
        QTemporaryDir pages;
        QVERIFY(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                                     QStringLiteral("-singlefile"), m_queuePdfs.value(made),
                                                     pages.filePath(QStringLiteral("page"))}));
        const QImage page(pages.filePath(QStringLiteral("page.pgm")));
        QVERIFY(!page.isNull());
        // What the scanner sees: the symbol's box and 3 mm around it, one bit a dot.
        const double pxPerMm = dpi / 25.4;
        const QRect seen = QRectF(label.boxMm.topLeft() * pxPerMm, label.boxMm.size() * pxPerMm)
                               .adjusted(-3 * pxPerMm, -3 * pxPerMm, 3 * pxPerMm, 3 * pxPerMm)
                               .toAlignedRect()
                               .intersected(page.rect());
        QImage dots = page.copy(seen).convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < dots.height(); ++y) {
            uchar *line = dots.scanLine(y);
            for (int x = 0; x < dots.width(); ++x) {
                line[x] = line[x] < 128 ? 0 : 255;
            }
        }
        const QString decoded = zbar ? zbarRead(dots)
                                     : zuno::editor::testsupport::decodeSymbol(dots, ZXing::BarcodeFormat(format)).text;
        if (!knownFault.isEmpty()) {
            QEXPECT_FAIL("", qPrintable(knownFault), Abort);
        }
        QCOMPARE(decoded, read);
    }

    // A CODE 39 of seven characters has 116 modules: the box the editor gives a new barcode has
    // room for the 90 of its CODE 128 and their quiet zones, 110 dots of a 203-dpi head. It still
    // prints (squeezed, unreadable), and the preview names it; widened to 14.6 mm, it scans.
    void tooNarrowBarcodeIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("hint");
        QTest::newRow("default box, English") << QStringLiteral("en") << QStringLiteral("narrow")
                                              << QStringLiteral("Barcode \"ABC-123\" is too narrow to scan; widen it to 14.6 mm");
        QTest::newRow("default box, Chinese") << QStringLiteral("zh_Hans") << QStringLiteral("narrow")
                                              << QStringLiteral("条码“ABC-123”太窄，扫描枪读不出来；请加宽到 14.6 mm");
        QTest::newRow("one dot per module") << QStringLiteral("en") << QStringLiteral("narrow widened") << QString();
    }

    void tooNarrowBarcodeIsNamed()
    {
        QFETCH(QString, language);
        QFETCH(QString, made);
        QFETCH(QString, hint);
        S::load(intl::Locale(language));
        QVERIFY(m_labels.contains(made));
        const NewElementLabel label = m_labels.value(made);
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
