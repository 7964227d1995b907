// Lifetimes, change signals and budgets of the document controller as a screen uses them: the
// owner may destroy the controller before its views, a second canvas may come and go, and a file
// may be built to hurt.
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/editor/text_element_input_widget.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/image/image_element_controller.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/shape/shape_element_controller.h>
#include <zuno_editor/element/shape/shape_element_widget.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/exception/editor_exception.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/public/decoded_picture_cache.h>
#include <zuno_editor/public/image_utils.h>
#include <zuno_editor/utils/timer_utils.h>

#include <coroutine_wait.h>
#include <loopback_server.h>
#include <picture_fixture.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

using namespace zuno::editor;
using testsupport::httpOk;
using testsupport::LoopbackServer;

namespace {

LabelEditorConfigPtr lifetimeLabel(double width = 50, double height = 30, QStringList canvas = {})
{
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = width;
    document->height = height;
    document->canvasImageUrlList = std::move(canvas);
    return document;
}

std::unique_ptr<LabelEditorConfigController> makeLifetimeController(LabelEditorConfigPtr document = lifetimeLabel())
{
    return std::make_unique<LabelEditorConfigController>(std::move(document),
                                                         nullptr,
                                                         nullptr,
                                                         LabelEditorConfigController::Options{
                                                             .canvasCanMove = false});
}

ElementConfigPtr shapeAt(const QRectF &box)
{
    auto s = std::make_shared<ShapeElementConfig>();
    s->x = box.x();
    s->y = box.y();
    s->width = box.width();
    s->height = box.height();
    s->minWidth = s->minHeight = 10;
    s->showTOpe = s->showLOpe = s->showROpe = s->showBOpe = true;
    s->showTLOpe = s->showTROpe = s->showBLOpe = s->showBROpe = true;
    return s;
}

QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A canvas of 840 x 640 for a 50 x 30 mm label: the label box is 800 x 480 at (20, 20).
std::unique_ptr<LabelEditorWidget> showCanvas(LabelEditorConfigController &controller,
                                              QSize area = QSize(840, 640))
{
    auto canvas = std::make_unique<LabelEditorWidget>(controller);
    canvas->resize(area);
    canvas->show();
    return canvas;
}

// A picture whose every pixel differs from its neighbours, so that decodes at other sizes show.
QImage detailedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 6 % 256, y * 12 % 256, (x * y) % 256));
        }
    }
    return image;
}

QPoint at(const LabelEditorWidget &canvas, QPointF canvasPoint)
{
    return canvas.placement().toArea(canvasPoint).toPoint();
}

QByteArray dateTemplate(const QByteArray &dayOffset)
{
    return "<KvqLable><FileInfo><Height>30</Height><Width>50</Width></FileInfo><ObjectList>"
           "<DrawObject><Type>Text</Type><StartX>1</StartX><StartY>2</StartY><Width>30</Width>"
           "<Height>5</Height><Data>x</Data><TimeText>yes</TimeText><TimeType>0</TimeType>"
           "<TimeFormatString>yyyy</TimeFormatString><DayOffset>"
           + dayOffset
           + "</DayOffset><Font FontSize=\"2\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
             "</ObjectList></KvqLable>";
}

// A shape whose view counts the times it draws its content.
class CountedShapeWidget final : public ShapeElementWidget
{
public:
    using ShapeElementWidget::ShapeElementWidget;
    static inline int contentPaints = 0;
    void drawContent(QPainter &painter, const QSizeF &size) override
    {
        ++contentPaints;
        ShapeElementWidget::drawContent(painter, size);
    }
};

class CountedShapeConfig final : public ShapeElementConfig
{
public:
    explicit CountedShapeConfig(const ShapeElementConfig &shape)
        : ShapeElementConfig(shape)
    {}
    std::shared_ptr<BaseElementWidget> toElementWidget() const override
    {
        return std::make_shared<CountedShapeWidget>(
            std::make_unique<ShapeElementController>(shared_from_this()), isSelected);
    }
};

ElementConfigPtr countedShapeAt(const QRectF &box)
{
    return std::make_shared<CountedShapeConfig>(
        *std::static_pointer_cast<const ShapeElementConfig>(shapeAt(box)));
}

} // namespace

class EditorLifetimesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A screen owning the controller as a member and the canvas as a child destroys the
    // controller first: the canvas, its selection box and the in-place input detach and no
    // later paint, click or keystroke reaches the freed controller.
    void controllerDestroyedBeforeItsCanvas()
    {
        QWidget screen;
        auto controller = makeLifetimeController();
        auto *canvas = new LabelEditorWidget(*controller, &screen);
        canvas->resize(840, 640);
        screen.resize(840, 640);
        screen.show();
        controller->addConfigList({shapeAt(QRectF(100, 100, 80, 40))});
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at(*canvas, QPointF(140, 120)));
        QCOMPARE(controller->selectElementList().size(), 1);
        controller->addTextElement();
        controller->getElementList().last()->controller().updateIsInput(true);
        QVERIFY(canvas->textInputWidget());
        auto *field = canvas->textInputWidget()->findChild<QPlainTextEdit *>();
        QVERIFY(field);
        const auto kept = std::dynamic_pointer_cast<const TextElementConfig>(
            controller->value()->elementConfigList.last());
        QVERIFY(kept && kept->editorConfigController.get());

        controller.reset();
        QCOMPARE(canvas->controller(), nullptr);
        // A model kept elsewhere no longer reaches the freed document.
        QCOMPARE(kept->editorConfigController.get(), nullptr);
        QTest::keyClicks(field, QStringLiteral("ab"));
        canvas->grab();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(150, 130));
        QTest::mouseMove(canvas, QPoint(250, 230));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(250, 230));
        canvas->resize(600, 400);
        QTest::qWait(20);
        QVERIFY(!canvas->textInputWidget());
    }

    // The editor closes while the label picture waits for its canvas picture: the rendering
    // ends from what it took at the start, and nothing waits in a nested event loop.
    void editorClosedDuringCanvasImage()
    {
        LoopbackServer server([](const QByteArray &) { return httpOk(png(QSize(20, 10), Qt::red)); });
        auto controller = makeLifetimeController(lifetimeLabel(50, 30, {server.url(QStringLiteral("/ground.png")).toString()}));
        controller->addConfigList({shapeAt(QRectF(100, 100, 80, 40))});
        auto rendering = FileReadWriteUtils::generateCanvasImage(controller.get());
        QCOMPARE(server.requests, 0);
        controller.reset();
        QImage image;
        QVERIFY(image.loadFromData(QCoro::waitFor(std::move(rendering)), "PNG"));
        QCOMPARE(server.requests, 1);
        QCOMPARE(image.size(), QSize(500, 300));
        QCOMPARE(image.pixelColor(250, 20), QColor(Qt::red));
    }

    // A date read with an offset past the calendar used to throw inside the one-second clock and
    // end the program; the reader refuses it with a clear error, and the largest offset it takes
    // ticks on a shown canvas.
    void farDayOffsetOnAShownCanvas()
    {
        auto controller = makeLifetimeController();
        const auto canvas = showCanvas(*controller);
        try {
            DataModelAppUtils::initEditorConfigController(*controller, dateTemplate("2000000000"));
            QFAIL("the offset was read");
        } catch (const TemplateReadError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("\"DayOffset\" of 2000000000 days")), e.what());
        }
        QVERIFY(controller->value()->elementConfigList.isEmpty());

        DataModelAppUtils::initEditorConfigController(
            *controller, dateTemplate(QByteArray::number(TemplateLimits::maxDayOffset)));
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        TimerUtils::instance().tickNow();
        const auto date = std::dynamic_pointer_cast<const DateElementConfig>(
            controller->value()->elementConfigList.value(0));
        QVERIFY(date);
        QVERIFY2(date->content.toLongLong() > 240000, qPrintable(date->content));
    }

    // A preview canvas on another controller comes and goes: the editor keeps its ratio, its
    // hit tests and its ticking dates.
    void secondCanvasLeavesTheFirstAlone()
    {
        auto editor = makeLifetimeController();
        const auto canvas = showCanvas(*editor);
        editor->addConfigList({shapeAt(QRectF(600, 380, 80, 40))});
        editor->addDateElement();
        QCOMPARE(editor->getCanvasRatio(), 16.0);
        {
            auto preview = makeLifetimeController(lifetimeLabel(100, 20));
            const auto second = showCanvas(*preview, QSize(340, 200));
            QCOMPARE(preview->getCanvasRatio(), 3.0);
            QCOMPARE(editor->getCanvasRatio(), 16.0);
            QCOMPARE(TimerUtils::instance().userCount(), 2);
        }
        QCOMPARE(editor->getCanvasRatio(), 16.0);
        QVERIFY(TimerUtils::instance().isRunning());
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at(*canvas, QPointF(640, 400)));
        QCOMPARE(editor->selectElementList().size(), 1);
        QVERIFY(editor->selectElementList().first()->controller().valueAs<ShapeElementConfig>());
    }

    // Undo brings a deleted date back ticking; redo takes it away again.
    void undoneDeleteTicksAgain()
    {
        auto controller = makeLifetimeController();
        controller->addDateElement();
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        controller->removeSelected();
        QCOMPARE(TimerUtils::instance().callbackCount(), 0);
        controller->undo();
        QCOMPARE(TimerUtils::instance().callbackCount(), 1);
        controller->redo();
        QCOMPARE(TimerUtils::instance().callbackCount(), 0);
    }

    // The clock changes a selected date every second: the document changes, the selection not.
    void idleClockChangesNoSelection()
    {
        auto controller = makeLifetimeController();
        const auto canvas = showCanvas(*controller);
        controller->addDateElement();
        QCoreApplication::processEvents();
        QSignalSpy selection(controller.get(), &LabelEditorConfigController::selectionChanged);
        QSignalSpy document(controller.get(), &LabelEditorConfigController::documentChanged);
        for (int i = 0; i < 5; ++i) {
            TimerUtils::instance().tickNow();
            QCoreApplication::processEvents();
        }
        QCOMPARE(selection.count(), 0);
        QCOMPARE(document.count(), 5);
    }

    // A drag changes the element at every step; the screen hears of it once, at its end, and the
    // undo availability once.
    void oneDragOneDocumentChange()
    {
        auto controller = makeLifetimeController();
        const auto canvas = showCanvas(*controller);
        controller->addConfigList({shapeAt(QRectF(100, 100, 80, 40))});
        QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at(*canvas, QPointF(140, 120)));
        QCoreApplication::processEvents();
        QSignalSpy document(controller.get(), &LabelEditorConfigController::documentChanged);
        QSignalSpy selection(controller.get(), &LabelEditorConfigController::selectionChanged);
        QSignalSpy history(controller.get(), &LabelEditorConfigController::undoRedoChanged);
        QPoint pointer = at(*canvas, QPointF(140, 120));
        QTest::mousePress(canvas.get(), Qt::LeftButton, {}, pointer);
        for (int i = 0; i < 10; ++i) {
            pointer += QPoint(8, 4);
            QTest::mouseMove(canvas.get(), pointer);
            QCoreApplication::processEvents();
        }
        QCOMPARE(document.count(), 0);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, pointer);
        QCoreApplication::processEvents();
        QCOMPARE(document.count(), 1);
        QCOMPARE(selection.count(), 0);
        QVERIFY(history.count() <= 1);
        QVERIFY(controller->canUndo());
        QVERIFY(controller->getElementList().first()->controller().value()->x > 150);
    }

    // The box of an image resize is the user's edit: the record taken right after it holds it,
    // whenever the sharper picture arrives.
    void undoKeepsAnImageResize()
    {
        auto controller = makeLifetimeController();
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = QString::fromLatin1(png(QSize(40, 20), Qt::blue).toBase64());
        image->uiImage = DecodedPicture(image->imageData, QSize(40, 20));
        image->x = 10;
        image->y = 10;
        image->width = 40;
        image->height = 20;
        image->minWidth = image->minHeight = 5;
        controller->addConfigList({image});
        auto *element = dynamic_cast<ImageElementController *>(
            &controller->getElementList().first()->controller());
        QVERIFY(element);
        element->updateWidth(80);
        controller->addRecords(); // as the end of the drag does
        QCOMPARE(element->config()->width, 80.0);
        controller->undo();
        QCOMPARE(element->config()->width, 40.0);
        controller->redo();
        QCOMPARE(element->config()->width, 80.0);
        QTRY_COMPARE(element->config()->uiImage.size(), QSize(80, 20));
        QCOMPARE(element->config()->width, 80.0);
    }

    // Undo and redo after resizes give back each box with its picture; a picture the cache has
    // let go is decoded again, pixel for pixel, and one still held is not.
    void undoRedoBringBackPicturesAfterEviction()
    {
        auto controller = makeLifetimeController();
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = PictureFixture::pngBase64(detailedPicture(QSize(40, 20)));
        image->uiImage = DecodedPicture(image->imageData, QSize(40, 20));
        image->width = 40;
        image->height = 20;
        image->minWidth = image->minHeight = 5;
        controller->addConfigList({image});
        const ElementWidgetPtr view = controller->getElementList().first();
        auto &element = dynamic_cast<ImageElementController &>(view->controller());
        for (double width : {80.0, 120.0}) {
            element.updateWidth(width);
            testsupport::await(element.lastResize());
            controller->addRecords();
        }
        QCOMPARE(element.config()->uiImage.size(), QSize(120, 20));

        DecodedPictureCache &cache = DecodedPictureCache::shared();
        cache.clear();
        const int decodes = cache.decodeCount();
        struct Step
        {
            bool undo;
            int width;
            int decodes;
        };
        for (const Step step : {Step{true, 80, 1}, Step{true, 40, 2}, Step{false, 80, 2}, Step{false, 120, 3}}) {
            step.undo ? controller->undo() : controller->redo();
            const ImageElementConfigPtr model = element.config();
            QCOMPARE(model->width, double(step.width));
            QCOMPARE(model->uiImage.size(), QSize(step.width, 20));
            QImage drawn(step.width, 20, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            view->drawContent(painter, QSizeF(step.width, 20));
            painter.end();
            const QImage decoded = ImageUtils::decodeBase64WithSize(model->imageData, QSize(step.width, 20));
            QCOMPARE(drawn, decoded.convertToFormat(drawn.format()));
            QCOMPARE(cache.decodeCount(), decodes + step.decodes);
        }
    }

    // Picture work still running when the document controller goes (and the element controllers
    // with it) ends without touching them: nothing freed is used, nothing is added or recorded.
    void pictureWorkOutlivesItsController_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("requests");
        QTest::newRow("add image from address") << QStringLiteral("add") << 1;
        QTest::newRow("local image path") << QStringLiteral("local") << 0;
        QTest::newRow("cloud image path") << QStringLiteral("cloud") << 1;
        QTest::newRow("fit canvas") << QStringLiteral("fit") << 0;
        QTest::newRow("element resize") << QStringLiteral("resize") << 0;
    }

    void pictureWorkOutlivesItsController()
    {
        QFETCH(QString, operation);
        QFETCH(int, requests);
        // Large enough that decoding it outlasts the start of the operation.
        const QByteArray picture = png(QSize(1600, 1600), Qt::darkGreen);
        LoopbackServer server([picture](const QByteArray &) { return httpOk(picture); });
        const QString address = server.url(QStringLiteral("/picture.png")).toString();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        file.close();

        auto controller = makeLifetimeController();
        auto image = std::make_shared<ImageElementConfig>();
        image->imageData = QString::fromLatin1(picture.toBase64());
        image->width = image->height = 40;
        image->minWidth = image->minHeight = 5;
        controller->addConfigList({image});
        controller->selectAllElement();
        auto &element = dynamic_cast<ImageElementController &>(controller->getElementList().first()->controller());

        const QHash<QString, std::function<QCoro::Task<>()>> operations{
            {QStringLiteral("add"), [&] { return controller->addImageElement(false, {}, address); }},
            {QStringLiteral("local"), [&] { return controller->updateImageElementLocalImagePath(path); }},
            {QStringLiteral("cloud"), [&] { return controller->updateImageElementCloudImagePath(address); }},
            {QStringLiteral("fit"), [&] { return controller->updateImageElementFitCanvas(); }},
            {QStringLiteral("resize"), [&] {
                 element.updateWidth(1200);
                 return element.lastResize();
             }},
        };
        QCoro::Task<> running = operations.value(operation)();
        QVERIFY(!running.isReady());
        controller.reset();
        testsupport::await(std::move(running));
        QCOMPARE(server.requests, requests);
    }

    // The canvas keeps what each element drew: a repaint, a move or a selection draws no content
    // again (no symbol encoded, no text laid out); a new size draws that one element once.
    void repaintsReuseDrawnContent()
    {
        auto controller = makeLifetimeController();
        const auto canvas = showCanvas(*controller);
        controller->addConfigList({countedShapeAt(QRectF(100, 100, 80, 40)),
                                   countedShapeAt(QRectF(300, 100, 80, 40))});
        canvas->grab();
        CountedShapeWidget::contentPaints = 0;
        canvas->grab();
        QCOMPARE(CountedShapeWidget::contentPaints, 0);
        BaseElementController &first = controller->getElementList().first()->controller();
        first.updateXY(120, 110);
        QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at(*canvas, QPointF(340, 120)));
        canvas->grab();
        QCOMPARE(CountedShapeWidget::contentPaints, 0);
        first.updateWidth(120);
        canvas->grab();
        QCOMPARE(CountedShapeWidget::contentPaints, 1);
    }

    void historyKeepsItsCap()
    {
        auto controller = makeLifetimeController();
        controller->addConfigList({shapeAt(QRectF(10, 10, 40, 40))});
        for (int i = 0; i < 1000; ++i) {
            controller->updateCanvasImageIndex(i % 2);
        }
        QCOMPARE(int(controller->recordList().size()), LabelEditorConfigController::maxUndoSteps + 1);
        int undone = 0;
        while (controller->canUndo()) {
            controller->undo();
            ++undone;
        }
        QCOMPARE(undone, LabelEditorConfigController::maxUndoSteps - 1);
        QCOMPARE(controller->value()->elementConfigList.size(), 1);
    }

    // Pictures stretched over large boxes of a large label: the decoded pixels of one file stay
    // within its budget, with a clear error.
    void picturesBeyondTheFileBudget()
    {
        const QByteArray data = png(QSize(4, 4), Qt::green).toBase64();
        QByteArray objects;
        for (int i = 0; i < 3; ++i) {
            objects += "<DrawObject><Type>Image</Type><Width>600</Width><Height>600</Height><Data>" + data
                       + "</Data></DrawObject>";
        }
        const auto parsed = DataModelAppUtils::parseTemplate(
            "<KvqLable><FileInfo><Height>1000</Height><Width>1000</Width></FileInfo><ObjectList>" + objects
            + "</ObjectList></KvqLable>");
        try {
            DataModelAppUtils::getElementList(parsed, {.ratio = 10});
            QFAIL("the pictures were read");
        } catch (const TemplateReadError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("more than 67108864 pixels")), e.what());
        }
    }
};

QTEST_MAIN(EditorLifetimesTest)
#include "tst_editor_lifetimes.moc"
