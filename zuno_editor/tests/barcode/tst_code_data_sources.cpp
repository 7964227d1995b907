// The two data-source operations of barcodes and two-dimensional codes that the spreadsheet
// re-download calls: a new connection and copy, or a fixed text in place of a binding.
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/exception/editor_exception.h>

#include <QTest>

using namespace zuno::editor;

namespace {

DataSource bound(const QString &connection, const QString &path)
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.excelLocalPath = path;
    s.cellValue = QStringLiteral("12");
    return s;
}

struct Code
{
    std::unique_ptr<BaseElementController> controller;
    std::function<void(const QString &, const QString &, int)> link;
    std::function<void(int, const QString &)> toNormal;
    std::function<QList<DataSource>()> sources;
    std::function<double()> width;
};

Code make(const QString &kind, QList<DataSource> sources)
{
    Code code;
    if (kind == u"barcode") {
        auto b = std::make_shared<BarCodeElementConfig>();
        b->width = 20;
        b->height = 20;
        b->dataSourceList = std::move(sources);
        auto *c = new BarCodeConfigController(b);
        code.controller.reset(c);
        code.link = [c](auto a, auto b, int i) { c->updateDatabaseLinkValue(a, b, i); };
        code.toNormal = [c](int i, auto t) { c->updateDataSourceToNormal(i, t); };
        code.sources = [c] { return c->config()->dataSourceList; };
        code.width = [c] { return c->config()->width; };
    } else {
        auto q = std::make_shared<QRCodeElementConfig>();
        q->width = 20;
        q->height = 20;
        q->dataSourceList = std::move(sources);
        auto *c = new QRCodeElementController(q);
        code.controller.reset(c);
        code.link = [c](auto a, auto b, int i) { c->updateDatabaseLinkValue(a, b, i); };
        code.toNormal = [c](int i, auto t) { c->updateDataSourceToNormal(i, t); };
        code.sources = [c] { return c->config()->dataSourceList; };
        code.width = [c] { return c->config()->width; };
    }
    return code;
}

} // namespace

class CodeDataSourcesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("barcode") << "barcode";
        QTest::newRow("two-dimensional code") << "qrcode";
    }

    void link_data() { kinds_data(); }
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
        QCOMPARE(code.width(), 20.0);
        QVERIFY_THROWS_EXCEPTION(RangeError, code.link("c", "p", 2));
        Code empty = make(kind, {});
        QVERIFY_THROWS_EXCEPTION(RangeError, empty.link("c", "p", 0));
    }

    void toNormal_data() { kinds_data(); }
    void toNormal()
    {
        QFETCH(QString, kind);
        Code code = make(kind, {bound("", "")});
        int published = 0;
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
        empty.toNormal(0, "x");
        QCOMPARE(emptyPublished, 0);
    }
};

QTEST_MAIN(CodeDataSourcesTest)
#include "tst_code_data_sources.moc"
