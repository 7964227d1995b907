/*
 * Checks the editor's canvas geometry: fitting a label into the available area at its aspect
 * ratio, mapping points between canvas and area coordinates under pan and zoom, the hit squares of
 * resize handles and the grown element rectangle, strict overlap for box selection, and the mouse
 * box's normalisation and copyWith. Each test is pure arithmetic on values, with no widgets.
 */
#include <zuno_editor/editor/editor_canvas_geometry.h>
#include <zuno_editor/editor/label_editor_mouse_box_config.h>

#include <QTest>

using namespace zuno::editor;
namespace G = EditorCanvasGeometry;

class EditorCanvasGeometryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected numbers fit a 20-pixel margin on each side: 840 − 40 = 800 wide gives 480 tall
    // for 50 × 30; 440 − 40 = 400 tall gives 666.67 wide, centred at (840 − 666.67) / 2 = 86.67;
    // the tall label is 600 tall and 360 wide, centred at (840 − 360) / 2 = 240.
    void fit_data()
    {
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QSizeF>("labelMm");
        QTest::addColumn<double>("canvasWidth");
        QTest::addColumn<double>("canvasHeight");
        QTest::addColumn<double>("panX");
        QTest::addColumn<double>("panY");
        QTest::newRow("width limits") << QSizeF(840, 640) << QSizeF(50, 30) << 800.0 << 480.0
                                      << 20.0 << 20.0;
        QTest::newRow("height limits") << QSizeF(840, 440) << QSizeF(50, 30) << 666.6667 << 400.0
                                       << 86.6667 << 20.0;
        QTest::newRow("tall label centred across")
            << QSizeF(840, 640) << QSizeF(30, 50) << 360.0 << 600.0 << 240.0 << 20.0;
    }
    void fit()
    {
        QFETCH(QSizeF, available);
        QFETCH(QSizeF, labelMm);
        QFETCH(double, canvasWidth);
        QFETCH(double, canvasHeight);
        QFETCH(double, panX);
        QFETCH(double, panY);
        // The zoom of 0.7 passes through unchanged and does not shrink the canvas size.
        const CanvasPlacement p = G::fit(available, labelMm.width(), labelMm.height(), 0.7);
        QVERIFY2(qAbs(p.canvasWidth - canvasWidth) < 1e-3, qPrintable(QString::number(p.canvasWidth)));
        QVERIFY2(qAbs(p.canvasHeight - canvasHeight) < 1e-3, qPrintable(QString::number(p.canvasHeight)));
        QVERIFY2(qAbs(p.panX - panX) < 1e-3, qPrintable(QString::number(p.panX)));
        // Compared exactly, since the vertical pan in every row is the whole-number margin.
        QCOMPARE(p.panY, panY);
        QCOMPARE(p.zoom, 0.7);
        // The label keeps its aspect.
        QVERIFY(qAbs(p.canvasWidth / p.canvasHeight - labelMm.width() / labelMm.height()) < 1e-9);
    }

    void transformRoundTrip_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("canvasPoint");
        QTest::addColumn<QPointF>("areaPoint");
        // 800 × 480 box at pan (20, 20): centre (400, 240).
        QTest::newRow("zoom 1 origin") << 1.0 << QPointF(0, 0) << QPointF(20, 20);
        // The canvas point moved by the pan is scaled about (400, 240): 400 + 0.5 × (0 + 20 − 400)
        // = 210 and 240 + 0.5 × (0 + 20 − 240) = 130.
        QTest::newRow("zoom 0.5 origin") << 0.5 << QPointF(0, 0) << QPointF(210, 130);
        QTest::newRow("zoom 0.5 far corner") << 0.5 << QPointF(800, 480) << QPointF(610, 370);
        // Canvas (380, 220) plus the pan lands on the scaling centre itself, so the zoom leaves it
        // at (400, 240).
        QTest::newRow("zoom 0.5 centre stays") << 0.5 << QPointF(380, 220) << QPointF(400, 240);
    }
    void transformRoundTrip()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, canvasPoint);
        QFETCH(QPointF, areaPoint);
        const CanvasPlacement p{800, 480, 20, 20, zoom};
        // toArea, the QTransform and toCanvas must agree, with toCanvas undoing toArea, for the
        // same numbers.
        QCOMPARE(p.toArea(canvasPoint), areaPoint);
        QCOMPARE(p.transform().map(canvasPoint), areaPoint);
        QCOMPARE(p.toCanvas(areaPoint), canvasPoint);
    }

    void rulerOriginFollowsLabelEdges()
    {
        const CanvasPlacement p{800, 480, 20, 20, 0.5};
        // The ruler's origin is where the canvas's top-left corner lands in the area: 210 at zoom
        // 0.5, as in the transform rows.
        QCOMPARE(p.rulerOrigin(), p.toArea(QPointF(0, 0)));
        QCOMPARE(p.rulerOrigin().x(), 210.0);
    }

    void handleReach_data()
    {
        // The hit square's half-width shrinks with the scale but not in proportion: 13 at scale 1,
        // 9 at 0.5, with 5 as the last argument.
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("reach");
        QTest::newRow("scale 1") << 1.0 << 13.0;
        QTest::newRow("scale 0.5") << 0.5 << 9.0;
    }
    void handleReach()
    {
        QFETCH(double, scale);
        QFETCH(double, reach);
        const QRectF box(100, 100, 60, 40);
        for (EditorHandle h : G::anyHandleOrder) {
            const QRectF square = G::handleSquare(box, h, scale, 5);
            const QPointF c = G::handleCentre(box, h);
            // Left and top edges of the square count as inside while right and bottom do not, so
            // −reach hits and +reach misses.
            QVERIFY(G::containsPoint(square, c + QPointF(-reach, -reach)));
            QVERIFY(G::containsPoint(square, c + QPointF(reach - 0.01, reach - 0.01)));
            QVERIFY(!G::containsPoint(square, c + QPointF(reach, 0)));
            QVERIFY(!G::containsPoint(square, c + QPointF(0, -reach - 0.01)));
        }
        // Handles sit on the box's corners and edge midpoints: R at the right middle (160, 120),
        // BL at (100, 140), T at (130, 100).
        QCOMPARE(G::handleCentre(box, EditorHandle::R), QPointF(160, 120));
        QCOMPARE(G::handleCentre(box, EditorHandle::BL), QPointF(100, 140));
        QCOMPARE(G::handleCentre(box, EditorHandle::T), QPointF(130, 100));
    }

    void pressBesideRightEdgeGrabsHandleButMissesElement()
    {
        // 12 pixels right of the right edge's middle at zoom 1: inside the R handle square
        // (reach 13) but outside the element rectangle (grown by 10).
        const QRectF box(100, 100, 60, 40);
        const QPointF press(172, 120);
        QVERIFY(G::containsPoint(G::handleSquare(box, EditorHandle::R, 1, 5), press));
        // The element rectangle grown by 10 ends at x = 170, so x = 172 misses it while still
        // being in reach of the R handle.
        QVERIFY(!G::containsPoint(G::elementRect(box), press));
    }

    // Overlap is strict: sharing only an edge does not select, but one pixel inside does.
    void overlap_data()
    {
        QTest::addColumn<QRectF>("element");
        QTest::addColumn<bool>("taken");
        // The box runs from (50, 60) to (100, 100).
        QTest::newRow("inside") << QRectF(60, 70, 10, 10) << true;
        QTest::newRow("partly covered") << QRectF(90, 90, 40, 40) << true;
        QTest::newRow("touches right edge") << QRectF(100, 70, 10, 10) << false;
        QTest::newRow("touches bottom edge") << QRectF(60, 100, 10, 10) << false;
        QTest::newRow("touches left edge") << QRectF(40, 70, 10, 10) << false;
        QTest::newRow("one pixel in") << QRectF(99, 99, 10, 10) << true;
        QTest::newRow("covers the box") << QRectF(0, 0, 500, 500) << true;
        QTest::newRow("apart") << QRectF(200, 200, 10, 10) << false;
    }
    void overlap()
    {
        QFETCH(QRectF, element);
        QFETCH(bool, taken);
        // Dragged from (100, 100) up-left to (50, 60): normalised before the test.
        const LabelEditorMouseBoxConfig box{100, 100, 50, 60, true};
        QCOMPARE(box.normalizedRect(), QRectF(50, 60, 50, 40));
        QCOMPARE(G::overlapsStrictly(box.normalizedRect(), element), taken);
    }

    // copyWith replaces only the fields named, keeping the others as they were.
    void boxCopyWithKeepsOtherFields()
    {
        const LabelEditorMouseBoxConfig box{1, 2, 3, 4, true};
        QCOMPARE(box.copyWith({.endX = 9}), (LabelEditorMouseBoxConfig{1, 2, 9, 4, true}));
        QCOMPARE(box.copyWith({.isShowBox = false}), (LabelEditorMouseBoxConfig{1, 2, 3, 4, false}));
    }
};

// Uses only a core application object, since the geometry needs no GUI.
QTEST_GUILESS_MAIN(EditorCanvasGeometryTest)
#include "tst_editor_canvas_geometry.moc"
