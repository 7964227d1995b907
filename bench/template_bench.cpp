// Template file benchmarks: reading and rendering a reference label, and writing and reading a
// large template. Labels per second on one core are reported as items per second.
#include "qt_benchmark_main.h"

#include <zuno_editor/element/base/base_element_config.h>
#include <zuno_editor/element/base/element_document.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace zuno::editor;

namespace {

// A document whose element list is only what the benchmark stores in `list`. The read options are
// made with its address, and each benchmark fills `list` with the elements read through those
// options.
class ListDocument final : public ElementDocument
{
public:
    QList<ElementConfigPtr> list;
    // Returns `list` as the benchmark last set it, which is empty until the read elements are
    // stored in it.
    QList<ElementConfigPtr> documentElementList() const override { return list; }
};

// Builds one table cell as a Text element. The ID is the row and column run together (row 1,
// column 2 gives "12"), and the start and end locations both name that same cell.
QByteArray cell(int row, int column, double x, double y, const char *text)
{
    return QStringLiteral("<DrawObject><Type>Text</Type><ID>%1%2</ID><StartX>%3</StartX><StartY>%4</StartY>"
                          "<Width>9</Width><Height>4</Height><Data>%5</Data><TextAutoLine>yes</TextAutoLine>"
                          "<TextAlign>0</TextAlign><LocaltionStart>%1,%2</LocaltionStart><LocaltionEnd>%1,%2</LocaltionEnd>"
                          "<Font FontSize=\"2.5\" FontFamily=\"WenQuanYi Micro Hei\"/></DrawObject>")
        .arg(row)
        .arg(column)
        .arg(x)
        .arg(y)
        .arg(QString::fromUtf8(text))
        .toUtf8();
}

// 50 x 30 mm: CJK text, CODE 128, QR code, a 2 x 3 table and a date.
QByteArray referenceLabel()
{
    QByteArray table = "<DrawObject><Type>Table</Type><ID>5</ID><StartX>20</StartX><StartY>18</StartY>"
                       "<Width>29</Width><Height>9</Height><PenWidth>0.2</PenWidth><TextList>";
    // The texts are taken row by row as texts[r * 3 + c], so row 0 gets the headings and row 1 the
    // values. For example, cell (1, 2) gets "3.50" at x 19.2 and y 4.6 inside the table.
    const char *texts[] = {"品名", "数量", "价格", "苹果", "12", "3.50"};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            table += cell(r, c, c * 9.6, r * 4.6, texts[r * 3 + c]);
        }
    }
    table += "</TextList></DrawObject>";
    // Four top-level elements plus the table make the five that BM_WriteAndRead200Elements cuts
    // out and repeats.
    return "<KvqLable><FileInfo><Height>30.0</Height><Width>50.0</Width></FileInfo><ObjectList>"
           "<DrawObject><Type>Text</Type><ID>1</ID><StartX>2</StartX><StartY>1</StartY><Width>30</Width>"
           "<Height>5</Height><TimeText>no</TimeText><Data>标签打印测试 Label</Data><TextAlign>1</TextAlign>"
           "<Font FontSize=\"3.5\" FontFamily=\"WenQuanYi Micro Hei\"/></DrawObject>"
           "<DrawObject><Type>Barcode</Type><ID>2</ID><StartX>2</StartX><StartY>7</StartY><Width>30</Width>"
           "<Height>9</Height><BarCodeType>1</BarCodeType><Data>TESSI-0001</Data><BarcodeNumPosition>1</BarcodeNumPosition>"
           "<Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
           "<DrawObject><Type>QRcode</Type><ID>3</ID><StartX>36</StartX><StartY>2</StartY><Width>12</Width>"
           "<Height>12</Height><QrCodeType>1</QrCodeType><Data>https://tessivane.example/p/0001</Data></DrawObject>"
           "<DrawObject><Type>Text</Type><ID>4</ID><StartX>2</StartX><StartY>20</StartY><Width>16</Width>"
           "<Height>4</Height><TimeText>yes</TimeText><Data>2026-12-14</Data><TimeType>1</TimeType>"
           "<TimeStamp>1797206400000</TimeStamp><TimeFormatString>yyyy-MM-dd</TimeFormatString>"
           "<Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
           + table + "</ObjectList></KvqLable>";
}

void BM_ReadAndRenderReferenceLabel(benchmark::State &state)
{
    // The bytes are built once, outside the timed loop, so only parsing, element creation and
    // painting are measured.
    const QByteArray bytes = referenceLabel();
    // The same value serves as the read ratio and as the image scale, so the elements and the
    // canvas share one pixels-per-millimetre figure.
    constexpr double pxPerMm = 8;
    for (auto _ : state) {
        // A new document in each pass keeps the iterations independent and puts its setup inside
        // the timing.
        ListDocument document;
        const auto parsed = DataModelAppUtils::parseTemplate(bytes);
        auto options = DataModelAppUtils::defaultReadOptions(&document);
        options.ratio = pxPerMm;
        // Copies the parsed label, then replaces its element list with the elements created at the
        // chosen ratio.
        LoadedTemplate label = parsed.label;
        label.elementConfigList = DataModelAppUtils::getElementList(parsed, options);
        // `list` is set only after reading, so that documentElementList returns the same elements
        // the render draws.
        document.list = label.elementConfigList;
        const QImage image = FileReadWriteUtils::renderCanvasImage(
            label, FileReadWriteUtils::offscreenImageSize(label, pxPerMm));
        // Passing the pixels to DoNotOptimize keeps the compiler from dropping the render as
        // unused.
        benchmark::DoNotOptimize(image.constBits());
    }
    // There is one label per iteration, so items per second equal labels per second. The kIsRate
    // counter divides the iteration count by the elapsed time.
    state.SetItemsProcessed(state.iterations());
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndRenderReferenceLabel)->Unit(benchmark::kMicrosecond);

// The same with the PNG encoding that the print preview gets.
void BM_ReadRenderEncodeReferenceLabel(benchmark::State &state)
{
    const QByteArray bytes = referenceLabel();
    for (auto _ : state) {
        ListDocument document;
        const auto parsed = DataModelAppUtils::parseTemplate(bytes);
        auto options = DataModelAppUtils::defaultReadOptions(&document);
        options.ratio = 8;
        LoadedTemplate label = parsed.label;
        label.elementConfigList = DataModelAppUtils::getElementList(parsed, options);
        document.list = label.elementConfigList;
        // The image size here is fixed at 400 x 240 instead of being worked out from the label and
        // the ratio.
        benchmark::DoNotOptimize(FileReadWriteUtils::generateCanvasImage(label, QSizeF(400, 240)));
    }
    // This benchmark sets no items processed, so its rate appears only in the labels/s counter.
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadRenderEncodeReferenceLabel)->Unit(benchmark::kMicrosecond);

void BM_WriteAndRead200Elements(benchmark::State &state)
{
    // 200 elements of the reference label's kinds, read once to get models.
    QByteArray objects;
    const QByteArray reference = referenceLabel();
    // 12 is the length of "<ObjectList>", so `from` points just past that tag. `five` runs from
    // there up to "</ObjectList>" and holds the five reference elements.
    const qsizetype from = reference.indexOf("<ObjectList>") + 12;
    const QByteArray five = reference.mid(from, reference.indexOf("</ObjectList>") - from);
    // 40 copies of the five elements give 200, and each copy repeats the same IDs.
    for (int i = 0; i < 40; ++i) {
        objects += five;
    }
    ListDocument document;
    // Parsing and reading happen once, before the loop, so only the write and the read that
    // follows are timed.
    const auto parsed = DataModelAppUtils::parseTemplate(
        "<KvqLable><FileInfo><Height>30.0</Height><Width>50.0</Width></FileInfo><ObjectList>" + objects
        + "</ObjectList></KvqLable>");
    LoadedTemplate label = parsed.label;
    auto options = DataModelAppUtils::defaultReadOptions(&document);
    options.ratio = 8;
    label.elementConfigList = DataModelAppUtils::getElementList(parsed, options);
    document.list = label.elementConfigList;
    for (auto _ : state) {
        // Each pass writes the label at ratio 8 and reads the result back into a new document at
        // the same ratio, so the write and the read use one scale.
        const QByteArray xml = DataModelAppUtils::builderXml(label, 8).toUtf8();
        ListDocument readDocument;
        auto readOptions = DataModelAppUtils::defaultReadOptions(&readDocument);
        readOptions.ratio = 8;
        const auto again = DataModelAppUtils::parseTemplate(xml);
        benchmark::DoNotOptimize(DataModelAppUtils::getElementList(again, readOptions));
    }
    // Reports how many elements the first read produced, which shows whether all 200 came through.
    state.counters["elements"] = double(label.elementConfigList.size());
    state.counters["templates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The unit is milliseconds because each pass handles 200 elements rather than one label.
BENCHMARK(BM_WriteAndRead200Elements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication is enough for painting images and text; no widgets are created.
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
