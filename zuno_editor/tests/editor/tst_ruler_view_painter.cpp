#include <zuno_editor/editor/ruler_view_painter.h>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace zuno::editor;

namespace {

bool isRulerInk(QRgb pixel)
{
    // The ruler's lines are a light grey; the ground of these probes is black.
    return qRed(pixel) > 60;
}

} // namespace

class RulerViewPainterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fiftyMillimetresOnEightHundredPixels_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("horizontal") << int(Qt::Horizontal);
        QTest::newRow("vertical") << int(Qt::Vertical);
    }
    void fiftyMillimetresOnEightHundredPixels()
    {
        QFETCH(int, orientation);
        const auto o = Qt::Orientation(orientation);
        const QSizeF canvas = o == Qt::Horizontal ? QSizeF(800, 480) : QSizeF(480, 800);
        const RulerViewPainter ruler(o, 800.0 / 50, canvas);
        const auto ticks = ruler.ticks();
        QCOMPARE(ticks.size(), size_t(51));
        for (size_t i = 0; i < ticks.size(); ++i) {
            QCOMPARE(ticks[i].position, i * 16.0);
            const double expected = i % 10 == 0 ? 10 : (i % 5 == 0 ? 8 : 5);
            QCOMPARE(ticks[i].length, expected);
        }
        const auto numbers = ruler.numbers();
        QCOMPARE(numbers.size(), size_t(6));
        QCOMPARE(numbers.front().text, QStringLiteral("0"));
        QCOMPARE(numbers.back().text, QStringLiteral("50"));
        QCOMPARE(numbers.back().position, 800.0);
    }

    void uneven_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("tickCount");
        QTest::addColumn<int>("numberCount");
        // 7 px per mm: tick 10 (70) and number 10 just in or just out.
        QTest::newRow("tick within 1 pixel beyond the end") << 69.0 << 11 << 1;
        QTest::newRow("tick more than 1 pixel beyond") << 68.9 << 10 << 1;
        QTest::newRow("number exactly at the end") << 70.0 << 11 << 2;
    }
    void uneven()
    {
        QFETCH(double, length);
        QFETCH(int, tickCount);
        QFETCH(int, numberCount);
        const RulerViewPainter ruler(Qt::Horizontal, 7, QSizeF(length, 30));
        QCOMPARE(int(ruler.ticks().size()), tickCount);
        QCOMPARE(int(ruler.numbers().size()), numberCount);
    }

    void paintedTicks()
    {
        QImage image(840, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.translate(20, 0);
            RulerViewPainter(Qt::Horizontal, 16, QSizeF(800, 480)).paint(painter);
        }
        // Base line across the whole ruler.
        QVERIFY(isRulerInk(image.pixel(20 + 400, 1)));
        // Lengths: 10 at 0 and 160, 8 at 80, 5 at 16.
        QVERIFY(isRulerInk(image.pixel(20 + 160, 9)));
        QVERIFY(isRulerInk(image.pixel(20 + 80, 7)));
        QVERIFY(!isRulerInk(image.pixel(20 + 80, 9)));
        QVERIFY(isRulerInk(image.pixel(20 + 16, 4)));
        QVERIFY(!isRulerInk(image.pixel(20 + 16, 7)));
        // Between ticks, below the base line: nothing.
        QVERIFY(!isRulerInk(image.pixel(20 + 8, 4)));
        // The number "0" straddles the zero tick: ink left of the ruler's start, near its foot.
        bool inkBeforeStart = false;
        for (int x = 10; x < 20; ++x) {
            for (int y = 10; y < 20; ++y) {
                inkBeforeStart = inkBeforeStart || isRulerInk(image.pixel(x, y));
            }
        }
        QVERIFY(inkBeforeStart);
    }

    void widgetFollowsZoomAndPan()
    {
        // Zoom 0.5, pan x 20, canvas width 800: the ruler starts at 210 and its 50 mm span 400.
        EditorRulerHorizontalWidget widget;
        widget.resize(840, 40);
        widget.setRuler(QSizeF(800, 480), 16, 0.5, 210);
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        widget.render(&image);
        for (int mm : {0, 10, 30, 50}) {
            QVERIFY2(isRulerInk(image.pixel(210 + mm * 8, 9)), qPrintable(QString::number(mm)));
        }
        // 1 mm ticks are 8 area pixels apart now; the thickness is not scaled.
        QVERIFY(isRulerInk(image.pixel(218, 4)));
        QVERIFY(!isRulerInk(image.pixel(214, 4)));
        QVERIFY(!isRulerInk(image.pixel(218, 7)));
        // Nothing before the start except the half of "0", nothing past the end.
        QVERIFY(!isRulerInk(image.pixel(200, 1)));
        QVERIFY(!isRulerInk(image.pixel(620, 1)));
    }
};

QTEST_MAIN(RulerViewPainterTest)
#include "tst_ruler_view_painter.moc"
