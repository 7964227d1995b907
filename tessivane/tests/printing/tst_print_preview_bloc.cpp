#include "await_task.h"
#include "barcode_decode.h"

#include <common/bloc.h>
#include <feature/print/print/preview_job.h>
#include <feature/print/print/print_preview_bloc.h>

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::print;
using tessivane::test::await;
using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;

namespace {

// Canvas pixels per millimetre in the template files written here.
constexpr double fileRatio = 8;
// Where the text sits on the labels below, at 15 px/mm.
const QRect textArea(2 * 15, 17 * 15, 36 * 15, 8 * 15);

DataSource serialSource(const QString &start, const QString &quantity)
{
    DataSource s;
    s.type = TextDataSourceType::SerialNumber;
    s.startValue = s.serializeValue = start;
    s.addedValue = QStringLiteral("1");
    s.quantity = quantity;
    return s;
}

// A 40 × 30 mm label: a CODE 128 barcode counting from 0001, and under it a text that shows the
// barcode's value (`linked`) or counts on its own the same way.
QString writeLabel(const QTemporaryDir &dir, const QString &name, bool linked, int count)
{
    using namespace zuno::editor;
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("2001");
    barcode->x = 2 * fileRatio;
    barcode->y = 2 * fileRatio;
    barcode->width = 36 * fileRatio;
    barcode->height = 13 * fileRatio;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->textPositionType = BarcodeTextPositionType::Disappear;
    barcode->dataSourceList = {serialSource(QStringLiteral("0001"), QString::number(count))};
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("2002");
    text->x = textArea.x() / 15.0 * fileRatio;
    text->y = textArea.y() / 15.0 * fileRatio;
    text->width = textArea.width() / 15.0 * fileRatio;
    text->height = textArea.height() / 15.0 * fileRatio;
    text->fontSize = 5 * fileRatio;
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
    const QString path = dir.filePath(name);
    if (FileReadWriteUtils::saveTemplateFile(label, fileRatio, path) != path) {
        qFatal("cannot write the template");
    }
    return path;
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

// A preview of the template at `path`, loaded up to its first page.
std::shared_ptr<PrintPreviewBloc> openPreview(const QString &path, Notices &notices)
{
    auto bloc = makeBloc<PrintPreviewBloc>(nullptr, notices.notices(), SystemPrinting{});
    TemplateData data;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    bloc->add(preview::InitEditorConfigControllerEvent{data, 0, nullptr});
    if (!QTest::qWaitFor([&] { return !bloc->state().currentImage.isNull() || bloc->state().errorMsg; },
                         60000)) {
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
    void linkedTextPrintsTheValueOfItsOwnRecord();
    void serialQuantityCounts_data();
    void serialQuantityCounts();
    void pageGridOfLabels();
    void pageRangeChoosesPages();
};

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
    const QString path = dir.filePath(QStringLiteral("q.tkvqs"));
    {
        using namespace zuno::editor;
        LoadedTemplate label;
        label.width = 40;
        label.height = 30;
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->elementId = QStringLiteral("2001");
        barcode->width = 36 * fileRatio;
        barcode->height = 13 * fileRatio;
        barcode->dataSourceList = {serialSource(QStringLiteral("0001"), quantity)};
        label.elementConfigList = {barcode};
        QCOMPARE(FileReadWriteUtils::saveTemplateFile(label, fileRatio, path), path);
    }
    auto bloc = openPreview(path, notices);
    QVERIFY(!bloc->state().loadMsg);
    QCOMPARE(bloc->state().dataList.size(), records);
    QCOMPARE(!notices.warnings.isEmpty(), warned);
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

// The page-range input of a preview of 3 pages: numbers from 1 parted by either comma, in the
// order typed; anything else shows the error and prints nothing, nothing typed shows the hint.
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

QTEST_MAIN(TestPrintPreviewBloc)
#include "tst_print_preview_bloc.moc"
