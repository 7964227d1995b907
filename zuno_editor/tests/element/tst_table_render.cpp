// A merged table painted off screen: lines where cells meet, none inside the merged cell,
// nothing from the hidden cell, cell text clipped to its cell, upright and turned.
#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/element/table/table_element_controller.h>

#include "table_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace zuno::editor;

namespace {

// The new table with 4 px lines, its top row merged (selected, so tinted), a long unwrapped
// text in cell 1,0 and a text in the hidden cell 0,1.
TableElementConfigPtr mergedTable(double rotate)
{
    auto table = TableFixture::newTable();
    TextElementPatch longText;
    longText.isWordWrap = false;
    longText.fontSize = 60;
    longText.dataSourceList = QList<DataSource>{DataSource{.textValue = QStringLiteral("WWWWWWWWWWWW")}};
    table = TableFixture::withCellPatch(table, QStringLiteral("1,0"), longText);
    TextElementPatch hiddenText;
    hiddenText.fontSize = 60;
    hiddenText.dataSourceList = QList<DataSource>{DataSource{.textValue = QStringLiteral("HHHH")}};
    table = TableFixture::withCellPatch(table, QStringLiteral("0,1"), hiddenText);

    TableElementController controller(TableFixture::withSelection(table, {"0,0", "0,1"}));
    controller.updateLineWidth(3);
    controller.mergeCell();
    // The box is square, so turning it about its centre keeps it where it is.
    TableElementPatch turn;
    turn.rotate = rotate;
    return controller.config()->copyWith(turn);
}

QImage render(const TableElementConfig &table)
{
    QImage image(qCeil(table.width), qCeil(table.height), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const auto widget = table.toElementWidget();
    widget->drawContent(painter, QSizeF(table.width, table.height));
    painter.end();
    return image;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 96;
}

// Where an unrotated table point is drawn: a table turned by 90 degrees shows its unrotated
// point (u, v) at (box width - v, u).
QPoint shown(const TableElementConfig &table, double u, double v)
{
    if (table.isTurned()) {
        return QPoint(qFloor(table.width - v), qFloor(u));
    }
    return QPoint(qFloor(u), qFloor(v));
}

int darkPixels(const QImage &image, const TableElementConfig &table, QRectF unrotated)
{
    int count = 0;
    for (double u = unrotated.left(); u < unrotated.right(); u += 1) {
        for (double v = unrotated.top(); v < unrotated.bottom(); v += 1) {
            count += isDark(image.pixel(shown(table, u, v)));
        }
    }
    return count;
}

} // namespace

class TableRenderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void probes_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::newRow("upright") << 0.0;
        QTest::newRow("turned") << 90.0;
    }
    void probes()
    {
        QFETCH(double, rotate);
        const auto table = mergedTable(rotate);
        // Line width 4: columns at 4 and 206.5 (198.5 wide), rows likewise, a 409 px square.
        QCOMPARE(table->width, 409.0);
        const QImage image = render(*table);
        const QString name = rotate == 0 ? "table_merged.png" : "table_merged_turned.png";
        QVERIFY(QDir().mkpath(QStringLiteral(TEST_BUILD_ROOT "/gallery")));
        QVERIFY(image.save(QStringLiteral(TEST_BUILD_ROOT "/gallery/") + name));

        auto pixel = [&](double u, double v) { return image.pixel(shown(*table, u, v)); };
        // Outer lines and the lines between cells of row 1.
        QVERIFY(isDark(pixel(2, 300)));
        QVERIFY(isDark(pixel(300, 2)));
        QVERIFY(isDark(pixel(407, 300)));
        QVERIFY(isDark(pixel(204, 300)));
        QVERIFY(isDark(pixel(100, 204)));
        QVERIFY(isDark(pixel(300, 204)));
        // No line inside the merged cell, and no trace of the hidden cell's text; the merged
        // (selected) cell is tinted.
        QVERIFY(!isDark(pixel(204, 100)));
        QCOMPARE(darkPixels(image, *table, QRectF(150, 10, 250, 190)), 0);
        const QColor tint = QColor(pixel(100, 30));
        QVERIFY2(tint.blue() > tint.red() + 20 && tint.red() > 150, qPrintable(tint.name()));
        // Cell 1,0 shows its text, clipped at its right edge: nothing of it reaches 1,1.
        QVERIFY(darkPixels(image, *table, QRectF(10, 210, 190, 190)) > 200);
        QCOMPARE(darkPixels(image, *table, QRectF(208, 210, 195, 190)), 0);
        QVERIFY(!isDark(pixel(300, 300)));
    }
};

QTEST_MAIN(TableRenderTest)
#include "tst_table_render.moc"
