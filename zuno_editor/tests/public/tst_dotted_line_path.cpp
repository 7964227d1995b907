/*
 * Tests that cut a painter path into dashes of a given length and gap, one subpath per dash, plus
 * the offset `RotateTranslate` gives a rotated box. The cases are a straight line, a line whose
 * last dash is cut at its end, and a rounded rectangle measured against Qt's own length measure.
 * They also cover dash patterns that cannot advance and so leave the path as it was, and quarter,
 * half, odd and full turns of a 40 x 30 box. `polyLength` measures each dash from its flattened
 * polygon.
 */
#include <zuno_editor/public/dotted_line_path.h>
#include <zuno_editor/public/rotate_translate.h>

#include <QTest>

#include <cmath>

using namespace zuno::editor;

namespace {

// Sums the distance between each pair of neighbouring points, so a polygon of one point or none
// measures 0.
double polyLength(const QPolygonF &p)
{
    double l = 0;
    for (int i = 1; i < p.size(); ++i) {
        l += QLineF(p[i - 1], p[i]).length();
    }
    return l;
}

} // namespace

class DottedLinePathTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void diagonalFiveOnFiveOff()
    {
        QPainterPath line;
        line.moveTo(0, 0);
        // The direction is (30, 40) / 50 = (0.6, 0.8), so with 5 on and 5 off each dash starts 10
        // further along, at (6k, 8k), and 50 holds exactly five dashes.
        line.lineTo(30, 40); // 50 long
        const QPainterPath dashed = DottedLinePath::getDottedLinePath(line, 5, 5);
        const QList<QPolygonF> dashes = dashed.toSubpathPolygons();
        QCOMPARE(dashes.size(), 5);
        for (int k = 0; k < dashes.size(); ++k) {
            QCOMPARE(dashes[k].first(), QPointF(6 * k, 8 * k));
            QVERIFY(qAbs(polyLength(dashes[k]) - 5) < 1e-9);
        }
        // The input path is left untouched: it still has only its move and its line.
        QCOMPARE(line.elementCount(), 2);
    }

    void lastDashIsCutAtTheEnd()
    {
        QPainterPath line;
        line.moveTo(0, 0);
        line.lineTo(23, 0);
        const QList<QPolygonF> dashes
            = DottedLinePath::getDottedLinePath(line, 5, 5).toSubpathPolygons();
        // Dashes start at 0, 10 and 20 along the 23-long line; the third would reach 25 but ends
        // at 23, 3 long.
        QCOMPARE(dashes.size(), 3);
        QCOMPARE(dashes.last().first(), QPointF(20, 0));
        QCOMPARE(dashes.last().last(), QPointF(23, 0));
    }

    // Dashes follow the corner arcs by their length; Qt's own outline measure (a coarser
    // estimate of the arcs, 0.1 px long over this outline) agrees on where each dash starts.
    void aroundARoundedRectangle()
    {
        QPainterPath rect;
        rect.addRoundedRect(QRectF(0, 0, 100, 60), 10, 10);
        // Straight sides are 100 - 2 * 10 = 80 and 60 - 2 * 10 = 40, twice each, and the four
        // quarter arcs make one circle of radius 10: 240 + 62.83 = 302.83.
        const double perimeter = 2 * (80 + 40) + 2 * M_PI * 10;
        const QList<QPolygonF> dashes
            = DottedLinePath::getDottedLinePath(rect, 5, 5).toSubpathPolygons();
        // ceil(302.83 / 10) = 31 dashes; the last starts at 300.
        QCOMPARE(dashes.size(), int(std::ceil(perimeter / 10)));
        for (int k = 0; k < dashes.size(); ++k) {
            // Every dash is 5 long but the last, which runs out at the perimeter: for k = 30,
            // 302.83 - 300 = 2.83.
            const double expected = std::min(5.0, perimeter - 10 * k);
            QVERIFY2(qAbs(polyLength(dashes[k]) - expected) < 0.02,
                     qPrintable(QStringLiteral("dash %1 is %2 long").arg(k).arg(polyLength(dashes[k]))));
            const QPointF onOutline = rect.pointAtPercent(rect.percentAtLength(10 * k));
            QVERIFY2(QLineF(onOutline, dashes[k].first()).length() < 0.2,
                     qPrintable(QStringLiteral("dash %1 starts off the outline").arg(k)));
        }
    }

    void patternsThatCannotAdvanceLeaveThePathSolid_data()
    {
        QTest::addColumn<double>("dash");
        QTest::addColumn<double>("gap");
        // Each row gives a step of dash plus gap that is zero, negative or NaN; with a dash of
        // 1e-9 and no gap, 100 of length would take 1e11 steps.
        QTest::newRow("zero pattern") << 0.0 << 0.0;
        QTest::newRow("negative gap") << 5.0 << -5.0;
        QTest::newRow("not a number") << qQNaN() << 5.0;
        QTest::newRow("too fine for the length") << 1e-9 << 0.0;
    }
    void patternsThatCannotAdvanceLeaveThePathSolid()
    {
        QFETCH(double, dash);
        QFETCH(double, gap);
        QPainterPath line;
        line.moveTo(0, 0);
        line.lineTo(100, 0);
        // The dashed path must compare equal to the input, so the line is drawn solid.
        QCOMPARE(DottedLinePath::getDottedLinePath(line, dash, gap), line);
    }

    void rotationOffset_data()
    {
        QTest::addColumn<double>("rotate");
        QTest::addColumn<QPointF>("offset");
        // Quarter turns move the 40 x 30 box by its width, its height or both; 45 and 360 degrees
        // give no offset.
        QTest::newRow("0") << 0.0 << QPointF(0, 0);
        QTest::newRow("90") << 90.0 << QPointF(40, 0);
        QTest::newRow("180") << 180.0 << QPointF(40, 30);
        QTest::newRow("270") << 270.0 << QPointF(0, 30);
        QTest::newRow("45") << 45.0 << QPointF(0, 0);
        QTest::newRow("360") << 360.0 << QPointF(0, 0);
    }
    void rotationOffset()
    {
        QFETCH(double, rotate);
        QFETCH(QPointF, offset);
        QCOMPARE(RotateTranslate::translateOffset(rotate, 40, 30), offset);
    }
};

QTEST_MAIN(DottedLinePathTest)
#include "tst_dotted_line_path.moc"
