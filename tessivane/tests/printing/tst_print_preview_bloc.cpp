#include "await_task.h"
#include "barcode_decode.h"
#include "fake_backend.h"
#include "print_test_labels.h"

#include <fake_service/fake_reply.h>

#include <common/bloc.h>
#include <feature/print/print/preview_job.h>
#include <feature/print/print/print_preview_bloc.h>
#include <generated/l10n.h>

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::print;
using tessivane::test::await;
using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;

using print_test::countingBarcode;
using print_test::kFileRatio;
using print_test::saveLabel;
using print_test::serialSource;

namespace {

// Where the text sits on the labels below, at 15 px/mm.
const QRect textArea(2 * 15, 17 * 15, 36 * 15, 8 * 15);

// A 40 × 30 mm label: a CODE 128 barcode counting from 0001, and under it a text that shows the
// barcode's value (`linked`) or counts on its own the same way.
QString writeLabel(const QTemporaryDir &dir, const QString &name, bool linked, int count)
{
    using namespace zuno::editor;
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    auto barcode = countingBarcode(13, count);
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("2002");
    text->x = textArea.x() / 15.0 * kFileRatio;
    text->y = textArea.y() / 15.0 * kFileRatio;
    text->width = textArea.width() / 15.0 * kFileRatio;
    text->height = textArea.height() / 15.0 * kFileRatio;
    text->fontSize = 5 * kFileRatio;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    if (linked) {
        DataSource link;
        link.type = TextDataSourceType::ElementValue;
        link.elementId = barcode->elementId;
        text->dataSourceList = {link};
    } else {
        text->dataSourceList = {serialSource(QStringLiteral("0001"), QString::number(count))};
    }
    label.elementConfigList = {barcode, text};
    return saveLabel(label, dir.filePath(name));
}

// A 40 × 30 mm label of one CODE 128 barcode on `source`, `rows` × `columns` of them per page,
// drawn over the canvas picture at `canvasPicture` when one is given.
QString writeBarcodeLabel(const QTemporaryDir &dir, const DataSource &source, int rows = 1,
                          int columns = 1, const QString &canvasPicture = QString())
{
    using namespace zuno::editor;
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    label.row = rows;
    label.column = columns;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("2001");
    barcode->width = 36 * kFileRatio;
    barcode->height = 13 * kFileRatio;
    barcode->dataSourceList = {source};
    label.elementConfigList = {barcode};
    if (!canvasPicture.isEmpty()) {
        label.canvasImageUrlList = {canvasPicture};
        label.canvasImageIndex = 0;
    }
    return saveLabel(label, dir.filePath(QStringLiteral("one.tkvq")));
}

// A 40 × 30 mm label of one fixed text, 2 × 2 of them per page with 2 mm between them.
QString writeFixedTextSheet(const QTemporaryDir &dir)
{
    using namespace zuno::editor;
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    label.row = 2;
    label.column = 2;
    label.rowSpace = 2;
    label.columnSpace = 2;
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("2003");
    text->x = 2 * kFileRatio;
    text->y = 8 * kFileRatio;
    text->width = 36 * kFileRatio;
    text->height = 12 * kFileRatio;
    text->fontSize = 6 * kFileRatio;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->content = QStringLiteral("SKU 42");
    DataSource fixed;
    fixed.type = TextDataSourceType::Normal;
    fixed.textValue = text->content;
    text->dataSourceList = {fixed};
    label.elementConfigList = {text};
    return saveLabel(label, dir.filePath(QStringLiteral("sheet.tkvq")));
}

struct Notices
{
    QStringList warnings;
    QStringList errors;
    PrintPreviewNotices notices()
    {
        return {.warn = [this](const QString &t) { warnings.append(t); },
                .error = [this](const QString &t) { errors.append(t); },
                .confirm = [](QString) -> QCoro::Task<bool> { co_return false; }};
    }
};

// A preview of the template at `path` (a local file, or an address to download), loaded up to
// its first page.
std::shared_ptr<PrintPreviewBloc> openPreview(const QString &path, Notices &notices)
{
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, notices.notices(), SystemPrinting{});
    TemplateData data;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    if (path.startsWith(u"http")) {
        data.fileWeb = path;
    } else {
        data.localTemplatePath = path;
    }
    QSignalSpy ready(bloc.get(), &PrintPreviewBloc::pagesReady);
    QSignalSpy failed(bloc.get(), &PrintPreviewBloc::loadFailed);
    bloc->add(preview::InitEditorConfigControllerEvent{data, 0, nullptr});
    if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 60000)) {
        qWarning("the preview did not load");
    }
    return bloc;
}

QImage labelOf(PrintPreviewBloc &bloc, int page)
{
    const std::optional<QImage> image = await(bloc.getCurrentImage(page, PrintDirectionType::Rotate0));
    return image.value_or(QImage()).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestPrintPreviewBloc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cloudTemplateOpens_data();
    void cloudTemplateOpens();
    void linkedTextPrintsTheValueOfItsOwnRecord();
    void serialQuantityCounts_data();
    void serialQuantityCounts();
    void serialOutsideItsBaseShowsTheError_data();
    void serialOutsideItsBaseShowsTheError();
    void pageGridOfLabels();
    void pagesEqualThoseOfPngLabels();
    void chosenRecordsMakeTheirPages_data();
    void chosenRecordsMakeTheirPages();
    void pageRangeChoosesPages();
    void fixedTextsFillTheSheet();
    void printPagesReuseFreeMemory_data();
    void printPagesReuseFreeMemory();
    void directionChangeRendersNoRecord();
    void concurrentRequestsDuringASlowPictureKeepTheirRecords();
};

void TestPrintPreviewBloc::cloudTemplateOpens_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "serial_label.tkvq";
    QTest::newRow("enciphered") << "serial_label.tkvqs";
}

// The service's 40 × 30 mm label, plain or enciphered, is downloaded and opened: three labels
// whose CODE 128 counts from 0001.
void TestPrintPreviewBloc::cloudTemplateOpens()
{
    QFETCH(QString, file);
    test::FakeBackend backend;
    backend.service().addSampleRoutes();
    Notices notices;
    auto bloc = openPreview(backend.service().url(QStringLiteral("files/printing/") + file).toString(),
                            notices);
    QVERIFY2(!bloc->state().errorMsg, qPrintable(bloc->state().errorMsg.value_or(QString())));
    QCOMPARE(bloc->state().totalPage, 3);
    for (int p = 0; p < 3; ++p) {
        const auto symbol = zuno::editor::testsupport::decodeSymbol(labelOf(*bloc, p),
                                                                    ZXing::BarcodeFormat::Code128);
        QVERIFY(symbol.found);
        QCOMPARE(symbol.text, QStringLiteral("000%1").arg(p + 1));
    }
    QVERIFY(notices.errors.isEmpty());
}

// Five labels of a counting barcode: each barcode reads its own number, and the text showing the
// barcode's value shows that same number (drawn exactly as a text counting on its own would).
void TestPrintPreviewBloc::linkedTextPrintsTheValueOfItsOwnRecord()
{
    QTemporaryDir dir;
    Notices notices;
    auto linked = openPreview(writeLabel(dir, QStringLiteral("linked.tkvqs"), true, 5), notices);
    auto counting = openPreview(writeLabel(dir, QStringLiteral("own.tkvqs"), false, 5), notices);
    QVERIFY2(!linked->state().errorMsg, qPrintable(linked->state().errorMsg.value_or(QString())));
    QCOMPARE(linked->state().dataList.size(), 5);
    QCOMPARE(linked->state().totalPage, 5);
    QCOMPARE(counting->state().totalPage, 5);
    for (int p = 0; p < 5; ++p) {
        const QImage label = labelOf(*linked, p);
        QCOMPARE(label.size(), QSize(600, 450)); // 15 px/mm
        const auto symbol = zuno::editor::testsupport::decodeSymbol(label, ZXing::BarcodeFormat::Code128);
        QVERIFY(symbol.found);
        QCOMPARE(symbol.text, QStringLiteral("%1").arg(p + 1, 4, 10, QChar(u'0')));
        const QImage own = labelOf(*counting, p);
        QVERIFY2(label.copy(textArea) == own.copy(textArea), qPrintable(QString::number(p)));
        if (p > 0) {
            QVERIFY(label.copy(textArea) != labelOf(*linked, p - 1).copy(textArea));
        }
    }
    QVERIFY(notices.errors.isEmpty());
}

void TestPrintPreviewBloc::serialQuantityCounts_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("warned");
    QTest::newRow("5") << "5" << 5 << false;
    QTest::newRow("0 gives one label") << "0" << 1 << false;
    QTest::newRow("not a whole number") << "2.5" << 1 << false;
    QTest::newRow("above the limit") << "1500" << 1000 << true;
}

void TestPrintPreviewBloc::serialQuantityCounts()
{
    QFETCH(QString, quantity);
    QFETCH(int, records);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), quantity)),
                            notices);
    QVERIFY(!bloc->state().loadMsg);
    QCOMPARE(bloc->state().dataList.size(), records);
    QCOMPARE(!notices.warnings.isEmpty(), warned);
}

void TestPrintPreviewBloc::serialOutsideItsBaseShowsTheError_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("step");
    QTest::newRow("start with a letter in base 10") << "12G" << "1";
    QTest::newRow("step that is no number") << "0001" << "x";
}

// A serial start or step that is not a number of its base shows the error with its cause and
// builds no labels; the loading overlay is down.
void TestPrintPreviewBloc::serialOutsideItsBaseShowsTheError()
{
    QFETCH(QString, start);
    QFETCH(QString, step);
    QTemporaryDir dir;
    DataSource source = serialSource(start, QStringLiteral("3"));
    source.addedValue = step;
    Notices notices;
    auto bloc = openPreview(writeBarcodeLabel(dir, source), notices);
    QVERIFY(bloc->state().errorMsg);
    const QString prefix = S::current().print_serial_error(QString());
    QVERIFY2(bloc->state().errorMsg->startsWith(prefix) && bloc->state().errorMsg->size() > prefix.size(),
             qPrintable(*bloc->state().errorMsg));
    QVERIFY(!bloc->state().loadMsg);
    QVERIFY(bloc->state().dataList.isEmpty());
}

// Four 40 × 30 mm labels with 2 mm between them, at 10 px/mm: the gaps in the page colour, a cell
// without a record white.
void TestPrintPreviewBloc::pageGridOfLabels()
{
    PreviewJob job;
    job.labelWidth = 40;
    job.labelHeight = 30;
    job.row = 2;
    job.column = 2;
    job.rowSpace = 2;
    job.columnSpace = 2;
    QImage black(600, 450, QImage::Format_ARGB32);
    black.fill(Qt::black);
    for (int i = 1; i <= 3; ++i) {
        PrintDataModel record;
        record.index = i;
        record.imageBytes = black;
        job.dataList.append(record);
    }
    const QImage page = await(job.buildGroupImage(job.dataList));
    QCOMPARE(page.size(), QSize(820, 620));
    QCOMPARE(page.pixel(405, 100), QRgb(0xFFF5F8FC));
    QCOMPARE(page.pixel(100, 305), QRgb(0xFFF5F8FC));
    QCOMPARE(qGray(page.pixel(200, 150)), 0);
    QCOMPARE(qGray(page.pixel(620, 470)), 255);
}

// Labels stay images on the print path: a page made of them equals the page made of their PNG
// copies, dot for dot.
void TestPrintPreviewBloc::pagesEqualThoseOfPngLabels()
{
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), QStringLiteral("6")), 2, 3),
                            notices);
    const QImage page = labelOf(*bloc, 0);
    QTRY_VERIFY(std::all_of(bloc->state().dataList.cbegin(), bloc->state().dataList.cend(),
                            [](const PrintDataModel &r) { return !r.imageBytes.isNull(); }));
    const std::shared_ptr<PreviewJob> job = PreviewJob::of(bloc->state(), nullptr);
    QList<PrintDataModel> viaPng = bloc->state().dataList;
    for (PrintDataModel &record : viaPng) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(record.imageBytes.save(&buffer, "PNG"));
        record.imageBytes = QImage::fromData(png, "PNG");
    }
    const QImage fromPng = await(job->buildGroupImage(viaPng)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(fromPng.size(), page.size());
    QVERIFY(fromPng == page);
}

void TestPrintPreviewBloc::chosenRecordsMakeTheirPages_data()
{
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("pages");
    QTest::newRow("all 8") << QList<int>{} << "1-8" << 2;
    QTest::newRow("7 of them") << QList<int>{4} << "1-3,5-8" << 2;
    QTest::newRow("6 of them") << QList<int>{4, 6} << "1-3,5,7-8" << 1;
    QTest::newRow("none") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << "" << 0;
}

// Eight records on pages of 2 × 3 labels: the records left out of the print are gone from the
// range text and the page count.
void TestPrintPreviewBloc::chosenRecordsMakeTheirPages()
{
    QFETCH(QList<int>, left);
    QFETCH(QString, range);
    QFETCH(int, pages);
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), QStringLiteral("8")), 2, 3),
                            notices);
    QCOMPARE(bloc->state().dataList.size(), 8);
    QList<PrintDataModel> records = bloc->state().dataList;
    for (PrintDataModel &record : records) {
        record.isSelect = !left.contains(record.index);
    }
    bloc->add(preview::PrintDataListChangeEvent{records});
    QTRY_COMPARE(bloc->state().selectDataList.size(), 8 - left.size());
    QCOMPARE(bloc->state().printDataRange, range);
    QCOMPARE(bloc->state().totalPage, pages);
}

// The page-range input of a preview of 3 pages: numbers from 1 and ranges "a-b" parted by either
// comma, in the order typed; anything else shows the error and prints nothing, nothing typed
// shows the hint.
void TestPrintPreviewBloc::pageRangeChoosesPages()
{
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeLabel(dir, QStringLiteral("r.tkvqs"), false, 3), notices);
    QCOMPARE(bloc->state().totalPage, 3);
    bloc->add(preview::PrintPageTypeEvent{PageType::PageRange});
    struct Case
    {
        QString text;
        std::optional<QList<int>> pages;
    };
    const Case cases[] = {
        {QStringLiteral("1\uFF0C3,3"), QList<int>{0, 2, 2}},
        {QStringLiteral("2-3"), QList<int>{1, 2}},
        {QStringLiteral("3-1,2"), QList<int>{2, 1, 0, 1}},
        {QStringLiteral("2-4"), std::nullopt},
        {QStringLiteral("1-"), std::nullopt},
        {QStringLiteral("1,,2"), std::nullopt},
        {QStringLiteral("2,"), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("4"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        notices.errors.clear();
        bloc->add(preview::PrintPageRangeChangeEvent{c.text});
        QTRY_COMPARE(bloc->state().pageRange, c.text);
        QCOMPARE(bloc->choosePages(), c.pages);
        QCOMPARE(notices.errors.size(), c.pages ? 0 : 1);
    }
    bloc->add(preview::PrintPageTypeEvent{PageType::All});
    QTRY_COMPARE(bloc->choosePages(), (std::optional<QList<int>>{QList<int>{0, 1, 2}}));
}

// A label without changing data is one record, and its page shows it in every cell of the sheet.
void TestPrintPreviewBloc::fixedTextsFillTheSheet()
{
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeFixedTextSheet(dir), notices);
    QVERIFY2(!bloc->state().errorMsg, qPrintable(bloc->state().errorMsg.value_or(QString())));
    QCOMPARE(bloc->state().dataList.size(), 1);
    QCOMPARE(bloc->state().totalPage, 1);
    const QImage page = bloc->state().currentImage.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), QSize(820, 620));
    const QImage first = page.copy(0, 0, 400, 300);
    bool inked = false;
    for (int y = 0; y < first.height() && !inked; ++y) {
        for (int x = 0; x < first.width() && !inked; ++x) {
            inked = qGray(first.pixel(x, y)) < 128;
        }
    }
    QVERIFY(inked);
    for (const QPoint corner : {QPoint(420, 0), QPoint(0, 320), QPoint(420, 320)}) {
        QVERIFY2(page.copy(QRect(corner, first.size())) == first,
                 qPrintable(QStringLiteral("cell at %1,%2").arg(corner.x()).arg(corner.y())));
    }
    QCOMPARE(page.pixel(410, 100), QRgb(0xFFF5F8FC));

    // For a 203-dpi printer the sheet is drawn at its dots, the page box of 82 x 62 mm: each
    // label stands on whole dots (every 335.7 dots across, 255.7 down), copied dot for dot.
    PrintTaskGroup job = bloc->createPrintTaskGroup({0}, PrintDirectionType::Rotate0, 203, PrintSettings{});
    QCOMPARE(job.tasks.size(), 1);
    const QImage dots = await(job.tasks.first().imageSupplier()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(dots.size(), QSize(655, 495));
    const QImage label = dots.copy(0, 0, 319, 239);
    for (const QPoint corner : {QPoint(336, 0), QPoint(0, 256), QPoint(336, 256)}) {
        QVERIFY2(dots.copy(QRect(corner, label.size())) == label,
                 qPrintable(QStringLiteral("printed cell at %1,%2").arg(corner.x()).arg(corner.y())));
    }
    QCOMPARE(dots.pixel(327, 100), QRgb(0xFFF5F8FC));
}

void TestPrintPreviewBloc::printPagesReuseFreeMemory_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("one label a page") << 1 << 1;
    QTest::newRow("sheets of 2 x 2") << 2 << 2;
}

// The pages of a print job are drawn into the memory of the page made before once nothing holds
// it any more; a page still held is never drawn over, and every page is the one a job of its own
// makes.
void TestPrintPreviewBloc::printPagesReuseFreeMemory()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QTemporaryDir dir;
    Notices notices;
    const QString records = QString::number(2 * rows * columns);
    auto bloc = openPreview(writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), records), rows,
                                              columns),
                            notices);
    QTRY_COMPARE(bloc->state().totalPage, 2);
    const QList<int> pages = {0, 1, 0};
    QList<QImage> alone;
    for (const int page : pages) {
        PrintTaskGroup own = bloc->createPrintTaskGroup({page}, PrintDirectionType::Rotate0, 203,
                                                        PrintSettings{});
        alone.append(await(own.tasks.first().imageSupplier()));
    }
    QVERIFY(alone[0] != alone[1]);

    PrintTaskGroup job = bloc->createPrintTaskGroup(pages, PrintDirectionType::Rotate0, 203,
                                                    PrintSettings{});
    const QImage first = await(job.tasks[0].imageSupplier());
    const QImage kept = first.copy();
    QImage second = await(job.tasks[1].imageSupplier());
    QVERIFY(first.constBits() != second.constBits());
    QVERIFY(second == alone[1]);
    const uchar *memory = second.constBits();
    second = QImage();
    const QImage third = await(job.tasks[2].imageSupplier());
    QCOMPARE(third.constBits(), memory);
    QVERIFY(third == alone[2]);
    QVERIFY(first == kept);
    QVERIFY(first == alone[0]);
}

// Turning the page on show and turning it back reuses the labels already made: a kept label
// (here replaced by a plain red one) is what the turned pages show, never a label drawn anew.
void TestPrintPreviewBloc::directionChangeRendersNoRecord()
{
    QTemporaryDir dir;
    Notices notices;
    auto bloc = openPreview(writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), QStringLiteral("3"))),
                            notices);
    QTRY_VERIFY(!bloc->state().dataList.value(0).imageBytes.isNull());
    QImage kept(600, 450, QImage::Format_RGB32);
    kept.fill(Qt::red);
    QList<PrintDataModel> records = bloc->state().dataList;
    records[0].imageBytes = kept;
    bloc->add(preview::PrintDataListChangeEvent{records});
    QTRY_VERIFY(bloc->state().currentImage.convertToFormat(QImage::Format_RGB32) == kept);
    const struct
    {
        PrintDirectionType direction;
        QImage shown;
    } turns[] = {
        {PrintDirectionType::Rotate90, turnImage(kept, PrintDirectionType::Rotate90)},
        {PrintDirectionType::Rotate0, kept},
        {PrintDirectionType::Rotate270, turnImage(kept, PrintDirectionType::Rotate270)},
    };
    for (const auto &turn : turns) {
        bloc->add(preview::PrintDirectionTypeChangedEvent{PrintDirectionTypeModel{{}, turn.direction}});
        QTRY_COMPARE(bloc->state().currentImage.size(), turn.shown.size());
        QVERIFY(bloc->state().currentImage.convertToFormat(QImage::Format_RGB32)
                == turn.shown.convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(bloc->state().indexPage, 0);
}

// While the canvas picture is still on its way, the first page and four more are asked for at
// once: every label shows its own record's number.
void TestPrintPreviewBloc::concurrentRequestsDuringASlowPictureKeepTheirRecords()
{
    fake::FakeService web;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QByteArray png = fake::pngBytes(picture);
    web.route(QStringLiteral("files/slow.png"), [png](const fake::RecordedRequest &) {
        fake::FakeReply reply = fake::FakeReply::bytes(png, "image/png");
        reply.delay = std::chrono::milliseconds(1500);
        return reply;
    });
    QVERIFY(web.start() != 0);
    QTemporaryDir dir;
    const QString path = writeBarcodeLabel(dir, serialSource(QStringLiteral("0001"), QStringLiteral("5")), 1, 1,
                                           web.url(QStringLiteral("files/slow.png")).toString());
    Notices notices;
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, notices.notices(), SystemPrinting{});
    TemplateData data;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    bloc->add(preview::InitEditorConfigControllerEvent{data, 0, nullptr});
    QTRY_COMPARE(bloc->state().dataList.size(), 5);
    // The preview's own request for the first page waits for the picture.
    QVERIFY(bloc->state().currentImage.isNull());
    std::vector<QCoro::Task<std::optional<QImage>>> requests;
    for (const int page : {4, 0, 2, 1, 3}) {
        requests.push_back(bloc->getCurrentImage(page, PrintDirectionType::Rotate0));
    }
    QVERIFY(bloc->state().currentImage.isNull());
    QList<QString> read;
    for (auto &request : requests) {
        const std::optional<QImage> label = await(std::move(request));
        QVERIFY(label);
        const auto symbol = zuno::editor::testsupport::decodeSymbol(label->convertToFormat(QImage::Format_RGB32),
                                                                    ZXing::BarcodeFormat::Code128);
        QVERIFY(symbol.found);
        read.append(symbol.text);
    }
    QCOMPARE(read, (QList<QString>{"0005", "0001", "0003", "0002", "0004"}));
    QTRY_VERIFY(!bloc->state().currentImage.isNull());
    const auto shown = zuno::editor::testsupport::decodeSymbol(
        bloc->state().currentImage.convertToFormat(QImage::Format_RGB32), ZXing::BarcodeFormat::Code128);
    QCOMPARE(shown.text, QStringLiteral("0001"));
    QVERIFY(notices.errors.isEmpty());
}

QTEST_MAIN(TestPrintPreviewBloc)
#include "tst_print_preview_bloc.moc"
