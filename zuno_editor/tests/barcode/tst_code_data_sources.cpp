// The data-source operations of barcodes and two-dimensional codes: each operation's change to
// the list, the barcode widening to its text (never narrowing) while the two-dimensional code
// keeps its size, the empty-list rules, and the document's wrappers with their undo records. An
// index outside the list changes and records nothing.
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/exception/editor_exception.h>

#include <QTest>

using namespace zuno::editor;

namespace {

// Builds a database-bound source whose shown value is "12", so the link test can check that
// relinking keeps the value while replacing the connection and the local copy.
DataSource bound(const QString &connection, const QString &path)
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.excelLocalPath = path;
    s.cellValue = QStringLiteral("12");
    return s;
}

// A plain text source made through the same factory that the operations and the expected strings
// use, shown as "N:" plus the text.
DataSource fixed(const QString &text)
{
    return DataSource::initializeDataSource(TextDataSourceType::Normal, text);
}

// Hides the two controller classes behind one shape so that every test runs the same steps on a
// barcode and on a two-dimensional code; the lambdas hold a raw pointer to the controller that
// `controller` owns, so they stay valid only while this Code lives.
struct Code
{
    // Sole owner of the controller; moving a Code out of make moves this pointer without moving
    // the controller, so the raw pointer captured by the lambdas stays good.
    std::unique_ptr<BaseElementController> controller;
    std::function<void(const QString &, const QString &, int)> link;
    std::function<void(int, const QString &)> toNormal;
    // Returns a copy of the list read from the controller's config at call time, so each call sees
    // the state after the last operation or setValue.
    std::function<QList<DataSource>()> sources;
    std::function<double()> width;
    std::function<double()> height;
    /// Runs the operation named `op` at `index`.
    std::function<void(const QString &op, int index)> run;
};

/// A text long enough to be wider than any barcode of these tests.
const QString longText = QStringLiteral("a text far wider than the barcode it is shown under");

/// One source as the tables write it: kind and shown value ("long" for `longText`), then the
/// fields that are set.
QString describe(const DataSource &s)
{
    // Maps `longText` to "long" so the expected strings in the tables stay short and readable.
    const auto shown = [](const QString &v) { return v == longText ? QStringLiteral("long") : v; };
    QString text;
    switch (s.type) {
    case TextDataSourceType::Normal:
        text = QStringLiteral("N:") + shown(s.textValue);
        break;
    case TextDataSourceType::Sql:
        text = QStringLiteral("S:") + shown(s.cellValue);
        break;
    case TextDataSourceType::SerialNumber:
        // Serial source as "C:first/sequence +step xcount"; the sequence keeps only the part of
        // its text after the first dot, which the tables expect as "base10" or "base16".
        text = QStringLiteral("C:%1/%2 +%3 x%4")
                   .arg(s.serializeValue, toText(s.sequenceType).section(QLatin1Char('.'), 1),
                        s.addedValue, s.quantity);
        break;
    case TextDataSourceType::ElementValue:
        text = QStringLiteral("E:%1=%2").arg(s.elementId, shown(s.elementValue));
        break;
    }
    if (!s.connectionStr.isEmpty() || !s.excelLocalPath.isEmpty()) {
        text += QStringLiteral(" @%1,%2").arg(s.connectionStr, s.excelLocalPath);
    }
    // Written as " table.column", so a source with only a column set reads " .Name".
    if (!s.tableName.isEmpty() || !s.columnName.isEmpty()) {
        text += QStringLiteral(" %1.%2").arg(s.tableName, s.columnName);
    }
    if (!s.querySql.isEmpty()) {
        text += QStringLiteral(" q=") + s.querySql;
    }
    return text;
}

QString describe(const QList<DataSource> &list)
{
    QStringList parts;
    for (const DataSource &s : list) {
        parts << describe(s);
    }
    // Sources are joined by '|'; an empty list gives an empty string, which the empty-list rows
    // for move and delete expect.
    return parts.join(QLatin1Char('|'));
}

/// The operations under test, by name, with arguments that lengthen the shown text.
template<typename C>
void runOperation(C &c, const QString &op, int index)
{
    // A template rather than a shared base class, since both controllers only share these method
    // names; "add" ignores `index`, "move" always moves to position 0, and "link" passes an empty
    // path so that the local copy is cleared.
    if (op == u"add") {
        c.addDataSource(fixed(longText));
    } else if (op == u"move") {
        c.moveDataSource(index, 0);
    } else if (op == u"delete") {
        c.deleteDataSource(index);
    } else if (op == u"type") {
        c.updateDataSourceType(TextDataSourceType::Normal, index, longText);
    } else if (op == u"toNormal") {
        c.updateDataSourceToNormal(index, longText);
    } else if (op == u"link") {
        c.updateDatabaseLinkValue(QStringLiteral("https://h/b.xlsx"), QString(), index);
    } else if (op == u"linkFirstValue") {
        c.updateDatabaseLinkFirstValue(QStringLiteral("https://h/b.xlsx"), QString(),
                                       QStringLiteral("Sheet2"), QStringLiteral("Name"), longText,
                                       index);
    } else if (op == u"column") {
        c.updateDatabaseColumnNameValue(QStringLiteral("Name"), longText, index);
    } else if (op == u"elementValue") {
        c.updateElementValueContent(QStringLiteral("E7"), longText, index);
    } else if (op == u"sequenceType") {
        // A 22-digit first value is far wider than "3", so it lengthens the shown text enough for
        // the barcode to widen.
        c.updateSerialSequenceType(SequenceType::Base16, QStringLiteral("1000000000000000000000"),
                                   index);
    } else if (op == u"firstValue") {
        c.updateSerialFirstValue(QStringLiteral("1000000000000000000000"), index);
    } else if (op == u"step") {
        c.updateSerialStepValue(QStringLiteral("5"), index);
    } else if (op == u"count") {
        c.updateSerialCountValue(QStringLiteral("7"), index);
    } else {
        // QFAIL marks the test failed and returns from this function, so an unknown name in a
        // table fails rather than passing silently.
        QFAIL(qPrintable(op));
    }
}

// Both branches differ only in the config and controller types; width defaults to 20 and height is
// always 20, the baseline that the width and height checks compare against.
Code make(const QString &kind, QList<DataSource> sources, double width = 20)
{
    Code code;
    if (kind == u"barcode") {
        auto b = std::make_shared<BarCodeElementConfig>();
        b->width = width;
        b->height = 20;
        b->dataSourceList = std::move(sources);
        // The controller is created with new and handed at once to the unique_ptr, while the
        // lambdas below keep the raw pointer.
        auto *c = new BarCodeConfigController(b);
        code.controller.reset(c);
        code.link = [c](auto a, auto b, int i) { c->updateDatabaseLinkValue(a, b, i); };
        code.toNormal = [c](int i, auto t) { c->updateDataSourceToNormal(i, t); };
        code.sources = [c] { return c->config()->dataSourceList; };
        code.width = [c] { return c->config()->width; };
        code.height = [c] { return c->config()->height; };
        code.run = [c](const QString &op, int index) { runOperation(*c, op, index); };
    } else {
        auto q = std::make_shared<QRCodeElementConfig>();
        q->width = width;
        q->height = 20;
        q->dataSourceList = std::move(sources);
        auto *c = new QRCodeElementController(q);
        code.controller.reset(c);
        code.link = [c](auto a, auto b, int i) { c->updateDatabaseLinkValue(a, b, i); };
        code.toNormal = [c](int i, auto t) { c->updateDataSourceToNormal(i, t); };
        code.sources = [c] { return c->config()->dataSourceList; };
        code.width = [c] { return c->config()->width; };
        code.height = [c] { return c->config()->height; };
        code.run = [c](const QString &op, int index) { runOperation(*c, op, index); };
    }
    return code;
}

} // namespace

class CodeDataSourcesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Shared by link_data and toNormal_data, so each of those tests runs once per code kind.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("barcode") << "barcode";
        QTest::newRow("two-dimensional code") << "qrcode";
    }

    void link_data() { kinds_data(); }
    // Targets index 1 so that the unchanged default source at index 0 shows the operation touches
    // only the given entry; a link on an empty list throws, whereas toNormal on an empty list only
    // publishes nothing.
    void link()
    {
        QFETCH(QString, kind);
        Code code = make(kind, {DataSource(), bound("https://a/x.xlsx", "/old.xlsx")});
        code.link("https://a/y.xlsx", "/new.xlsx", 1);
        QCOMPARE(code.sources().at(1).connectionStr, QStringLiteral("https://a/y.xlsx"));
        QCOMPARE(code.sources().at(1).excelLocalPath, QStringLiteral("/new.xlsx"));
        QCOMPARE(code.sources().at(1).cellValue, QStringLiteral("12"));
        // Unlike a text element's, an empty path clears the copy.
        code.link("https://a/y.xlsx", "", 1);
        QCOMPARE(code.sources().at(1).excelLocalPath, QString());
        // Relinking never resizes the code, even though it changes the source.
        QCOMPARE(code.width(), 20.0);
        QVERIFY_THROWS_EXCEPTION(RangeError, code.link("c", "p", 2));
        Code empty = make(kind, {});
        QVERIFY_THROWS_EXCEPTION(RangeError, empty.link("c", "p", 0));
    }

    void toNormal_data() { kinds_data(); }
    // Checks that conversion to fixed text publishes once, drops the database connection, resizes
    // only the barcode, throws for an index past the end of a non-empty list, and is a silent
    // no-op on an empty list.
    void toNormal()
    {
        QFETCH(QString, kind);
        Code code = make(kind, {bound("", "")});
        int published = 0;
        // Counts publications, so the tests can tell one change from none or from several.
        code.controller->addListener([&] { ++published; });
        code.toNormal(0, QStringLiteral("a fixed text long enough to be wider than twenty"));
        QCOMPARE(published, 1);
        QCOMPARE(code.sources().size(), 1);
        QCOMPARE(code.sources().first().type, TextDataSourceType::Normal);
        QCOMPARE(code.sources().first().textValue,
                 QStringLiteral("a fixed text long enough to be wider than twenty"));
        QCOMPARE(code.sources().first().connectionStr, QString());
        // The barcode widens to its text; the two-dimensional code keeps its size.
        QCOMPARE(code.width() > 20.0, kind == u"barcode");
        QVERIFY_THROWS_EXCEPTION(RangeError, code.toNormal(3, "x"));
        Code empty = make(kind, {});
        int emptyPublished = 0;
        empty.controller->addListener([&] { ++emptyPublished; });
        // Does not throw here, unlike link on an empty list, which expects a RangeError.
        empty.toNormal(0, "x");
        QCOMPARE(emptyPublished, 0);
    }


    // Each operation on [bound "2", plain "1", serial "3", element value "e"] at the given index,
    // and whether the barcode (100 wide, wider than the short texts) widens to the longer text
    // it then shows. The two-dimensional code keeps its size throughout.
    void operations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("barcodeWidens");
        // The three sources after the first, as they read when the operation leaves them alone.
        const QString rest = QStringLiteral("|N:1|C:3/base10 +0 x1|E:E1=e");
        const QString bound2 = QStringLiteral("S:2 @https://a/x.xlsx,/old.xlsx");
        // Each row gives the operation, the index passed, the whole list expected afterwards and
        // whether the barcode widens. "type" keeps the connection and path while "toNormal" drops
        // them; "column" sets only the column and builds the query from connection and column;
        // "step" and "count" leave the shown value alone, so nothing widens.
        const struct
        {
            const char *op;
            int index;
            QString expected;
            bool widens;
        } rows[] = {
            {"add", 0, bound2 + rest + QStringLiteral("|N:long"), true},
            {"move", 1, QStringLiteral("N:1|") + bound2 + QStringLiteral("|C:3/base10 +0 x1|E:E1=e"), false},
            {"delete", 0, QStringLiteral("N:1|C:3/base10 +0 x1|E:E1=e"), false},
            {"type", 0, QStringLiteral("N:long @https://a/x.xlsx,/old.xlsx") + rest, true},
            {"toNormal", 0, QStringLiteral("N:long") + rest, true},
            // Unlike a text element's, an empty path clears the copy.
            {"link", 0, QStringLiteral("S:2 @https://h/b.xlsx,") + rest, false},
            // The first value shows, but the size stays.
            {"linkFirstValue", 0, QStringLiteral("S:long @https://h/b.xlsx,/old.xlsx Sheet2.Name") + rest, false},
            {"column", 0, QStringLiteral("S:long @https://a/x.xlsx,/old.xlsx .Name q=https://a/x.xlsx,Name") + rest, true},
            // The shown value is that of the element named (none here).
            {"elementValue", 3, bound2 + QStringLiteral("|N:1|C:3/base10 +0 x1|E:E7=long"), false},
            {"sequenceType", 2, bound2 + QStringLiteral("|N:1|C:1000000000000000000000/base16 +0 x1|E:E1=e"), true},
            {"firstValue", 2, bound2 + QStringLiteral("|N:1|C:1000000000000000000000/base10 +0 x1|E:E1=e"), true},
            {"step", 2, bound2 + QStringLiteral("|N:1|C:3/base10 +5 x1|E:E1=e"), false},
            {"count", 2, bound2 + QStringLiteral("|N:1|C:3/base10 +0 x7|E:E1=e"), false},
        };
        // Every row runs for both kinds and is named "kind op", for example "qrcode delete".
        for (const QString &kind : {QStringLiteral("barcode"), QStringLiteral("qrcode")}) {
            for (const auto &row : rows) {
                QTest::addRow("%s %s", qPrintable(kind), row.op)
                    << kind << QString::fromLatin1(row.op) << row.index << row.expected << row.widens;
            }
        }
    }

    // Starts from four sources, one of each kind, on a code 100 wide, so a short shown text never
    // widens it and only the long ones can.
    void operations()
    {
        QFETCH(QString, kind);
        QFETCH(QString, op);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QFETCH(bool, barcodeWidens);
        DataSource linked = bound("https://a/x.xlsx", "/old.xlsx");
        // Overrides the "12" set by bound, so that the expected strings read "S:2".
        linked.cellValue = QStringLiteral("2");
        // The tables' "C:3/base10 +0 x1" shows that this call yields first value 3, base 10, step
        // 0 and quantity 1.
        const DataSource serial = DataSource::initializeDataSource(TextDataSourceType::SerialNumber,
                                                                   {}, {}, QStringLiteral("3"));
        DataSource element = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {},
                                                              {}, {}, {}, {}, QStringLiteral("e"));
        // Set apart from the factory call so that the element row can show the id changing from E1
        // to E7.
        element.elementId = QStringLiteral("E1");
        Code code = make(kind, {linked, fixed("1"), serial, element}, 100);
        int published = 0;
        code.controller->addListener([&] { ++published; });
        code.run(op, index);
        QCOMPARE(describe(code.sources()), expected);
        // Exactly one publication for every operation, including a move and a delete.
        QCOMPARE(published, 1);
        if (kind == u"barcode") {
            QCOMPARE(code.width() > 100.0, barcodeWidens);
        } else {
            QCOMPARE(code.width(), 100.0);
        }
        // No operation changes the height, for either kind.
        QCOMPARE(code.height(), 20.0);
    }

    // A barcode whose text gets shorter keeps its width.
    void barcodeNeverNarrows()
    {
        // Starts at the default width of 20, with a long first text and a short second one.
        Code code = make(QStringLiteral("barcode"), {fixed(longText), fixed("1")});
        // Both entries now show `longText`, so the barcode widens past 20 to `wide`.
        code.run(QStringLiteral("toNormal"), 1);
        const double wide = code.width();
        QVERIFY(wide > 20.0);
        // Deleting the first long entry leaves a long one, and the width stays.
        code.run(QStringLiteral("delete"), 0);
        QCOMPARE(describe(code.sources()), QStringLiteral("N:long"));
        // Swaps the list for a single short text through setValue, with only the list given to
        // copyWith, so the list can shrink without going through the operations.
        code.controller->setValue(std::static_pointer_cast<const BarCodeElementConfig>(
            code.controller->value())->copyWith({.dataSourceList = QList<DataSource>{fixed("1")}}));
        // Turning the short entry back into `longText` does not widen past `wide`, and deleting it
        // then leaves an empty list that still does not narrow.
        code.run(QStringLiteral("type"), 0);
        code.run(QStringLiteral("delete"), 0);
        QCOMPARE(code.width(), wide);
    }

    // Without sources: add seeds a fixed text of the content, a type change makes one source
    // whatever the index, a move publishes the empty list, a step does nothing; the others fail.
    void emptyListRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("expected");
        // `expected` is a description of the list, "no publish" when nothing was published, or
        // "RangeError" when the call threw before publishing; a throw after publishing yields
        // "published", which matches no row.
        const struct
        {
            const char *op;
            const char *expected;
        } rows[] = {
            {"add", "N:content|N:long"},
            {"type", "N:long"},
            {"move", ""},
            {"delete", ""},
            {"step", "no publish"},
            {"toNormal", "no publish"},
            {"count", "RangeError"},
            {"link", "RangeError"},
            {"linkFirstValue", "RangeError"},
            {"column", "RangeError"},
            {"elementValue", "RangeError"},
            {"sequenceType", "RangeError"},
            {"firstValue", "RangeError"},
        };
        for (const QString &kind : {QStringLiteral("barcode"), QStringLiteral("qrcode")}) {
            for (const auto &row : rows) {
                QTest::addRow("%s %s", qPrintable(kind), row.op)
                    << kind << QString::fromLatin1(row.op) << QString::fromLatin1(row.expected);
            }
        }
    }

    // Sets the content to "content" so that add's seeding shows as "N:content" ahead of the added
    // "N:long".
    void emptyListRules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, op);
        QFETCH(QString, expected);
        Code code = make(kind, {});
        if (kind == u"barcode") {
            code.controller->setValue(std::static_pointer_cast<const BarCodeElementConfig>(
                code.controller->value())->copyWith({.content = QStringLiteral("content")}));
        } else {
            code.controller->setValue(std::static_pointer_cast<const QRCodeElementConfig>(
                code.controller->value())->copyWith({.content = QStringLiteral("content")}));
        }
        int published = 0;
        code.controller->addListener([&] { ++published; });
        QString outcome;
        try {
            // Index 4 does not exist in an empty list; the "type" row shows that a type change
            // still makes a single source.
            code.run(op, 4);
            outcome = published == 0 ? QStringLiteral("no publish") : describe(code.sources());
        } catch (const RangeError &) {
            outcome = published == 0 ? QStringLiteral("RangeError") : QStringLiteral("published");
        }
        QCOMPARE(outcome, expected);
    }

    // The document's wrappers: the operation, the elements showing the code's value follow,
    // one undo record for the steps a user undoes (none for a column choice); an index outside
    // the list throws and changes and records nothing.
    void wrappers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("records");
        // `records` is the number of undo records expected, or -1 when the call must throw; index
        // 5 lies past the end of the two-source list the code starts with.
        const struct
        {
            const char *op;
            int index;
            int records;
        } rows[] = {
            {"add", 0, 1},       {"move", 0, 1},         {"delete", 1, 1},
            {"sequenceType", 1, 1}, {"firstValue", 1, 1}, {"column", 0, 0},
            {"move", 5, -1},     {"delete", 5, -1},      {"sequenceType", 5, -1},
            {"firstValue", 5, -1}, {"column", 5, -1},
        };
        for (const QString &kind : {QStringLiteral("barcode"), QStringLiteral("qrcode")}) {
            for (const auto &row : rows) {
                QTest::addRow("%s %s at %d", qPrintable(kind), row.op, row.index)
                    << kind << QString::fromLatin1(row.op) << row.index << row.records;
            }
        }
    }

    // Builds a document holding the code and a text element that shows the code's value, runs one
    // wrapper and counts the undo records; for the add operation it also checks that the text
    // element was measured again.
    void wrappers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, op);
        QFETCH(int, index);
        QFETCH(int, records);
        // A fresh document, with null for its other two constructor arguments.
        LabelEditorConfigController document(std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        DataSource linked = bound("https://a/x.xlsx", "/old.xlsx");
        const DataSource serial = DataSource::initializeDataSource(TextDataSourceType::SerialNumber,
                                                                   {}, {}, QStringLiteral("3"));
        ElementConfigPtr code;
        // The barcode is 100 × 40 and the two-dimensional code 40 × 40, both with a bound source
        // followed by a serial source.
        if (kind == u"barcode") {
            auto b = std::make_shared<BarCodeElementConfig>();
            b->elementId = QStringLiteral("CODE");
            b->width = 100;
            b->height = 40;
            b->dataSourceList = {linked, serial};
            code = b;
        } else {
            auto q = std::make_shared<QRCodeElementConfig>();
            q->elementId = QStringLiteral("CODE");
            q->width = 40;
            q->height = 40;
            q->dataSourceList = {linked, serial};
            code = q;
        }
        document.addConfigList({code});
        // A text that shows the code's value.
        document.addTextElement();
        // The text added just above is taken as the last element; the cast to a reference throws
        // std::bad_cast if it is not a text controller.
        auto &follower = dynamic_cast<TextElementController &>(document.getElementList().last()->controller());
        DataSource shows = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {});
        shows.elementId = QStringLiteral("CODE");
        // The follower's only source is the element value of "CODE", the id given to the code
        // above; updateController is then called on it.
        follower.setValue(follower.config()->copyWith({.dataSourceList = QList<DataSource>{shows}}));
        follower.updateController();
        // The code is the first element, since it was added before the text.
        BaseElementController &c = document.getElementList().first()->controller();
        // Its box: a longer value makes it wider or, wrapped, taller.
        const auto followerArea = [&] {
            // Reads the follower's current config on every call, so the area is measured again
            // after the operation.
            const ElementConfigPtr model = document.getElementList().last()->controller().value();
            return model->width * model->height;
        };
        const double areaBefore = followerArea();
        // Comparing lists of shared pointers compares the pointers held, so the later check means
        // that no element's config object was replaced.
        const QList<ElementConfigPtr> before = document.documentElementList();
        const auto recordsBefore = document.recordList().size();
        // Picks the barcode or two-dimensional code wrapper by a dynamic cast; the final else in
        // each branch serves the "column" rows, the only operation left.
        const auto call = [&] {
            if (auto *b = dynamic_cast<BarCodeConfigController *>(&c)) {
                if (op == u"add") {
                    document.barcodeElementAddDataSource(*b, fixed(longText));
                } else if (op == u"move") {
                    document.barcodeElementMoveDataSource(*b, index, 1);
                } else if (op == u"delete") {
                    document.barcodeElementDeleteDataSource(*b, index);
                } else if (op == u"sequenceType") {
                    document.barcodeElementUpdateSequenceType(*b, SequenceType::Base36, "Z9", index);
                } else if (op == u"firstValue") {
                    document.barcodeElementUpdateSerialFirstValue(*b, "77", index);
                } else {
                    document.barcodeElementUpdateDatabaseColumnNameValue(*b, "Name", "first", index);
                }
            } else {
                auto *q = dynamic_cast<QRCodeElementController *>(&c);
                if (op == u"add") {
                    document.qrcodeElementAddDataSource(*q, fixed(longText));
                } else if (op == u"move") {
                    document.qrcodeElementMoveDataSource(*q, index, 1);
                } else if (op == u"delete") {
                    document.qrcodeElementDeleteDataSource(*q, index);
                } else if (op == u"sequenceType") {
                    document.qrcodeElementUpdateSequenceType(*q, SequenceType::Base36, "Z9", index);
                } else if (op == u"firstValue") {
                    document.qrcodeElementUpdateSerialFirstValue(*q, "77", index);
                } else {
                    document.qrcodeElementUpdateDatabaseColumnNameValue(*q, "Name", "first", index);
                }
            }
        };
        if (records < 0) {
            QVERIFY_THROWS_EXCEPTION(RangeError, call());
            QCOMPARE(document.documentElementList(), before);
            // A failed call must leave the undo list at its old length as well as the elements
            // untouched.
            QCOMPARE(document.recordList().size(), recordsBefore);
            return;
        }
        call();
        QCOMPARE(document.recordList().size(), recordsBefore + records);
        // Only add is checked here, since it appends `longText` and so lengthens the code's value
        // that the follower shows.
        if (op == u"add") {
            // The follower was measured again for the longer value it shows.
            QVERIFY2(followerArea() > areaBefore, qPrintable(QString::number(areaBefore)));
        }
    }
};

// Unlike the geometry test's GUI-less main, this builds a full application object, with the GUI
// where the Qt GUI module is linked.
QTEST_MAIN(CodeDataSourcesTest)
#include "tst_code_data_sources.moc"
