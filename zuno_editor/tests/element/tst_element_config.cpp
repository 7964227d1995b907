/*
 * Tests the element configuration models: copying with optional overrides, the fixed fields of the
 * date kind, table cell locations and selection, and the text forms of models. makeKind builds one
 * populated model per kind name, using fillShared for the base fields. sharedFields and kindFields
 * flatten a model into strings, so a copy can be checked against its source in a single
 * comparison. The data-driven copy tests run once for each kind name in copyWithoutArguments_data,
 * and copyChangesOnlyWhatIsGiven reuses that table.
 */
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QTest>

#include <typeinfo>

using namespace zuno::editor;

namespace {

// Every shared field in one text, so a copy can be compared with its original at a glance.
QString sharedFields(const BaseElementConfig &m)
{
    // Chained single-argument arg calls each fill the lowest-numbered placeholder still left, so
    // each literal takes its values in the order written. The eight handle flags have no separator
    // between them and read as one run.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(m.key.id)
        .arg(m.elementId)
        .arg(m.x)
        .arg(m.y)
        .arg(m.width)
        .arg(m.height)
        .arg(m.minWidth)
        .arg(m.minHeight)
        .arg(m.rotate)
        + QStringLiteral("|%1%2%3%4%5%6%7%8|%9")
              .arg(m.showTOpe)
              .arg(m.showLOpe)
              .arg(m.showROpe)
              .arg(m.showBOpe)
              .arg(m.showTLOpe)
              .arg(m.showTROpe)
              .arg(m.showBLOpe)
              .arg(m.showBROpe)
              .arg(m.isSelected)
        + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8")
              .arg(m.showGuideline)
              .arg(enumIndex(m.choiceMode))
              .arg(m.isLock)
              .arg(m.isInput)
              .arg(m.borderSelectedColor)
              .arg(m.borderColor)
              .arg(m.borderLockedColor)
              .arg(m.borderWidth);
}

// The kind's own fields; a copy given none of them must keep all of them.
QString kindFields(const BaseElementConfig &m)
{
    // The date check must come before the text check. A date model also casts to
    // TextElementConfig, as dateInvariants shows, so testing text first would catch dates and skip
    // timeFormat, the offsets and the time type code.
    if (auto *d = dynamic_cast<const DateElementConfig *>(&m)) {
        // toString also prints shouldAddRecords. This is why copyWithoutArguments flips that flag
        // in the expected string.
        return d->toString() + d->timeFormat + QString::number(d->dayOffset)
               + QString::number(d->minuteOffset) + QString::number(d->timeType.code());
    }
    if (auto *t = dynamic_cast<const TextElementConfig *>(&m)) {
        // The two optional locations fall back to an empty text and are split by a bar, so a set
        // start and an unset end give a different string than the reverse.
        return t->toString() + t->locationStart.value_or(QString()) + u'|'
               + t->locationEnd.value_or(QString()) + QString::number(t->isShow);
    }
    if (auto *b = dynamic_cast<const BarCodeElementConfig *>(&m)) {
        return b->toString() + QString::number(b->dataSourceList.size());
    }
    if (auto *q = dynamic_cast<const QRCodeElementConfig *>(&m)) {
        return q->content + QString::number(enumIndex(q->qrCodeType))
               + QString::number(enumIndex(q->errorCorrectLevel))
               + QString::number(q->dataSourceList.size());
    }
    if (auto *i = dynamic_cast<const ImageElementConfig *>(&m)) {
        // The decoded picture is compared only by its width; makeKind gives it 7 pixels.
        return i->imageData + QString::number(i->isIcon) + QString::number(i->isRatioScale)
               + QString::number(i->uiImage.width());
    }
    if (auto *l = dynamic_cast<const LineElementConfig *>(&m)) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(l->lineWidth)
            .arg(l->lineType.isDashed())
            .arg(l->lineType.dashLength)
            .arg(enumIndex(l->lineDirection));
    }
    if (auto *s = dynamic_cast<const ShapeElementConfig *>(&m)) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(s->lineWidth)
            .arg(s->isFill)
            .arg(enumIndex(s->shapeType))
            .arg(s->lineType.isDashed())
            .arg(s->radius);
    }
    if (auto *t = dynamic_cast<const TableElementConfig *>(&m)) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(t->lineWidth)
            .arg(t->textList.size())
            .arg(t->isMultiple)
            .arg(t->isShowBackground);
    }
    return QStringLiteral("?");
}

// A template so it can set the fields on the concrete type without a cast. The key is left as
// constructed, and showGuideline, isInput and the colours keep whatever the constructor gave.
template<typename T>
void fillShared(T &m)
{
    m.elementId = QStringLiteral("4242");
    m.x = 3;
    m.y = 4;
    m.width = 50;
    m.height = 20;
    m.minWidth = 10;
    m.minHeight = 8;
    m.isSelected = true;
    m.showTOpe = true;
    m.showLOpe = false;
    m.showROpe = true;
    m.showBOpe = false;
    m.showTLOpe = true;
    m.showTROpe = false;
    m.showBLOpe = true;
    m.showBROpe = false;
    m.choiceMode = ChoiceMode::Multiple;
    // textForms expects this in the line's text as "rotate: 90.0".
    m.rotate = 90;
    m.isLock = true;
    m.borderWidth = 2;
    // Set true so copyWithoutArguments can see that a bare copy drops it.
    m.shouldAddRecords = true;
}

// Builds one model per kind name. Any name that matches no branch falls through to a table, and
// "cell" is a text model that also carries table cell fields.
ElementConfigPtr makeKind(const QString &kind)
{
    // Its text value "A" appears in the text model's form that textForms expects.
    const DataSource source = DataSource::initializeDataSource(TextDataSourceType::Normal,
                                                               QStringLiteral("A"));
    if (kind == u"text" || kind == u"cell") {
        auto t = std::make_shared<TextElementConfig>();
        fillShared(*t);
        t->content = QStringLiteral("hello");
        t->prefixContent = QStringLiteral("No.");
        t->fontSize = 33;
        t->isStrikethrough = true;
        t->textArrangeType = TextArrangeType::Arc;
        t->dataSourceList = {source};
        // unsetFieldsAreNeverCleared relies on these optional fields being set.
        if (kind == u"cell") {
            t->familyName = QStringLiteral("Sans");
            t->locationStart = QStringLiteral("1,2");
            t->locationEnd = QStringLiteral("2,3");
            t->isShow = false;
        }
        return t;
    }
    if (kind == u"date") {
        auto d = std::make_shared<DateElementConfig>();
        fillShared(*d);
        d->content = QStringLiteral("2024/01/01");
        // An appointed time, so dateInvariants can check that a copy keeps isAppointed; the minute
        // offset of -5 is checked again after switching to system time.
        d->timeType = DateTimeType::appointed(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
        d->timeFormat = QStringLiteral("yyyy");
        d->dayOffset = 3;
        d->minuteOffset = -5;
        return d;
    }
    if (kind == u"barcode") {
        auto b = std::make_shared<BarCodeElementConfig>();
        fillShared(*b);
        b->content = QStringLiteral("123");
        // textForms expects these as "BarCodeEnumType.ean13" and "BarcodeTextPositionType.top".
        b->barCodeType = BarCodeEnumType::Ean13;
        b->textPositionType = BarcodeTextPositionType::Top;
        b->dataSourceList = {source};
        return b;
    }
    if (kind == u"qrcode") {
        auto q = std::make_shared<QRCodeElementConfig>();
        fillShared(*q);
        q->content = QStringLiteral("qr");
        q->qrCodeType = QRCodeType::Aztec;
        q->errorCorrectLevel = QRCodeErrorLevel::High;
        return q;
    }
    if (kind == u"image") {
        auto i = std::make_shared<ImageElementConfig>();
        fillShared(*i);
        i->imageData = QStringLiteral("iVBOR");
        // The decoded picture gets an explicit 7 by 7 size, which kindFields reads back as its
        // width.
        i->uiImage = DecodedPicture(i->imageData, QSize(7, 7));
        i->isIcon = true;
        i->isRatioScale = true;
        return i;
    }
    if (kind == u"line") {
        auto l = std::make_shared<LineElementConfig>();
        fillShared(*l);
        l->lineWidth = 3;
        l->lineType = LineType::dashed();
        l->lineDirection = LineDirection::LeanInRight;
        return l;
    }
    if (kind == u"shape") {
        auto s = std::make_shared<ShapeElementConfig>();
        fillShared(*s);
        s->lineWidth = 2;
        s->isFill = true;
        s->shapeType = ShapeType::Oval;
        s->radius = 4;
        return s;
    }
    // Reached for "table" and for any unknown name.
    auto t = std::make_shared<TableElementConfig>();
    fillShared(*t);
    t->lineWidth = 2;
    // One default text cell, so kindFields sees a list size of 1.
    t->textList = {std::make_shared<TextElementConfig>()};
    t->isMultiple = true;
    return t;
}

// A text model that carries only a location pair and a selection flag. The location and table
// selection tests use it.
TextElementConfigPtr cell(const QString &start, const QString &end, bool selected = false)
{
    auto c = std::make_shared<TextElementConfig>();
    c->locationStart = start;
    c->locationEnd = end;
    c->isSelected = selected;
    return c;
}

} // namespace

// Each private slot is a test function. A slot ending in _data supplies the rows for the slot of
// the same name.
class ElementConfigTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Nine rows, one per kind name that makeKind knows; "cell" is a row of its own because it sets
    // extra text fields.
    void copyWithoutArguments_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"text", "cell", "date", "barcode", "qrcode", "image", "line", "shape", "table"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    // A bare copy is a new object of the same kind with every field kept, except that it never
    // inherits a true undo flag.
    void copyWithoutArguments()
    {
        QFETCH(QString, kind);
        const ElementConfigPtr model = makeKind(kind);
        QVERIFY(model->shouldAddRecords);

        // An empty set of designated initializers asks for no overrides at all.
        const ElementConfigPtr copy = model->copyWithBase({});
        QVERIFY(copy != model);
        // typeid on the dereferenced pointers compares dynamic types, so a copy cut down to a base
        // class fails here.
        QCOMPARE(typeid(*copy).name(), typeid(*model).name());
        QVERIFY(!copy->shouldAddRecords);
        // handleRadius is not part of sharedFields, so it is checked on its own.
        QCOMPARE(copy->handleRadius, 5.0);
        QCOMPARE(sharedFields(*copy), sharedFields(*model));
        // The expected kind string is the original's with only the undo flag flipped, since
        // toString prints it and a bare copy resets it.
        QCOMPARE(kindFields(*copy), kindFields(*model).replace(
                                        QStringLiteral("shouldAddRecords: true"),
                                        QStringLiteral("shouldAddRecords: false")));

        // An explicitly passed true is kept.
        QVERIFY(model->copyWithBase({.shouldAddRecords = true})->shouldAddRecords);
    }

    // Reuses the nine kind rows.
    void copyChangesOnlyWhatIsGiven_data() { copyWithoutArguments_data(); }
    void copyChangesOnlyWhatIsGiven()
    {
        QFETCH(QString, kind);
        const ElementConfigPtr model = makeKind(kind);
        const ElementKey fresh = ElementKey::create();

        // Turning one flag off and then back on in a second copy must give back the original's
        // shared fields. A change to any other field in either copy would break the comparison.
        const ElementConfigPtr oneFlag = model->copyWithBase({.showTOpe = false});
        QVERIFY(!oneFlag->showTOpe);
        QString expected = sharedFields(*model);
        QCOMPARE(sharedFields(*oneFlag.get()->copyWithBase({.showTOpe = true})), expected);

        // Four overrides at once; the checks after them confirm that fields not named, such as y
        // and showBLOpe, come through unchanged.
        const ElementConfigPtr moved =
            model->copyWithBase({.key = fresh, .x = 99, .rotate = 180, .isLock = false});
        QCOMPARE(moved->key, fresh);
        QCOMPARE(moved->x, 99.0);
        QCOMPARE(moved->y, model->y);
        QCOMPARE(moved->rotate, 180.0);
        QVERIFY(!moved->isLock);
        QCOMPARE(moved->elementId, model->elementId); // a duplicate keeps the element id
        QCOMPARE(moved->showBLOpe, model->showBLOpe);
    }

    // Whatever a date copy is given, it has no sources, no locations, and is never being input.
    void dateInvariants()
    {
        const auto date = std::dynamic_pointer_cast<const DateElementConfig>(makeKind("date"));
        const DataSource source = DataSource::initializeDataSource(TextDataSourceType::Normal,
                                                                   QStringLiteral("x"));

        // Calls the text-level copyWith of the base class with text options. The result still has
        // the date type dynamically, and the date keeps the new content but drops the input flag,
        // the sources, the hidden state, the location and the strikethrough.
        const TextElementConfigPtr asText = date->TextElementConfig::copyWith(
            {.isInput = true,
             .content = QStringLiteral("c"),
             .isStrikethrough = true,
             .dataSourceList = QList<DataSource>{source},
             .isShow = false,
             .locationStart = QStringLiteral("0,0")});
        const auto copy = std::dynamic_pointer_cast<const DateElementConfig>(asText);
        QVERIFY(copy);
        QCOMPARE(copy->content, QStringLiteral("c"));
        QVERIFY(copy->dataSourceList.isEmpty());
        QVERIFY(copy->isShow);
        QVERIFY(!copy->isInput);
        QVERIFY(!copy->locationStart);
        QVERIFY(!copy->isStrikethrough);
        QCOMPARE(copy->timeFormat, QStringLiteral("yyyy"));
        QVERIFY(copy->timeType.isAppointed());

        // The same input rule holds through copyWithBase.
        QVERIFY(!date->copyWithBase({.isInput = true})->isInput);

        // Switching to system time gives type code 0. The day offset is given as 0, while the
        // minute offset not named keeps -5.
        const DateElementConfigPtr switched = date->copyWith(
            {.timeType = DateTimeType::system(), .dayOffset = 0});
        QVERIFY(switched->timeType.isSystem());
        QCOMPARE(switched->timeType.code(), 0);
        QCOMPARE(switched->dayOffset, 0);
        QCOMPARE(switched->minuteOffset, -5);
    }

    // Fields that may be unset are replaced by a copy, never cleared.
    void unsetFieldsAreNeverCleared()
    {
        const auto c = std::dynamic_pointer_cast<const TextElementConfig>(makeKind("cell"));
        // Overriding only the content keeps the family name and both locations from the cell.
        const TextElementConfigPtr kept = c->copyWith({.content = QStringLiteral("x")});
        QCOMPARE(kept->familyName, std::optional<QString>(QStringLiteral("Sans")));
        QCOMPARE(kept->locationStart, std::optional<QString>(QStringLiteral("1,2")));
        QCOMPARE(kept->locationEnd, std::optional<QString>(QStringLiteral("2,3")));
        // The first number of a location is the row and the second is the column: start "3,4"
        // gives row 3, and the kept end "2,3" gives column 3.
        const TextElementConfigPtr moved = c->copyWith({.locationStart = QStringLiteral("3,4")});
        QCOMPARE(moved->startRow(), 3);
        QCOMPARE(moved->endColumn(), 3);
        // The list is shared, not copied.
        QCOMPARE(kept->dataSourceList.constData(), c->dataSourceList.constData());
    }

    // The first number can have more than one digit, as "12,3" gives row 12. Start and end differ
    // only for the merged row. The malformed "x" gives -1 for row and column and still counts as
    // one cell.
    void locations_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<bool>("single");
        QTest::newRow("12,3") << "12,3" << "12,3" << 12 << 3 << true;
        QTest::newRow("1,1 1,1") << "1,1" << "1,1" << 1 << 1 << true;
        QTest::newRow("merged") << "0,0" << "1,2" << 0 << 0 << false;
        QTest::newRow("malformed") << "x" << "x" << -1 << -1 << true;
    }
    void locations()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, startRow);
        QFETCH(int, startColumn);
        QFETCH(bool, single);
        const TextElementConfigPtr c = cell(start, end);
        QCOMPARE(c->startRow(), startRow);
        QCOMPARE(c->startColumn(), startColumn);
        QCOMPARE(c->isSingleCell(), single);
    }

    // A default text model with no locations counts as a single cell.
    void plainTextIsASingleCell() { QVERIFY(TextElementConfig().isSingleCell()); }

    // With no cell selected, the list is empty and the single lookup gives null. With two
    // selected, the list keeps their order in textList, and the single lookup returns the first of
    // them.
    void selectedCells()
    {
        TableElementConfig table;
        table.textList = {cell("0,0", "0,0"), cell("0,1", "0,1")};
        QVERIFY(table.getSelectTextElement().isEmpty());
        QVERIFY(!table.selectTextElementConfig());

        const TextElementConfigPtr second = cell("1,0", "1,0", true);
        const TextElementConfigPtr fourth = cell("1,1", "1,1", true);
        table.textList = {cell("0,0", "0,0"), second, cell("0,1", "0,1"), fourth};
        QCOMPARE(table.getSelectTextElement(), (QList<TextElementConfigPtr>{second, fourth}));
        QCOMPARE(table.selectTextElementConfig(), second);
    }

    // The text forms differ by kind. A barcode opens with its own class name, a date opens as
    // TextElementConfig, and a line has no class name at all. Barcode and date also spell the
    // guideline field differently, doubles print with ".0", and an unset family name prints as
    // null.
    void textForms()
    {
        const ElementConfigPtr barcode = makeKind("barcode");
        QVERIFY(barcode->toString().startsWith(QStringLiteral("BarcodeElementConfig{key: ")));
        QVERIFY(barcode->toString().contains(
            QStringLiteral(", width: 50.0, height: 20.0, minWidth: 10.0,")));
        QVERIFY(barcode->toString().contains(QStringLiteral(", showGuideLine: false,")));
        QVERIFY(barcode->toString().endsWith(
            QStringLiteral(", barCodeType: BarCodeEnumType.ean13, fontSize: 20.0, fontFamily: ")
            + defaultFontFamily()
            + QStringLiteral(", textPositionType: BarcodeTextPositionType.top, alignType: "
                             "TextAlignType.center}")));

        const QString date = makeKind("date")->toString();
        QVERIFY(date.startsWith(QStringLiteral("TextElementConfig{key: ")));
        QVERIFY(date.contains(QStringLiteral(", showGuideline: false,")));
        QVERIFY(date.contains(QStringLiteral(", familyName: null,")));

        const QString line = makeKind("line")->toString();
        QVERIFY(line.startsWith(QStringLiteral("key: ")));
        QVERIFY(line.contains(QStringLiteral(", choiceMode: ChoiceMode.multiple, borderSelectedColor: "
                                             "Color(0xff003591), borderColor: Color(0x00000000)")));
        QVERIFY(line.endsWith(QStringLiteral(", rotate: 90.0, isLock: true, shouldAddRecords: true")));

        const QString text = makeKind("text")->toString();
        QVERIFY(text.endsWith(QStringLiteral(
            ", dataSourceList: [DataSource{type: TextDataSourceType.normal, textValue: A, "
            "tableName: , columnName: , quantity: , addedValue: }]}")));
    }

    // Two new models get distinct, non-null keys, and copyWith keeps the key of its source.
    void keysAreUniqueAndKeptByCopies()
    {
        const auto a = std::make_shared<LineElementConfig>();
        const auto b = std::make_shared<LineElementConfig>();
        QVERIFY(a->key != b->key);
        QVERIFY(!a->key.isNull());
        QCOMPARE(a->copyWith({.lineWidth = 4})->key, a->key);
    }
};

// Uses a core application without a GUI.
QTEST_GUILESS_MAIN(ElementConfigTest)
#include "tst_element_config.moc"
