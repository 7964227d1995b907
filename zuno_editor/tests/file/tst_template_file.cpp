/*
 * Tests the template reader and writer without a controller. goldenLabel builds in memory one
 * element of each kind, sized in canvas pixels at 8 px per millimetre. builderXml must write that
 * label byte for byte as the golden file, and parseTemplate plus getElementList must read the
 * golden file back into the same label. Reading takes two steps: parseTemplate throws
 * TemplateReadError for anything wrong around FileInfo, and getElementList throws for anything
 * wrong among the objects, returning none. The remaining tests pin the writer's rules for turned
 * boxes, passwords, characters XML cannot carry and the writing time, and the reader's fallbacks,
 * bounds, line and table rebuilding and single-fact getters.
 */
#include <test_files.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/base/element_document.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {

constexpr double ratio = 8; // canvas pixels per millimetre in these tests

// Base64 PNG used as picture data by goldenLabel and by the picture-box error case.
const char *pngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==";

// Smallest ElementDocument: documentElementList returns whatever the test stores in list.
class ListDocument : public ElementDocument
{
public:
    QList<ElementConfigPtr> list;
    QList<ElementConfigPtr> documentElementList() const override { return list; }
};

DataSource source(TextDataSourceType type)
{
    DataSource s;
    s.type = type;
    return s;
}

// One table cell as a text element. Position and size are in canvas pixels, the location is
// "row,column", and font, alignment and wrapping are fixed so all cells match.
std::shared_ptr<TextElementConfig> cell(const QString &id, double x, double y, double w, double h,
                                        const QString &start, const QString &end, bool shown = true)
{
    auto c = std::make_shared<TextElementConfig>();
    c->elementId = id;
    c->x = x;
    c->y = y;
    c->width = w;
    c->height = h;
    c->locationStart = start;
    c->locationEnd = end;
    c->isShow = shown;
    c->fontSize = 20;
    c->fontFamily = QStringLiteral("DejaVu Sans");
    c->alignType = TextAlignType::Left;
    c->isWordWrap = true;
    return c;
}

// One element of each kind, a merged table cell and all four source kinds; the template file
// tests/data/file/golden.tkvq was written by hand from the format for exactly this label.
LoadedTemplate goldenLabel(ListDocument &doc)
{
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    // The ampersand and angle bracket force the writer to escape the label name.
    label.labelName = QStringLiteral("Golden & <label>");
    label.row = 2;
    label.column = 3;
    label.rowSpace = 1.5;
    label.columnSpace = 2;
    label.canvasImageUrlList = {QStringLiteral("https://a/1.png"), QStringLiteral("https://a/2.png")};
    label.recordCanvasImageList = {QStringLiteral("https://ignored")};

    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("1001");
    text->rotate = 90;
    // In millimetres at ratio 8: placed at 1, 2 and sized 10 x 20. The quarter turn makes the file
    // hold 20 x 10.
    text->x = 8;
    text->y = 16;
    text->width = 80;
    text->height = 160;
    text->content = QStringLiteral("raw");
    // XML special characters and a CDATA end sequence check the escaping. readsGoldenBack expects
    // the prefix back unchanged.
    text->prefixContent = QStringLiteral("P<&\"]]>");
    text->suffixContent = QStringLiteral(":S");
    text->fontSize = 24;
    text->fontFamily = QStringLiteral("Noto Sans");
    text->isBold = true;
    text->isWordWrap = false;
    text->wordSpace = 8;
    text->alignType = TextAlignType::Left;
    text->editorConfigController = &doc;
    DataSource normal = source(TextDataSourceType::Normal);
    normal.textValue = QStringLiteral("AB");
    DataSource serial = source(TextDataSourceType::SerialNumber);
    // The start value and the serialized value are both "001".
    serial.startValue = serial.serializeValue = QStringLiteral("001");
    serial.addedValue = QStringLiteral("1");
    serial.quantity = QStringLiteral("10");
    serial.sequenceType = SequenceType::Base16;
    DataSource sql = source(TextDataSourceType::Sql);
    sql.cellValue = QStringLiteral("X");
    sql.tableName = QStringLiteral("t");
    sql.columnName = QStringLiteral("c");
    // Quotes, a tab and a newline in the query must survive the write and read.
    sql.querySql = QStringLiteral("select c from t where n=\"a\"\t\n");
    // Only the PWD piece is dropped on writing; readsGoldenBack expects the rest of the string
    // unchanged.
    sql.connectionStr = QStringLiteral("Server=db;Uid=u;PWD=secret;");
    DataSource linked = source(TextDataSourceType::ElementValue);
    linked.elementId = QStringLiteral("1003");
    // Points at an id no element of the label has. The writer leaves this source out, so four
    // sources read back.
    DataSource gone = source(TextDataSourceType::ElementValue);
    gone.elementId = QStringLiteral("9999");
    text->dataSourceList = {normal, serial, sql, linked, gone};

    auto date = std::make_shared<DateElementConfig>();
    date->elementId = QStringLiteral("1002");
    date->x = 80;
    date->y = 160;
    date->width = 160;
    date->height = 40;
    date->content = QStringLiteral("2023-11-15");
    date->fontSize = 16;
    date->familyName = QStringLiteral("Alibaba");
    date->alignType = TextAlignType::Center;
    date->isWordWrap = true;
    // An appointed moment, 1700000000000 ms since the epoch, which readsGoldenBack checks to the
    // millisecond.
    date->timeType = DateTimeType::appointed(QDateTime::fromMSecsSinceEpoch(1700000000000));
    date->timeFormat = QStringLiteral("yyyy-MM-dd");
    date->dayOffset = 1;
    date->minuteOffset = -30;

    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("1003");
    barcode->rotate = 90;
    barcode->isLock = true;
    barcode->x = 80;
    barcode->y = 8;
    barcode->width = 40;
    // In millimetres, 5 x 20, turned a quarter, and the only locked element.
    barcode->height = 160;
    barcode->barCodeType = BarCodeEnumType::Ean13;
    barcode->content = QStringLiteral("6901234567892");
    barcode->alignType = TextAlignType::Center;
    barcode->textPositionType = BarcodeTextPositionType::Bottom;
    barcode->fontSize = 16;
    barcode->fontFamily = QStringLiteral("DejaVu Sans");

    auto qr = std::make_shared<QRCodeElementConfig>();
    qr->elementId = QStringLiteral("1004");
    qr->rotate = 90;
    qr->x = 176;
    qr->width = 80;
    // The QR element's width and height are not exchanged for its turn, unlike text and barcode.
    qr->height = 96;
    qr->qrCodeType = QRCodeType::DataMatrix;
    qr->content = QStringLiteral("hello");
    DataSource own = source(TextDataSourceType::ElementValue);
    // An element-value source with its own value and no element id.
    own.elementValue = QStringLiteral("own");
    qr->dataSourceList = {own};

    auto image = std::make_shared<ImageElementConfig>();
    image->elementId = QStringLiteral("1005");
    image->width = 16;
    image->height = 8;
    image->imageData = QString::fromLatin1(pngBase64);

    auto shape = std::make_shared<ShapeElementConfig>();
    shape->elementId = QStringLiteral("1006");
    shape->rotate = 90;
    shape->x = 8;
    shape->y = 8;
    shape->width = 80;
    shape->height = 40;
    // Pen width 8 px, 1 mm in the file.
    shape->lineWidth = 8;
    shape->shapeType = ShapeType::FillRect;
    shape->lineType = LineType::dashed();

    auto line = std::make_shared<LineElementConfig>();
    line->elementId = QStringLiteral("1007");
    line->x = 8;
    line->y = 8;
    line->width = 80;
    line->height = 40;
    line->lineWidth = 4;
    line->lineDirection = LineDirection::LeanInLeft;

    auto table = std::make_shared<TableElementConfig>();
    table->elementId = QStringLiteral("1008");
    // In millimetres: at y 15, 32 x 11, with a 1 mm pen.
    table->y = 120;
    table->width = 256;
    table->height = 88;
    table->lineWidth = 8;
    // The merged cell spans columns 0 and 1: 168 px = 80 + 8 (one pen width) + 80.
    auto merged = cell(QStringLiteral("2001"), 0, 0, 168, 40, QStringLiteral("0,0"), QStringLiteral("0,1"));
    merged->content = QStringLiteral("M");
    DataSource cellSql = source(TextDataSourceType::Sql);
    cellSql.cellValue = QStringLiteral("Q");
    merged->dataSourceList = {cellSql};
    auto c02 = cell(QStringLiteral("2003"), 176, 0, 80, 40, QStringLiteral("0,2"), QStringLiteral("0,2"));
    c02->content = QStringLiteral("C");
    // The hidden cell 0,1 is listed second here. The reader puts hidden cells after the shown
    // ones, so the read order differs.
    table->textList = {
        merged,
        cell(QStringLiteral("2002"), 88, 0, 80, 40, QStringLiteral("0,1"), QStringLiteral("0,1"), false),
        c02,
        cell(QStringLiteral("2004"), 0, 48, 80, 40, QStringLiteral("1,0"), QStringLiteral("1,0")),
        cell(QStringLiteral("2005"), 88, 48, 80, 40, QStringLiteral("1,1"), QStringLiteral("1,1")),
        cell(QStringLiteral("2006"), 176, 48, 80, 40, QStringLiteral("1,2"), QStringLiteral("1,2")),
    };

    label.elementConfigList = {text, date, barcode, qr, image, shape, line, table};
    // The document lists the same element objects as the label.
    doc.list = label.elementConfigList;
    return label;
}

// The smallest valid template around some "DrawObject" text, for the reader's error cases.
QByteArray templateWith(const QByteArray &objects, const QByteArray &info = {})
{
    // info is inserted after Width inside FileInfo, which also lets tests add a second tag of a
    // kind.
    return "<KvqLable><FileInfo><Height>30.0</Height><Width>40.0</Width>" + info
           + "</FileInfo><ObjectList>" + objects + "</ObjectList></KvqLable>";
}

// A valid text object: 1, 2 mm, 10.01 x 5 mm, font 2 mm, content "hi".
const QByteArray textObject =
    "<DrawObject><Type>Text</Type><ID>7</ID><StartX>1.00</StartX><StartY>2.00</StartY>"
    "<Width>10.01</Width><Height>5.00</Height><Data>hi</Data>"
    "<Font FontSize=\"2.00\" FontFamily=\"DejaVu Sans\"/></DrawObject>";

template<typename T>
std::shared_ptr<const T> as(const ElementConfigPtr &e)
{
    // Null when the element is of another kind, so tests can check the kind and the fields with
    // one call.
    return std::dynamic_pointer_cast<const T>(e);
}

// Reads with no document, so no element gets a back link.
QList<ElementConfigPtr> readElements(const QByteArray &bytes, double r = ratio)
{
    const DataModelAppUtils::ParsedTemplate parsed = DataModelAppUtils::parseTemplate(bytes);
    return DataModelAppUtils::getElementList(parsed, {.ratio = r});
}

} // namespace

class TemplateFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesGoldenByteForByte()
    {
        ListDocument doc;
        const LoadedTemplate label = goldenLabel(doc);
        const QByteArray golden = readFile(QStringLiteral(TEST_DATA_DIR "/file/golden.tkvq"));
        QVERIFY(!golden.isEmpty());
        const QByteArray written = DataModelAppUtils::builderXml(label, ratio).toUtf8();
        // On mismatch the whole written text goes to the log, so the difference can be read in
        // full.
        if (written != golden) {
            qWarning().noquote() << "written:\n" << written;
        }
        QCOMPARE(written, golden);
    }

    void readsGoldenBack()
    {
        const DataModelAppUtils::ParsedTemplate parsed = DataModelAppUtils::parseTemplate(
            readFile(QStringLiteral(TEST_DATA_DIR "/file/golden.tkvq")));
        const LoadedTemplate &label = parsed.label;
        QCOMPARE(label.width, 40.0);
        QCOMPARE(label.height, 30.0);
        QCOMPARE(label.labelName, QStringLiteral("Golden & <label>"));
        QCOMPARE(label.row, 2);
        QCOMPARE(label.column, 3);
        QCOMPARE(label.rowSpace, 1.5);
        QCOMPARE(label.columnSpace, 2.0);
        QCOMPARE(label.canvasImageUrlList.size(), 2);
        // The golden file has no background worth keeping, so none is read.
        QVERIFY(label.background.isEmpty());

        ListDocument doc;
        // With a document given, text elements link back to it.
        const auto list = DataModelAppUtils::getElementList(parsed,
                                                            {.ratio = ratio, .document = &doc});
        QCOMPARE(list.size(), 8);

        const auto text = as<TextElementConfig>(list[0]);
        QVERIFY(text && !as<DateElementConfig>(list[0]));
        QCOMPARE(text->elementId, QStringLiteral("1001"));
        // Turned a quarter: the file's 20 x 10 mm becomes a box 10 wide, 20 high.
        QCOMPARE(text->width, 10.0 * ratio);
        QCOMPARE(text->height, 20.0 * ratio);
        // Worked: the expected content is the prefix, then the texts of the four kept sources in
        // order (AB, 001, the SQL cell value X, element 1003's barcode number), then the own
        // content "raw", then the suffix.
        QCOMPARE(text->content, QStringLiteral("P<&\"]]>AB001X6901234567892raw:S"));
        QCOMPARE(text->prefixContent, QStringLiteral("P<&\"]]>"));
        // Worked: 3 mm × 8 = 24 px, the font size goldenLabel set.
        QCOMPARE(text->fontSize, 3.0 * ratio);
        // A text element keeps its font in fontFamily; familyName stays unset, unlike the date
        // element.
        QVERIFY(!text->familyName.has_value());
        QVERIFY(text->isBold && !text->isWordWrap);
        QCOMPARE(text->editorConfigController.get(), static_cast<ElementDocument *>(&doc));
        QCOMPARE(text->dataSourceList.size(), 4);
        QCOMPARE(text->dataSourceList[1].type, TextDataSourceType::SerialNumber);
        QCOMPARE(text->dataSourceList[1].serializeValue, QStringLiteral("001"));
        QCOMPARE(text->dataSourceList[1].sequenceType, SequenceType::Base16);
        QCOMPARE(text->dataSourceList[2].querySql, QStringLiteral("select c from t where n=\"a\"\t\n"));
        // The written file has no password piece, so none can come back.
        QCOMPARE(text->dataSourceList[2].connectionStr, QStringLiteral("Server=db;Uid=u;"));
        QCOMPARE(text->dataSourceList[3].elementId, QStringLiteral("1003"));
        // With TextAutoLine off, these handles are hidden; codesFallBack shows them on for wrapped
        // text.
        QVERIFY(!text->showTOpe && !text->showBROpe);

        const auto date = as<DateElementConfig>(list[1]);
        QVERIFY(date);
        QVERIFY(date->timeType.isAppointed());
        QCOMPARE(date->timeType.dateTime.toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(date->familyName, std::optional<QString>(QStringLiteral("Alibaba")));
        QCOMPARE(date->minuteOffset, -30);
        QVERIFY(date->dataSourceList.isEmpty());

        const auto barcode = as<BarCodeElementConfig>(list[2]);
        QVERIFY(barcode && barcode->isLock);
        QCOMPARE(barcode->barCodeType, BarCodeEnumType::Ean13);
        // Back to 40 x 160 px, although the file holds 20 x 5 mm.
        QCOMPARE(barcode->width, 5.0 * ratio);
        QCOMPARE(barcode->height, 20.0 * ratio);

        const auto qr = as<QRCodeElementConfig>(list[3]);
        QVERIFY(qr);
        QCOMPARE(qr->qrCodeType, QRCodeType::DataMatrix);
        QCOMPARE(qr->width, 10.0 * ratio); // never swapped
        QCOMPARE(qr->dataSourceList[0].elementValue, QStringLiteral("own"));
        QVERIFY(qr->showTLOpe && !qr->showTOpe);

        const auto image = as<ImageElementConfig>(list[4]);
        // A picture is read as ratio-scaled and not as an icon.
        QVERIFY(image && image->isRatioScale && !image->isIcon);
        QCOMPARE(image->uiImage.size(), QSize(16, 8));
        QCOMPARE(image->uiImage.image().pixelColor(0, 4), QColor(255, 0, 0));

        const auto shape = as<ShapeElementConfig>(list[5]);
        QVERIFY(shape && shape->isFill && shape->lineType.isDashed());
        QCOMPARE(shape->shapeType, ShapeType::FillRect);
        // A filled rectangle reads back with no corner radius.
        QCOMPARE(shape->radius, 0.0);
        QCOMPARE(shape->width, 10.0 * ratio);

        const auto line = as<LineElementConfig>(list[6]);
        QVERIFY(line);
        QCOMPARE(line->lineDirection, LineDirection::LeanInLeft);
        QCOMPARE(line->x, 1.0 * ratio);
        // Worked: a 10 mm line running from x 1 mm to x 11 mm.
        QCOMPARE(line->width, (11.0 - 1.0) * ratio);
        // Worked: 4 px / 8 = 0.5 mm in the file, 4 px again on reading.
        QCOMPARE(line->lineWidth, 0.5 * ratio);

        const auto table = as<TableElementConfig>(list[7]);
        QVERIFY(table && table->isShowBackground && !table->isMultiple);
        QCOMPARE(table->textList.size(), 6);
        // The one hidden cell comes last.
        const auto hidden = table->textList[5];
        QVERIFY(!hidden->isShow);
        QCOMPARE(hidden->locationStart, std::optional<QString>(QStringLiteral("0,1")));
        QCOMPARE(hidden->x, 11.0 * ratio); // the x of column 1, from cell "1,1"
        // Worked: the merged width 21 mm is 168 px. Less one 8 px pen and halved, that gives 80 px
        // per column.
        QCOMPARE(hidden->width, (21.0 * ratio - 8) / 2);
        QCOMPARE(table->textList[0]->dataSourceList.size(), 1);
        QCOMPARE(table->textList[0]->content, QStringLiteral("M"));
        // Table cells read as wrapped text.
        QVERIFY(table->textList[0]->isWordWrap);
    }

    // Read what was written: the kinds, codes, flags and structure survive; lengths move by the
    // format's 0.005 mm only.
    void roundTripKeepsDocument()
    {
        ListDocument doc;
        const LoadedTemplate label = goldenLabel(doc);
        ListDocument doc2;
        const auto list = DataModelAppUtils::getElementList(
            DataModelAppUtils::parseTemplate(DataModelAppUtils::builderXml(label, ratio).toUtf8()),
            {.ratio = ratio, .document = &doc2});
        QCOMPARE(list.size(), label.elementConfigList.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto &a = *label.elementConfigList[i];
            const auto &b = *list[i];
            QCOMPARE(typeid(b).name(), typeid(a).name());
            QCOMPARE(b.elementId, a.elementId);
            QCOMPARE(b.rotate, a.rotate);
            QCOMPARE(b.isLock, a.isLock);
            // Lengths are written with two decimals, so each may shift by up to 0.005 mm, that is
            // 0.04 px at ratio 8. The check allows double that.
            QVERIFY2(std::abs(b.x - a.x) <= 0.01 * ratio && std::abs(b.y - a.y) <= 0.01 * ratio
                         && std::abs(b.width - a.width) <= 0.01 * ratio
                         && std::abs(b.height - a.height) <= 0.01 * ratio,
                     qPrintable(a.elementId));
        }
        // Written width and height of turned kinds are exchanged back, not twice.
        QVERIFY(list[0]->width < list[0]->height);
        QVERIFY(list[2]->width < list[2]->height);
        const auto table = as<TableElementConfig>(list[7]);
        QStringList locations;
        for (const auto &c : table->textList) {
            locations << *c->locationStart + QLatin1Char('-') + *c->locationEnd
                             + (c->isShow ? QString() : QStringLiteral("h"));
        }
        // Shown cells keep their written order, and the hidden 0,1 cell, marked h, moves to the
        // end.
        QCOMPARE(locations.join(QLatin1Char(' ')), QStringLiteral("0,0-0,1 0,2-0,2 1,0-1,0 1,1-1,1 1,2-1,2 0,1-0,1h"));
        const auto text = as<TextElementConfig>(list[0]);
        QCOMPARE(text->dataSourceList.size(), 4); // the source of a deleted element is gone
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(text->dataSourceList[i].type, as<TextElementConfig>(label.elementConfigList[0])->dataSourceList[i].type);
        }
    }

    void savesAtomicallyAndReportsFailure()
    {
        QTemporaryDir dir;
        ListDocument doc;
        const LoadedTemplate label = goldenLabel(doc);
        const QString path = dir.filePath(QStringLiteral("a.tkvqs"));
        // The overload without a controller takes the label and ratio directly and writes plain
        // XML.
        QCOMPARE(FileReadWriteUtils::saveTemplateFile(label, ratio, path), path);
        QCOMPARE(readFile(path), DataModelAppUtils::builderXml(label, ratio).toUtf8());
        QString error;
        // A missing folder is not created; the save returns an empty string and fills in the error
        // text.
        QCOMPARE(FileReadWriteUtils::saveTemplateFile(label, ratio, dir.filePath(QStringLiteral("no/such/dir/a.tkvq")), &error),
                 QString());
        QVERIFY(!error.isEmpty());
    }

    void emptyDocumentHasSelfClosingObjectList()
    {
        LoadedTemplate label;
        label.width = 40;
        label.height = 30;
        // FileInfo lengths use one decimal ("30.0"), while element lengths use two. Absent values
        // are written as 1 row, 1 column and zero spacing, and an empty element list gives a
        // self-closing ObjectList.
        QCOMPARE(
            DataModelAppUtils::builderXml(label, ratio),
            QStringLiteral(
                "<KvqLable><FileInfo><Creator Platform=\"iOS\" "
                "Version=\"0.0.1\"/><Type>personal</Type>"
                "<Height>30.0</Height><Width>40.0</Width><LabelName></LabelName><Rows>1</Rows>"
                "<Columns>1</Columns><RowSpacing>0.0</RowSpacing><ColumnSpacing>0.0</ColumnSpacing>"
                "<Orientation>1</Orientation><PrintBackground>no</PrintBackground>"
                "<Background></Background><Canvas></Canvas></FileInfo><ObjectList/></KvqLable>"));
    }

    void turnedBoxIsWrittenUnrotated_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // Worked: 80 x 20 px at ratio 8 is 10 x 2.5 mm. The 90, -90, 45 and NaN rows expect the
        // two exchanged; the 180 row expects them as they are.
        QTest::newRow("90") << 90.0 << "2.50" << "10.00";
        QTest::newRow("180") << 180.0 << "10.00" << "2.50";
        QTest::newRow("-90") << -90.0 << "2.50" << "10.00";
        QTest::newRow("45") << 45.0 << "2.50" << "10.00";
        QTest::newRow("not a number") << qQNaN() << "2.50" << "10.00";
    }
    void turnedBoxIsWrittenUnrotated()
    {
        QFETCH(double, rotate);
        QFETCH(QString, width);
        QFETCH(QString, height);
        auto text = std::make_shared<TextElementConfig>();
        text->rotate = rotate;
        text->width = 80;
        text->height = 20;
        LoadedTemplate label;
        label.width = label.height = 40;
        label.elementConfigList = {text};
        const QString xml = DataModelAppUtils::builderXml(label, ratio);
        QVERIFY2(xml.contains(QStringLiteral("<Width>%1</Width><Height>%2</Height>").arg(width, height)),
                 qPrintable(xml));
    }

    void systemDateWritesTheMomentOfWriting()
    {
        auto date = std::make_shared<DateElementConfig>();
        // 8 px at ratio 8 is the 1.00 mm checked below.
        date->wordSpace = 8;
        LoadedTemplate label;
        label.width = label.height = 40;
        label.elementConfigList = {date};
        // The third argument is the writing moment in milliseconds. A date element left at its
        // default time type writes that moment as its TimeStamp.
        const QString a = DataModelAppUtils::builderXml(label, ratio, 1000);
        const QString b = DataModelAppUtils::builderXml(label, ratio, 61000);
        QVERIFY(a.contains(QStringLiteral("<TimeStamp>1000</TimeStamp><TimeFormatString>")));
        QVERIFY(b.contains(QStringLiteral("<TimeStamp>61000</TimeStamp>")));
        QVERIFY(a.contains(QStringLiteral("<WordSpacing>1.00</WordSpacing>")));
        // An empty source list is not written at all.
        QVERIFY(!a.contains(QStringLiteral("DataSourceList")));
    }

    // Passwords stay out of the file whatever the piece's spelling.
    void connectionPasswordIsNeverWritten_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("written");
        QTest::newRow("upper") << "Server=a;PWD=x;Uid=u" << "Server=a;Uid=u";
        // The piece goes whatever its case and spacing, together with its separator.
        QTest::newRow("lower, spaced") << "Server=a; pwd = x;" << "Server=a;";
        QTest::newRow("long form") << "Password=x;Server=a" << "Server=a";
        QTest::newRow("none") << "Server=a;Uid=u;" << "Server=a;Uid=u;";
    }
    void connectionPasswordIsNeverWritten()
    {
        QFETCH(QString, connection);
        QFETCH(QString, written);
        auto qr = std::make_shared<QRCodeElementConfig>();
        DataSource s = source(TextDataSourceType::Sql);
        s.connectionStr = connection;
        qr->dataSourceList = {s};
        LoadedTemplate label;
        label.width = label.height = 40;
        label.elementConfigList = {qr};
        const QString xml = DataModelAppUtils::builderXml(label, ratio);
        // Matches the whole attribute value, so nothing of the password piece may be left.
        QVERIFY2(xml.contains(QStringLiteral("ConnectionStr=\"%1\"").arg(written)), qPrintable(xml));
    }

    void textThatXmlCannotCarryIsDropped()
    {
        auto qr = std::make_shared<QRCodeElementConfig>();
        // A control character and an unpaired surrogate cannot appear in XML, while the carriage
        // return can and must survive the write and read.
        qr->content = QStringLiteral("a\x01" "b\rc") + QChar(0xD800) + QStringLiteral("d");
        LoadedTemplate label;
        label.width = label.height = 40;
        label.elementConfigList = {qr};
        const auto list = readElements(DataModelAppUtils::builderXml(label, ratio).toUtf8());
        QCOMPARE(as<QRCodeElementConfig>(list[0])->content, QStringLiteral("ab\rcd"));
    }

    // Errors before the label is applied: nothing of the file is used.
    void errorsBeforeTheLabel_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not xml") << QByteArray("<KvqLable><FileInfo>");
        QTest::newRow("not utf-8") << QByteArray("<KvqLable><FileInfo><Height>\xff</Height></FileInfo></KvqLable>");
        // Any DOCTYPE is refused, even one declaring a single small entity.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>") + templateWith({});
        // An entity reference that nothing declares.
        QTest::newRow("undeclared entity") << templateWith({}, "<LabelName>&a;</LabelName>");
        QTest::newRow("no FileInfo") << QByteArray("<KvqLable><ObjectList/></KvqLable>");
        // A FileInfo nested inside FileInfo counts as a second one.
        QTest::newRow("two FileInfo") << templateWith({}, "<FileInfo/>");
        QTest::newRow("width not a number")
            << QByteArray("<KvqLable><FileInfo><Height>30</Height><Width>abc</Width></FileInfo></KvqLable>");
        QTest::newRow("height missing") << QByteArray("<KvqLable><FileInfo><Width>30</Width></FileInfo></KvqLable>");
        QTest::newRow("two widths") << templateWith({}, "<Width>41</Width>");
        // "1.0" is refused where a whole number is required.
        QTest::newRow("rows not an integer") << templateWith({}, "<Rows>1.0</Rows>");
        QTest::newRow("spacing not a number") << templateWith({}, "<RowSpacing>x</RowSpacing>");
        QTest::newRow("label too large")
            << QByteArray("<KvqLable><FileInfo><Height>30</Height><Width>100000</Width></FileInfo></KvqLable>");
        // A zero height is refused like an oversized width.
        QTest::newRow("label of no size")
            << QByteArray("<KvqLable><FileInfo><Height>0</Height><Width>30</Width></FileInfo></KvqLable>");
    }
    void errorsBeforeTheLabel()
    {
        QFETCH(QByteArray, bytes);
        try {
            DataModelAppUtils::parseTemplate(bytes);
            QFAIL("read did not fail");
        } catch (const TemplateReadError &e) {
            // Every refusal carries a non-empty message.
            QVERIFY(qstrlen(e.what()) > 0);
        }
    }

    // Errors among the elements: the label is read (and applied by the caller), no element is
    // added.
    void errorsAfterTheLabel_data()
    {
        QTest::addColumn<QByteArray>("objects");
        QTest::addColumn<QString>("message");
        QByteArray noFont = textObject;
        noFont.replace("<Font FontSize=\"2.00\" FontFamily=\"DejaVu Sans\"/>", "");
        QByteArray twoFonts = textObject;
        twoFonts.replace("</DrawObject>", "<Font/></DrawObject>");
        QByteArray badRotate = textObject;
        badRotate.replace("<ID>7</ID>", "<ID>7</ID><Rotate>x</Rotate>");
        QByteArray twoData = textObject;
        twoData.replace("<Data>hi</Data>", "<Data>hi</Data><Data>ho</Data>");
        // "</DrawObject>" is 13 characters, so source is textObject without its closing tag,
        // followed by a DataSourceList with a placeholder.
        const QByteArray source = textObject.left(textObject.size() - 13) + "<DataSourceList>%1</DataSourceList></DrawObject>";
        const auto withSource = [&](const char *value) { return QByteArray(source).replace("%1", value); };
        QByteArray farDate = textObject;
        farDate.replace("<Data>hi</Data>", "<TimeText>yes</TimeText><TimeType>1</TimeType><TimeStamp>8640000000000001</TimeStamp>");
        QTest::newRow("no type") << QByteArray("<DrawObject><ID>1</ID></DrawObject>") << "Type";
        QTest::newRow("two types") << QByteArray("<DrawObject><Type>Line</Type><Type>Line</Type></DrawObject>") << "Type";
        QTest::newRow("text without font") << noFont << "Font";
        QTest::newRow("text with two fonts") << twoFonts << "Font";
        QTest::newRow("barcode without font") << QByteArray("<DrawObject><Type>Barcode</Type></DrawObject>") << "Font";
        QTest::newRow("rotation not a number") << badRotate << "Rotate";
        QTest::newRow("two values of one name") << twoData << "Data";
        QTest::newRow("source without type") << withSource("<value FirstValue=\"a\"/>") << "Type";
        QTest::newRow("source type not a number") << withSource("<value Type=\"x\"/>") << "Type";
        // A numeric type outside the known source kinds names the range in its message.
        QTest::newRow("source type out of range") << withSource("<value Type=\"4\"/>") << "range";
        QTest::newRow("date beyond the range of dates") << farDate << "TimeStamp";
        QByteArray pastCalendar = textObject;
        // 2000000000 days carries the date past the calendar, and the message names DayOffset.
        pastCalendar.replace("<Data>hi</Data>", "<TimeText>yes</TimeText><DayOffset>2000000000</DayOffset>");
        QTest::newRow("day offset past the calendar") << pastCalendar << "DayOffset";
        // Boxes and line ends ten thousand labels beyond a 40 x 30 mm label serve no design.
        QTest::newRow("line end far beyond the label")
            << QByteArray("<DrawObject><Type>Line</Type><EndX>-400001</EndX></DrawObject>") << "beyond 400000 mm";
        QTest::newRow("element box far beyond the label")
            << QByteArray("<DrawObject><Type>Image</Type><Width>400001</Width><Height>1</Height></DrawObject>")
            << "beyond 400000 mm";
        // Here the message names the offending field, StartX.
        QTest::newRow("element placed far before the label")
            << QByteArray("<DrawObject><Type>Image</Type><StartX>400001</StartX></DrawObject>") << "StartX";
        // A wrapped text keeps its written width, so that width is bounded.
        // measuredTextTakesItsLaidOutSize shows the unwrapped case, where it is not.
        QTest::newRow("wrapped text far beyond the label")
            << QByteArray(textObject).replace("<Width>10.01</Width>", "<Width>400001</Width><TextAutoLine>yes</TextAutoLine>")
            << "Width";
        QTest::newRow("rounded corner far beyond the label")
            << QByteArray("<DrawObject><Type>RoundRectangle</Type><CornerRadius>400001</CornerRadius></DrawObject>")
            << "CornerRadius";
        QTest::newRow("line end not a number")
            << QByteArray("<DrawObject><Type>Line</Type><EndX>-</EndX></DrawObject>") << "EndX";
        // '@' is not in the base64 alphabet.
        QTest::newRow("picture not base64")
            << QByteArray("<DrawObject><Type>Image</Type><Width>1</Width><Height>1</Height><Data>@@@@</Data></DrawObject>")
            << "base64";
        // Valid base64 whose bytes are no known picture format.
        QTest::newRow("picture not decodable")
            << QByteArray("<DrawObject><Type>Image</Type><Width>1</Width><Height>1</Height><Data>aGVsbG8=</Data></DrawObject>")
            << "decoded";
        // A PNG header announcing 100000 x 100000 pixels.
        QTest::newRow("picture too large")
            << QByteArray("<DrawObject><Type>Image</Type><Data>iVBORw0KGgoAAAANSUhEUgABhqAAAYagCAIAAAAnMJyfAAAAC0lEQVR4nGNgQAUAABAAATm9j2UAAAAASUVORK5CYII=</Data></DrawObject>")
            << "too large";
        // Worked: a 2000 x 2000 mm box at ratio 8 would be 16000 x 16000 px.
        QTest::newRow("picture box too large")
            << QByteArray("<DrawObject><Type>Image</Type><Width>2000</Width><Height>2000</Height><Data>") + pngBase64
                   + "</Data></DrawObject>"
            << "pixels";
        const QByteArray tableHead = "<DrawObject><Type>Table</Type><PenWidth>1</PenWidth><TextList>";
        const QByteArray cellFont = "<Font FontSize=\"2\" FontFamily=\"a\"/>";
        // "Localtion" is spelled as the format spells it. A span to column 5000 is out of range.
        QTest::newRow("table span too large")
            << tableHead + "<DrawObject><LocaltionStart>0,0</LocaltionStart><LocaltionEnd>0,5000</LocaltionEnd>" + cellFont
                   + "</DrawObject></TextList></DrawObject>"
            << "out of range";
        QTest::newRow("table location malformed")
            << tableHead + "<DrawObject><LocaltionStart>a,b</LocaltionStart>" + cellFont + "</DrawObject></TextList></DrawObject>"
            << "row,column";
        // A leading plus sign is refused as a table location.
        QTest::newRow("table location the table controller refuses")
            << tableHead + "<DrawObject><LocaltionStart>+1,0</LocaltionStart><LocaltionEnd>+1,0</LocaltionEnd>" + cellFont
                   + "</DrawObject></TextList></DrawObject>"
            << "out of range";
        // Row index 999 would make 1000 rows, which is refused.
        QTest::newRow("table reaching 1000 rows")
            << tableHead + "<DrawObject><LocaltionStart>999,0</LocaltionStart><LocaltionEnd>999,0</LocaltionEnd>" + cellFont
                   + "</DrawObject></TextList></DrawObject>"
            << "out of range";
        // 1000 rows by 1000 columns would be one million cells.
        QTest::newRow("table with too many cells")
            << tableHead + "<DrawObject><LocaltionStart>0,0</LocaltionStart><LocaltionEnd>999,999</LocaltionEnd>" + cellFont
                   + "</DrawObject></TextList></DrawObject>"
            << "too many";
    }
    void errorsAfterTheLabel()
    {
        QFETCH(QByteArray, objects);
        QFETCH(QString, message);
        // A good element first: it must not be added either.
        const DataModelAppUtils::ParsedTemplate parsed = DataModelAppUtils::parseTemplate(
            templateWith(textObject + objects));
        QCOMPARE(parsed.label.width, 40.0);
        QCOMPARE(parsed.label.height, 30.0);
        try {
            const auto list = DataModelAppUtils::getElementList(parsed, {.ratio = ratio});
            // If no exception comes, the element count is printed with the failure.
            QFAIL(qPrintable(QStringLiteral("read did not fail, %1 elements").arg(list.size())));
        } catch (const TemplateReadError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    void fileInfoTolerances_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<int>("backgroundLength");
        QTest::addColumn<QStringList>("canvas");
        QTest::addColumn<bool>("printBackground");
        const QByteArray hundred(100, 'A');
        // Exactly 100 characters count as no background.
        QTest::newRow("background of 100 characters is none")
            << "<Background>" + hundred + "</Background>" << 0 << QStringList() << false;
        // Worked: 50 + 50 + "B" gives 101 non-blank characters. The breaks and indents are
        // removed, and the 101 characters are kept.
        QTest::newRow("background of 101 with breaks kept whole")
            << "<Background>\n  " + hundred.left(50) + "\n  " + hundred.left(50) + "B\n</Background>" << 101
            << QStringList() << false;
        // The empty entry and the entry without an http scheme are dropped; PrintBackground yes
        // turns printing of the background on.
        QTest::newRow("canvas entries filtered")
            << QByteArray("<Canvas>,https://x/a.png,local.png</Canvas><PrintBackground>yes</PrintBackground>") << 0
            << QStringList{QStringLiteral("https://x/a.png")} << true;
    }
    void fileInfoTolerances()
    {
        QFETCH(QByteArray, info);
        QFETCH(int, backgroundLength);
        QFETCH(QStringList, canvas);
        QFETCH(bool, printBackground);
        const LoadedTemplate label = DataModelAppUtils::parseTemplate(templateWith({}, info)).label;
        QCOMPARE(label.background.size(), backgroundLength);
        QVERIFY(!label.background.contains(QLatin1Char(' ')));
        QCOMPARE(label.canvasImageUrlList, canvas);
        QCOMPARE(label.isPrintBackground, printBackground);
        // Rows, columns and spacing not written in the file take 1, 1 and 0.
        QCOMPARE(label.row, 1);
        QCOMPARE(label.column, 1);
        QCOMPARE(label.rowSpace, 0.0);
    }

    void codesFallBack()
    {
        const QByteArray objects =
            "<DrawObject><Type>Arrow</Type></DrawObject>"
            "<DrawObject><Type>Text</Type><TextAlign>7</TextAlign><TextAutoLine>yes</TextAutoLine>"
            "<TextPrefix>a\r\n\r\nb \n</TextPrefix><Font FontSize=\"1\" FontFamily=\"电影字幕体\"/></DrawObject>"
            "<DrawObject><Type>Barcode</Type><BarCodeType>0</BarCodeType><Font/></DrawObject>"
            "<DrawObject><Type>Barcode</Type><BarCodeType>99</BarCodeType><Font FontFamily=\"X\"/></DrawObject>"
            "<DrawObject><Type>QRcode</Type><QrCodeType>0</QrCodeType><Lock>yes</Lock></DrawObject>"
            "<DrawObject><Type>Rectangle</Type><Fill>no</Fill></DrawObject>"
            "<DrawObject><Type>Ellipse</Type><Fill>yes</Fill></DrawObject>";
        const auto list = readElements(templateWith(objects));
        // The arrow's type is not read and the object is skipped without an error, so the later
        // indices shift down by one.
        QCOMPARE(list.size(), 6); // the arrow is skipped
        const auto text = as<TextElementConfig>(list[0]);
        // An unknown alignment code 7 falls back to Center.
        QCOMPARE(text->alignType, TextAlignType::Center);
        // The family name in the file is replaced by a fixed other family.
        QCOMPARE(text->fontFamily, QStringLiteral("阿里巴巴普惠体"));
        // Each run of line breaks becomes one space, and trailing whitespace is trimmed.
        QCOMPARE(text->prefixContent, QStringLiteral("a b"));
        QVERIFY(text->showTOpe && text->showBROpe);
        QCOMPARE(as<BarCodeElementConfig>(list[1])->barCodeType, BarCodeEnumType::Code128);
        // Unknown code 99 also falls back to Code128, while the written font family is kept.
        QCOMPARE(as<BarCodeElementConfig>(list[2])->barCodeType, BarCodeEnumType::Code128);
        QCOMPARE(as<BarCodeElementConfig>(list[2])->fontFamily, QStringLiteral("X"));
        // QR code type 0 reads as a plain QR code, and Lock yes sets isLock.
        QCOMPARE(as<QRCodeElementConfig>(list[3])->qrCodeType, QRCodeType::QrCode);
        QVERIFY(list[3]->isLock);
        QCOMPARE(as<ShapeElementConfig>(list[4])->shapeType, ShapeType::Rect);
        QCOMPARE(as<ShapeElementConfig>(list[5])->shapeType, ShapeType::Oval);
        QVERIFY(as<ShapeElementConfig>(list[5])->isFill);
        QVERIFY(!list[1]->elementId.isEmpty()); // a new id where the file has none
    }

    void linesFromOtherClients_data()
    {
        QTest::addColumn<QByteArray>("ends");
        QTest::addColumn<LineDirection>("direction");
        QTest::addColumn<QSizeF>("size");
        // Worked: from (1,2) to (6,2) mm is a 5 mm run, 40 px long. The 0.5 mm pen gives a height
        // of 4 px.
        QTest::newRow("horizontal: pen width high") << QByteArray("1,2,6,2") << LineDirection::Horizontal << QSizeF(40, 4);
        QTest::newRow("vertical") << QByteArray("1,2,1,7") << LineDirection::Vertical << QSizeF(4, 40);
        QTest::newRow("start below left of end") << QByteArray("1,7,6,2") << LineDirection::LeanInRight << QSizeF(40, 40);
        QTest::newRow("lean in left") << QByteArray("6,2,1,7") << LineDirection::LeanInLeft << QSizeF(40, 40);
        // A zero-length line reads as horizontal, and both sides take the pen width.
        QTest::newRow("zero length") << QByteArray("1,1,1,1") << LineDirection::Horizontal << QSizeF(4, 4);
    }
    void linesFromOtherClients()
    {
        QFETCH(QByteArray, ends);
        QFETCH(LineDirection, direction);
        QFETCH(QSizeF, size);
        const auto v = ends.split(',');
        const QByteArray object = "<DrawObject><Type>Line</Type><StartX>" + v[0] + "</StartX><StartY>" + v[1]
                                  + "</StartY><EndX>" + v[2] + "</EndX><EndY>" + v[3]
                                  + "</EndY><PenWidth>0.5</PenWidth></DrawObject>";
        const auto line = as<LineElementConfig>(readElements(templateWith(object))[0]);
        QCOMPARE(line->lineDirection, direction);
        QCOMPARE(QSizeF(line->width, line->height), size);
        // minWidth is the pen width: 0.5 mm × 8 = 4 px.
        QCOMPARE(line->minWidth, 4.0);
        QCOMPARE(line->showLOpe, direction != LineDirection::Vertical);
        QCOMPARE(line->showTOpe, direction != LineDirection::Horizontal);
    }

    // The box is taken as written: a wrapped text keeps its width over save and open.
    void wrappedTextDoesNotGrowOnReopen()
    {
        auto text = std::make_shared<TextElementConfig>();
        text->isWordWrap = true;
        text->width = 80;
        text->height = 40;
        LoadedTemplate label;
        label.width = label.height = 40;
        label.elementConfigList = {text};
        // Three rounds of write and read. The width must stay within 0.25 px of 80, so it does not
        // grow from round to round.
        for (int i = 0; i < 3; ++i) {
            label.elementConfigList = readElements(
                DataModelAppUtils::builderXml(label, ratio).toUtf8());
        }
        QVERIFY(std::abs(label.elementConfigList[0]->width - 80) < 0.25);
    }

    void measuredTextTakesItsLaidOutSize()
    {
        DataModelAppUtils::ElementReadOptions options{.ratio = ratio};
        // With a measuring function, its size replaces the written box of each text.
        options.measureText = [](const TextElementConfig &) { return QSizeF(30, 12); };
        QByteArray turned = textObject;
        turned.replace("<ID>7</ID>", "<ID>7</ID><Rotate>90</Rotate>");
        // The width written for a long line is not the reader's to bound: it is measured anew.
        QByteArray long_ = textObject;
        // An unwrapped text 400001 mm wide is accepted, because the measured size replaces it.
        long_.replace("<Width>10.01</Width>", "<Width>400001</Width>");
        const auto list = DataModelAppUtils::getElementList(DataModelAppUtils::parseTemplate(
                                                                templateWith(textObject + turned + long_)),
                                                            options);
        QCOMPARE(QSizeF(list[0]->width, list[0]->height), QSizeF(30, 12));
        // The quarter-turned text gets the measured size exchanged.
        QCOMPARE(QSizeF(list[1]->width, list[1]->height), QSizeF(12, 30));
        QCOMPARE(QSizeF(list[2]->width, list[2]->height), QSizeF(30, 12));
    }

    void mergedCellsAreRebuilt()
    {
        // Two rows, three columns; "0,0" to "1,1" merged; "0,2" and "1,2" written.
        const QByteArray font = "<Font FontSize=\"2\" FontFamily=\"a\"/>";
        const auto c = [&](const char *x, const char *y, const char *w, const char *h, const char *s, const char *e) {
            return QByteArray("<DrawObject><StartX>") + x + "</StartX><StartY>" + y + "</StartY><Width>" + w
                   + "</Width><Height>" + h + "</Height><LocaltionStart>" + s + "</LocaltionStart><LocaltionEnd>" + e
                   + "</LocaltionEnd>" + font + "</DrawObject>";
        };
        const QByteArray table = "<DrawObject><Type>Table</Type><PenWidth>1</PenWidth><TextList>"
                                 + c("0", "0", "21", "11", "0,0", "1,1") + c("22", "0", "10", "5", "0,2", "0,2")
                                 + c("22", "6", "10", "5", "1,2", "1,2") + "</TextList></DrawObject>";
        // Ratio 1 keeps every number in millimetres, and the pen width is 1.
        const auto t = as<TableElementConfig>(readElements(templateWith(table), 1)[0]);
        QStringList got;
        for (const auto &cell : t->textList) {
            got << QStringLiteral("%1@%2,%3 %4x%5%6")
                       .arg(*cell->locationStart)
                       .arg(cell->x)
                       .arg(cell->y)
                       .arg(cell->width)
                       .arg(cell->height)
                       .arg(cell->isShow ? "" : " hidden");
        }
        // Worked: the merged 21 x 11 block less one pen splits into columns 10 wide at x 0 and 11,
        // and rows 5 high at y 0 and 6. Column 2 keeps its written x 22. The written cells come
        // first, then the hidden ones in row order.
        QCOMPARE(got,
                 QStringList({"0,0@0,0 21x11", "0,2@22,0 10x5", "1,2@22,6 10x5", "0,1@11,0 10x5 hidden",
                              "1,0@0,6 10x5 hidden", "1,1@11,6 10x5 hidden"}));
    }

    void singleFacts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.tkvq"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The barcode's family is unusual, and the final text has a Font with no family.
            f.write(templateWith("<DrawObject><Type>Barcode</Type><Font FontFamily=\"电影字幕体\"/></DrawObject>"
                                 + textObject + "<DrawObject><Type>Text</Type><Font/></DrawObject>",
                                 "<LabelName>\n  My   label </LabelName><Canvas>http://a, http://b</Canvas>"));
        }
        QCOMPARE(DataModelAppUtils::getSize(path), QSizeF(40, 30));
        // Inner whitespace collapses to one space, and both ends are trimmed.
        QCOMPARE(DataModelAppUtils::getName(path), QStringLiteral("My label"));
        // Entries are split at commas without trimming, so the second keeps its leading space.
        QCOMPARE(DataModelAppUtils::getCanvasImageList(path),
                 QStringList({QStringLiteral("http://a"), QStringLiteral(" http://b")}));
        // Families are listed as written in the file, and the Font with no family adds no entry.
        QCOMPARE(DataModelAppUtils::getFontFamilyList(path),
                 QStringList({QStringLiteral("电影字幕体"), QStringLiteral("DejaVu Sans")}));
        // A missing file throws the same TemplateReadError as a malformed one.
        QVERIFY_THROWS_EXCEPTION(TemplateReadError,
                                 DataModelAppUtils::getSize(
                                     dir.filePath(QStringLiteral("missing.tkvq"))));
    }
};

QTEST_GUILESS_MAIN(TemplateFileTest)
#include "tst_template_file.moc"
