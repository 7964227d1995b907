#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_controller_mouse_ext.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/editor/text_element_input_widget.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <loopback_server.h>
#include <zuno_editor/public/image_utils.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTest>

#include <memory>

using namespace zuno::editor;

namespace {

/// A canvas on a 50 × 30 mm label in an 840 × 640 area: the label box is 800 × 480 at (20, 20),
/// so at zoom 1 a canvas point p lies at p + (20, 20) in the window.
struct Fixture
{
    explicit Fixture(double scale = 1,
                     QSize area = QSize(840, 640),
                     bool canvasCanMove = false,
                     LabelEditorConfigPtr document = {})
        : controller(document ? document : makeDocument(scale),
                     [](ChoiceMode) {},
                     [](const QList<ElementWidgetPtr> &) {},
                     LabelEditorConfigController::Options{
                         .canvasCanMove = canvasCanMove,
                         .onMouseRightClick =
                             [this](const QPointF &at, const ElementWidgetPtr &view) {
                                 if (rightClick) {
                                     rightClick(at, view);
                                 }
                             }})
    {
        canvas = std::make_unique<LabelEditorWidget>(controller);
        canvas->resize(area);
        canvas->show();
    }

    static LabelEditorConfigPtr makeDocument(double scale)
    {
        auto document = std::make_shared<LabelEditorConfig>();
        document->width = 50;
        document->height = 30;
        document->scale = scale;
        return document;
    }

    /// Adds shapes at the given boxes (canvas pixels), as a loaded design.
    QList<ElementWidgetPtr> addShapes(const QList<QRectF> &boxes)
    {
        QList<ElementConfigPtr> models;
        for (const QRectF &box : boxes) {
            auto shape = std::make_shared<ShapeElementConfig>();
            shape->x = box.x();
            shape->y = box.y();
            shape->width = box.width();
            shape->height = box.height();
            shape->minWidth = 10;
            shape->minHeight = 10;
            shape->showTOpe = shape->showLOpe = shape->showROpe = shape->showBOpe = true;
            shape->showTLOpe = shape->showTROpe = shape->showBLOpe = shape->showBROpe = true;
            models.append(shape);
        }
        controller.addConfigList(models);
        return controller.getElementList();
    }

    QPoint window(const QPointF &canvasPoint) const
    {
        return canvas->placement().toArea(canvasPoint).toPoint();
    }

    ElementConfigPtr model(int index) const
    {
        return controller.getElementList().at(index)->controller().value();
    }

    int records() const { return int(controller.recordList().size()); }

    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(canvas.get(), Qt::LeftButton, modifiers, from);
        const QPoint step = (to - from) / 4;
        QPoint at = from;
        for (int i = 0; i < 3; ++i) {
            at += step;
            QTest::mouseMove(canvas.get(), at);
        }
        QTest::mouseMove(canvas.get(), to);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, modifiers, to);
    }

    /// The colour drawn at a canvas point.
    QColor colorAt(const QPointF &canvasPoint) const
    {
        return canvas->grab().toImage().pixelColor(window(canvasPoint));
    }

    /// A trackpad pinch: one zoom step per value, centred at the window positions given.
    void nativePinch(const QList<std::pair<QPointF, double>> &steps)
    {
        const QPointingDevice *device = QPointingDevice::primaryPointingDevice();
        for (const auto &[at, value] : steps) {
            QNativeGestureEvent zoom(Qt::ZoomNativeGesture, device, 2, at, at,
                                     canvas->mapToGlobal(at), value, QPointF());
            QApplication::sendEvent(canvas.get(), &zoom);
        }
        const QPointF last = steps.last().first;
        QNativeGestureEvent end(Qt::EndNativeGesture, device, 2, last, last,
                                canvas->mapToGlobal(last), 0, QPointF());
        QApplication::sendEvent(canvas.get(), &end);
    }

    /// A two-finger pinch on a touch screen: the fingers start `spread` pixels either side of
    /// `centre` and move apart or together to `spread × factor`, then both move by `shift`.
    void touchPinch(const QPoint &centre, int spread, double factor, const QPoint &shift = {})
    {
        static QPointingDevice *screen = QTest::createTouchDevice();
        auto fingersAt = [&](auto &&sequence, const QPoint &middle, int half,
                             bool release) {
            if (release) {
                sequence.release(0, middle - QPoint(half, 0)).release(1, middle + QPoint(half, 0));
            } else {
                sequence.move(0, middle - QPoint(half, 0)).move(1, middle + QPoint(half, 0));
            }
        };
        QTest::touchEvent(canvas.get(), screen)
            .press(0, centre - QPoint(spread, 0))
            .press(1, centre + QPoint(spread, 0));
        // The recogniser measures from its first update on: one update where nothing moved.
        fingersAt(QTest::touchEvent(canvas.get(), screen), centre, spread, false);
        const int steps = 5;
        int half = spread;
        for (int i = 1; i <= steps; ++i) {
            half = int(std::lround(spread * (1 + (factor - 1) * i / steps)));
            fingersAt(QTest::touchEvent(canvas.get(), screen), centre, half, false);
        }
        for (int i = 1; i <= 3; ++i) {
            fingersAt(QTest::touchEvent(canvas.get(), screen), centre + shift * i / 3, half, false);
        }
        fingersAt(QTest::touchEvent(canvas.get(), screen), centre + shift, half, true);
        QCoreApplication::processEvents();
    }

    /// Called on each right click on the canvas, when set.
    std::function<void(const QPointF &, const ElementWidgetPtr &)> rightClick;
    LabelEditorConfigController controller;
    std::unique_ptr<LabelEditorWidget> canvas;
};

QByteArray redPng()
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Lines written to the log while a test runs.
QStringList g_logLines;
void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logLines.append(message);
}

} // namespace

class LabelEditorWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fit_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRectF>("expected"); // pan and canvas size
        QTest::newRow("840x640") << QSize(840, 640) << QRectF(20, 20, 800, 480);
        QTest::newRow("840x440") << QSize(840, 440) << QRectF(86.6667, 20, 666.6667, 400);
    }
    void fit()
    {
        QFETCH(QSize, area);
        QFETCH(QRectF, expected);
        Fixture f(0.7, area);
        const CanvasPlacement &p = f.canvas->placement();
        QVERIFY(qAbs(p.panX - expected.x()) < 1e-3);
        QCOMPARE(p.panY, expected.y());
        QVERIFY(qAbs(p.canvasWidth - expected.width()) < 1e-3);
        QVERIFY(qAbs(p.canvasHeight - expected.height()) < 1e-3);
        QCOMPARE(p.zoom, 0.7);
        QCOMPARE(f.controller.canvas(), static_cast<const CanvasKey *>(f.canvas.get()));
        QCOMPARE(f.canvas->canvasBoxSize(), QSizeF(p.canvasWidth, p.canvasHeight));
    }

    void resizeKeepsFitScaleChangeRecentres()
    {
        Fixture f(1);
        const double pxPerMm = f.controller.getCanvasRatio();
        f.canvas->resize(1200, 900);
        QCOMPARE(f.canvas->placement().canvasWidth, 800.0);
        QCOMPARE(f.canvas->placement().panX, 20.0);
        // A zoom after the window grew centres the label in the new width, and keeps the canvas
        // size: elements are placed in canvas pixels, so they keep their size in millimetres.
        f.controller.updateEditorScale(0.5);
        QCOMPARE(f.canvas->placement().canvasWidth, 800.0);
        QCOMPARE(f.canvas->placement().canvasHeight, 480.0);
        QCOMPARE(f.canvas->placement().panX, 200.0);
        QCOMPARE(f.canvas->placement().panY, 20.0);
        QCOMPARE(f.canvas->placement().zoom, 0.5);
        QCOMPARE(f.controller.getCanvasRatio(), pxPerMm);
        // A new label size fits the canvas to the area anew.
        f.controller.changeEditorConfig(60, 30, 1, 1, 0, 0);
        QCOMPARE(f.canvas->placement().canvasWidth, 1160.0);
    }

    void dragMovesElementOneRecord_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 0.5") << 0.5;
    }
    void dragMovesElementOneRecord()
    {
        QFETCH(double, scale);
        Fixture f(scale);
        // Large enough that its middle lies beyond the reach of its handles at zoom 0.5.
        f.addShapes({QRectF(100, 100, 200, 60)});
        const int before = f.records();
        const QPoint from = f.window(QPointF(200, 130));
        f.drag(from, from + QPoint(40, 20));
        // Pointer movement is divided by the zoom.
        QCOMPARE(f.model(0)->x, 100 + 40 / scale);
        QCOMPARE(f.model(0)->y, 100 + 20 / scale);
        QVERIFY(f.model(0)->isSelected);
        QVERIFY(!f.model(0)->showGuideline);
        QCOMPARE(f.records(), before + 1);
        // The record holds the moved element without its guide lines.
        const auto recorded = f.controller.recordList().last()->elementConfigList.first();
        QCOMPARE(recorded->x, 100 + 40 / scale);
        QVERIFY(!recorded->showGuideline);
    }

    void handleResize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRectF>("expected");
        // Element 200 × 60 at (100, 100); a 20-pixel pointer move.
        for (double scale : {1.0, 0.5}) {
            const double d = 20 / scale;
            const QByteArray z = scale == 1 ? "zoom 1 " : "zoom 0.5 ";
            QTest::newRow(z + "right") << scale << int(EditorHandle::R) << QPoint(20, 0)
                                       << QRectF(100, 100, 200 + d, 60);
            QTest::newRow(z + "left") << scale << int(EditorHandle::L) << QPoint(20, 0)
                                      << QRectF(100 + d, 100, 200 - d, 60);
            QTest::newRow(z + "top") << scale << int(EditorHandle::T) << QPoint(0, 20)
                                     << QRectF(100, 100 + d, 200, 60 - d);
            QTest::newRow(z + "bottom") << scale << int(EditorHandle::B) << QPoint(0, 20)
                                        << QRectF(100, 100, 200, 60 + d);
            QTest::newRow(z + "top-left") << scale << int(EditorHandle::TL) << QPoint(-20, -20)
                                          << QRectF(100 - d, 100 - d, 200 + d, 60 + d);
            QTest::newRow(z + "top-right") << scale << int(EditorHandle::TR) << QPoint(20, 20)
                                           << QRectF(100, 100 + d, 200 + d, 60 - d);
            QTest::newRow(z + "bottom-left") << scale << int(EditorHandle::BL) << QPoint(20, 20)
                                             << QRectF(100 + d, 100, 200 - d, 60 + d);
            QTest::newRow(z + "bottom-right") << scale << int(EditorHandle::BR) << QPoint(20, 20)
                                              << QRectF(100, 100, 200 + d, 60 + d);
        }
        // The right edge stops exactly at the minimum. The left edge moves in steps of 100: the
        // step that would reach the minimum is refused as a whole, so it stops one step before
        // and the right edge never moves.
        QTest::newRow("right stops at the minimum")
            << 1.0 << int(EditorHandle::R) << QPoint(-400, 0) << QRectF(100, 100, 10, 60);
        QTest::newRow("left refused at the minimum")
            << 1.0 << int(EditorHandle::L) << QPoint(400, 0) << QRectF(200, 100, 100, 60);
    }
    void handleResize()
    {
        QFETCH(double, scale);
        QFETCH(int, handle);
        QFETCH(QPoint, move);
        QFETCH(QRectF, expected);
        Fixture f(scale);
        f.addShapes({QRectF(100, 100, 200, 60)});
        // Select it with a click.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(200, 130)));
        QVERIFY(f.model(0)->isSelected);
        const int before = f.records();
        const QRectF box(100, 100, 200, 60);
        const QPointF centre = EditorCanvasGeometry::handleCentre(box, EditorHandle(handle));
        // Press just inside the box from the handle's centre, so that the press is on the
        // selected element and on its handle.
        const QPointF inside = centre + (box.center() - centre) * 0.02;
        const QPoint from = f.window(inside);
        f.drag(from, from + move);
        const ElementConfigPtr m = f.model(0);
        QCOMPARE(QRectF(m->x, m->y, m->width, m->height), expected);
        QCOMPARE(f.records(), before + 1);
    }

    void rubberBand()
    {
        Fixture f(1);
        // The box will run from canvas (30, 30) to (200, 150).
        f.addShapes({QRectF(60, 60, 20, 20),     // inside
                     QRectF(20, 130, 50, 50),    // partly covered
                     QRectF(200, 60, 20, 20),    // touches the right edge: not taken
                     QRectF(300, 300, 20, 20)}); // apart
        // Start on empty canvas and drag up-left: the box is normalised.
        f.drag(f.window(QPointF(200, 150)), f.window(QPointF(30, 30)));
        QCOMPARE(f.controller.selectElementList().size(), 2);
        QVERIFY(f.model(0)->isSelected);
        QVERIFY(f.model(1)->isSelected);
        QVERIFY(!f.model(2)->isSelected);
        QVERIFY(!f.model(3)->isSelected);
        QCOMPARE(f.controller.choiceMode(), ChoiceMode::Multiple);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(f.model(i)->choiceMode, ChoiceMode::Multiple);
        }
        // The box is gone after the release.
        QVERIFY(!f.controller.mouseBoxNotifier().value().isShowBox);
    }

    void rubberBandWithoutHeightSelectsNothing()
    {
        Fixture f(1);
        f.addShapes({QRectF(60, 60, 20, 20)});
        f.drag(f.window(QPointF(40, 70)), f.window(QPointF(200, 70)));
        QVERIFY(f.controller.selectElementList().isEmpty());
        QCOMPARE(f.controller.choiceMode(), ChoiceMode::Single);
    }

    void ctrlToggle()
    {
        Fixture f(1);
        f.addShapes({QRectF(60, 60, 20, 20), QRectF(160, 60, 20, 20), QRectF(260, 60, 20, 20)});
        const int before = f.records();
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(70, 70)));
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::ControlModifier,
                          f.window(QPointF(170, 70)));
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::ControlModifier,
                          f.window(QPointF(270, 70)));
        QCOMPARE(f.controller.choiceMode(), ChoiceMode::Multiple);
        QCOMPARE(f.controller.selectElementList().size(), 3);
        // Ctrl-click on a selected one takes it out, keeps the others.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::ControlModifier,
                          f.window(QPointF(170, 70)));
        QCOMPARE(f.controller.selectElementList().size(), 2);
        QVERIFY(f.model(0)->isSelected);
        QVERIFY(!f.model(1)->isSelected);
        QVERIFY(f.model(2)->isSelected);
        // Ctrl-click on empty canvas: nothing happens, no box starts.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::ControlModifier,
                          f.window(QPointF(500, 400)));
        QCOMPARE(f.controller.selectElementList().size(), 2);
        // Selection takes no undo record.
        QCOMPARE(f.records(), before);
    }

    void dragOfMultipleSelectionMovesAllOneRecord()
    {
        Fixture f(1);
        f.addShapes({QRectF(60, 60, 60, 60), QRectF(160, 60, 60, 60)});
        f.drag(f.window(QPointF(40, 40)), f.window(QPointF(300, 100)));
        QCOMPARE(f.controller.choiceMode(), ChoiceMode::Multiple);
        const int before = f.records();
        const QPoint from = f.window(QPointF(90, 90));
        f.drag(from, from + QPoint(12, 8));
        QCOMPARE(f.model(0)->x, 72.0);
        QCOMPARE(f.model(1)->x, 172.0);
        QCOMPARE(f.model(1)->y, 68.0);
        QCOMPARE(f.controller.selectElementList().size(), 2);
        QCOMPARE(f.records(), before + 1);
        // A drag from a handle of a selected element (handles are hit even though the multiple
        // mode does not draw them) ends the multiple selection and resizes nothing.
        const QPoint handle = f.window(QPointF(72 + 60, 68 + 30));
        f.drag(handle, handle + QPoint(20, 0));
        QCOMPARE(f.controller.choiceMode(), ChoiceMode::Single);
        QVERIFY(f.controller.selectElementList().isEmpty());
        QCOMPARE(f.model(0)->width, 60.0);
    }

    void dragOnEmptyCanvasTakesNoRecord()
    {
        Fixture f(1);
        f.addShapes({QRectF(60, 60, 20, 20)});
        const int before = f.records();
        f.drag(f.window(QPointF(400, 400)), f.window(QPointF(450, 420)));
        QCOMPARE(f.records(), before);
        QCOMPARE(f.model(0)->x, 60.0);
    }

    void tableCellClick()
    {
        Fixture f(1);
        // Two 2 × 2 tables of 100 × 30 cells; the second has its first cell selected.
        auto makeTable = [](const QPointF &at, bool firstSelected) {
            auto table = std::make_shared<TableElementConfig>();
            table->x = at.x();
            table->y = at.y();
            table->width = 200;
            table->height = 60;
            table->showROpe = true;
            for (int i = 0; i < 4; ++i) {
                auto cell = std::make_shared<TextElementConfig>();
                cell->x = (i % 2) * 100;
                cell->y = (i / 2) * 30;
                cell->width = 100;
                cell->height = 30;
                cell->isSelected = firstSelected && i == 0;
                cell->locationStart = cell->locationEnd =
                    QStringLiteral("%1,%2").arg(i / 2).arg(i % 2);
                table->textList.append(cell);
            }
            return table;
        };
        f.controller.addConfigList({makeTable(QPointF(100, 100), false),
                                    makeTable(QPointF(100, 300), true)});
        auto cellsOf = [&](int table) {
            QList<bool> selected;
            const auto model = f.controller.getElementList().at(table)->controller().valueAs<TableElementConfig>();
            for (const auto &cell : model->textList) {
                selected.append(cell->isSelected);
            }
            return selected;
        };
        const int before = f.records();
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(250, 145)));
        QCOMPARE(cellsOf(0), (QList<bool>{false, false, false, true}));
        QCOMPARE(cellsOf(1), (QList<bool>{false, false, false, false}));
        QVERIFY(f.model(0)->isSelected);
        // Another cell of the same table: it alone is selected.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(120, 110)));
        QCOMPARE(cellsOf(0), (QList<bool>{true, false, false, false}));
        // Within reach of a handle (just right of the right edge's middle): no cell changes.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(305, 130)));
        QCOMPARE(cellsOf(0), (QList<bool>{true, false, false, false}));
        // Cell selection takes no undo record.
        QCOMPARE(f.records(), before);
    }

    void doubleClickOpensInput()
    {
        Fixture f(1);
        auto text = std::make_shared<TextElementConfig>();
        text->x = 100;
        text->y = 100;
        text->width = 100;
        text->height = 30;
        text->content = QStringLiteral("Zavur Ivuraruz");
        text->showROpe = true;
        f.controller.addConfigList({text});
        QTest::mouseDClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(150, 115)));
        QVERIFY(f.model(0)->isInput);
        TextElementInputWidget *input = f.canvas->textInputWidget();
        QVERIFY(input);
        QCOMPARE(input->geometry(), QRect(f.window(QPointF(100, 100)), QSize(100, 39)));
        // The placeholder content opens an empty field; each keystroke writes the content.
        QCOMPARE(input->field()->toPlainText(), QString());
        QTest::keyClicks(input->field(), QStringLiteral("AB"));
        QCOMPARE(f.controller.getElementList().first()->controller().valueAs<TextElementConfig>()->content,
                 QStringLiteral("AB"));
        // A click elsewhere ends the input.
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(400, 400)));
        QVERIFY(!f.model(0)->isInput);
        QCoreApplication::processEvents();
        QVERIFY(!f.canvas->textInputWidget());
    }

    void rightClickHook()
    {
        Fixture f(1);
        f.addShapes({QRectF(60, 60, 20, 20)});
        ElementWidgetPtr seen;
        int calls = 0;
        f.rightClick = [&](const QPointF &, const ElementWidgetPtr &view) {
            ++calls;
            seen = view;
        };
        QTest::mouseClick(f.canvas.get(), Qt::RightButton, {}, f.window(QPointF(70, 70)));
        QCOMPARE(calls, 1);
        QVERIFY(seen);
        QTest::mouseClick(f.canvas.get(), Qt::RightButton, {}, f.window(QPointF(400, 400)));
        QCOMPARE(calls, 2);
        QVERIFY(!seen);
    }

    void backgroundPictureByAddress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << 0 << true;
        QTest::newRow("not found") << 1 << false;
        QTest::newRow("server never answers") << 2 << false;
        QTest::newRow("file address") << 3 << false;
        QTest::newRow("picture over the size cap") << 4 << false;
        QTest::newRow("second address of the record list") << 5 << true;
    }
    void backgroundPictureByAddress()
    {
        QFETCH(int, kind);
        QFETCH(bool, shown);
        // The silent server's time-out is long enough that a canvas waiting for the fetch would
        // show; the pictures that come have a limit no busy machine reaches.
        ImageUtils::loader().setNetworkLimits({.timeoutMs = kind == 2 ? 3000 : 120000, .maxBytes = 2000});
        const QByteArray picture = kind == 4 ? redPng() + QByteArray(5000, 'x') : redPng();
        testsupport::LoopbackServer server([&](const QByteArray &request) -> QByteArray {
            if (kind == 1 || request.startsWith("GET /missing")) {
                return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            }
            return kind == 2 ? QByteArray() : testsupport::httpOk(picture);
        });
        auto document = std::make_shared<LabelEditorConfig>(*Fixture::makeDocument(1));
        const QString address = server.url(QStringLiteral("/ground.png")).toString();
        if (kind == 3) {
            document->canvasImageUrlList = {QStringLiteral("file:///etc/hostname")};
        } else if (kind == 5) {
            // No address of its own: the template record's list, at the chosen index.
            document->recordCanvasImageList = {server.url(QStringLiteral("/missing")).toString(), address};
            document->canvasImageIndex = 1;
        } else {
            document->canvasImageUrlList = {address};
        }
        g_logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectLog);

        QElapsedTimer clock;
        clock.start();
        Fixture f(1, QSize(840, 640), false, document);
        QCoreApplication::processEvents();
        // Fetching never holds up the user-interface thread, even when the server hangs.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        const QPointF middle(400, 240);
        if (shown) {
            QTRY_COMPARE_WITH_TIMEOUT(f.colorAt(middle), QColor(Qt::red), 8000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(g_logLines.join(u'\n').contains(u"canvas picture not shown"), 8000);
            QCOMPARE(f.colorAt(middle), QColor(Qt::white));
        }
        qInstallMessageHandler(previous);
        ImageUtils::loader().setNetworkLimits({});
    }

    void pinchZoomsWithinLimitsAndPansWithTheFocalPoint_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("zoom");
        for (bool touch : {false, true}) {
            const QByteArray path = touch ? "touch " : "trackpad ";
            QTest::newRow(path + "in") << touch << 1.5 << 0.75;
            QTest::newRow(path + "in past the largest zoom") << touch << 3.0 << 1.0;
            QTest::newRow(path + "out") << touch << 0.5 << 0.25;
            QTest::newRow(path + "out past the smallest zoom") << touch << 0.1 << 0.1;
        }
    }
    void pinchZoomsWithinLimitsAndPansWithTheFocalPoint()
    {
        QFETCH(bool, touch);
        QFETCH(double, factor);
        QFETCH(double, zoom);
        Fixture f(0.5, QSize(840, 640), true);
        f.addShapes({QRectF(100, 100, 200, 60)});
        const CanvasPlacement before = f.canvas->placement();
        const QPoint centre(420, 320);
        const QPoint shift(30, -12);
        if (touch) {
            f.touchPinch(centre, 100, factor, shift);
        } else {
            // Zoom first, then the fingers move together: the pan follows at the new zoom.
            f.nativePinch({{centre, factor - 1}, {centre + shift, 0.0}});
        }
        const CanvasPlacement &after = f.canvas->placement();
        QVERIFY2(qAbs(after.zoom - zoom) < 0.02, qPrintable(QString::number(after.zoom)));
        // The focal point's movement, divided by the zoom, is the pan's.
        QVERIFY(qAbs((after.panX - before.panX) * after.zoom - shift.x()) < 2);
        QVERIFY(qAbs((after.panY - before.panY) * after.zoom - shift.y()) < 2);
        // Only the view changes: not the document, its scale or its elements.
        QCOMPARE(f.controller.value()->scale, 0.5);
        QCOMPARE(f.model(0)->x, 100.0);
        QCOMPARE(f.model(0)->y, 100.0);
    }

    void pinchIgnoredWhenTheCanvasCannotMove_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::newRow("trackpad") << false;
        QTest::newRow("touch") << true;
    }
    void pinchIgnoredWhenTheCanvasCannotMove()
    {
        QFETCH(bool, touch);
        Fixture f(0.5, QSize(840, 640), false);
        f.addShapes({QRectF(100, 100, 200, 60)});
        // Dragged first, so the last press was on the selection.
        const QPoint on = f.window(QPointF(200, 130));
        f.drag(on, on + QPoint(10, 0));
        const double x = f.model(0)->x;
        const int records = f.records();
        const CanvasPlacement before = f.canvas->placement();
        if (touch) {
            f.touchPinch(QPoint(420, 320), 100, 1.5, QPoint(30, 10));
        } else {
            f.nativePinch({{QPointF(420, 320), 0.5}, {QPointF(450, 330), 0.0}});
        }
        QCOMPARE(f.canvas->placement().zoom, before.zoom);
        QCOMPARE(f.canvas->placement().panX, before.panX);
        QCOMPARE(f.model(0)->x, x);
        QCOMPARE(f.model(0)->y, 100.0);
        QCOMPARE(f.records(), records);
    }

    // A press on the selection before the pinch must not turn the pinch into a move.
    void pinchAfterAPressOnTheSelectionZooms()
    {
        Fixture f(0.5, QSize(840, 640), true);
        f.addShapes({QRectF(100, 100, 200, 60)});
        const QPoint on = f.window(QPointF(200, 130));
        f.drag(on, on + QPoint(20, 0));
        const double x = f.model(0)->x;
        QCOMPARE(x, 100 + 20 / 0.5);
        f.nativePinch({{QPointF(420, 320), 0.5}, {QPointF(440, 320), 0.0}});
        QVERIFY(qAbs(f.canvas->placement().zoom - 0.75) < 1e-9);
        QCOMPARE(f.model(0)->x, x);
    }

    // The handles are hit where they are drawn, at the canvas zoom, not the document's scale.
    void handlesAfterPinchAreHitWhereDrawn_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRectF>("expected");
        // Zoom 0.5 after the pinch: a 20-pixel pointer move is 40 canvas pixels.
        QTest::newRow("bottom-right") << int(EditorHandle::BR) << QPoint(20, 20)
                                      << QRectF(100, 100, 240, 100);
        QTest::newRow("right") << int(EditorHandle::R) << QPoint(20, 0) << QRectF(100, 100, 240, 60);
        QTest::newRow("top-left") << int(EditorHandle::TL) << QPoint(-20, -20)
                                  << QRectF(60, 60, 240, 100);
    }
    void handlesAfterPinchAreHitWhereDrawn()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, move);
        QFETCH(QRectF, expected);
        Fixture f(1, QSize(840, 640), true);
        f.addShapes({QRectF(100, 100, 200, 60)});
        f.nativePinch({{QPointF(420, 320), -0.5}});
        QCOMPARE(f.canvas->placement().zoom, 0.5);
        QCOMPARE(f.controller.value()->scale, 1.0);
        QTest::mouseClick(f.canvas.get(), Qt::LeftButton, {}, f.window(QPointF(200, 130)));
        QVERIFY(f.model(0)->isSelected);
        const QRectF box(100, 100, 200, 60);
        const QPointF centre = EditorCanvasGeometry::handleCentre(box, EditorHandle(handle));
        const QPoint from = f.window(centre + (box.center() - centre) * 0.02);
        f.drag(from, from + move);
        const ElementConfigPtr m = f.model(0);
        QCOMPARE(QRectF(m->x, m->y, m->width, m->height), expected);
    }
};

QTEST_MAIN(LabelEditorWidgetTest)
#include "tst_label_editor_widget.moc"
