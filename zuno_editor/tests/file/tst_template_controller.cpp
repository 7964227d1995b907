/*
 * Loads the hand-written golden template into a live off-screen editor controller and checks what
 * reaches it: label fields, elements, listeners and the link from text elements back to the
 * controller. It also saves and reloads through the controller. An error among the elements still
 * applies the label but adds no element, while an error in FileInfo leaves the controller's config
 * untouched. The controller renders its canvas to PNG bytes and to a file. Each test builds its
 * own controller with offscreenController, so the tests share no state.
 */
#include <test_files.h>
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {

// The same golden file that tst_template_file compares byte for byte against the writer.
const QString golden = QStringLiteral(TEST_DATA_DIR "/file/golden.tkvq");

// An off-screen controller at 8 px/mm on an empty 10 x 10 mm label.
std::unique_ptr<LabelEditorConfigController> offscreenController()
{
    auto config = std::make_shared<LabelEditorConfig>();
    // The starting 10 x 10 mm differs from the golden 40 x 30 mm, so a width of 40 after loading
    // proves the file's label was applied.
    config->width = 10;
    config->height = 10;
    LabelEditorConfigController::Options options;
    options.isUploadTemplate = true;
    // At 8 px/mm a 40 x 30 mm label renders as 320 x 240 px, as the render test expects.
    options.printPxPoint = 8;
    return std::make_unique<LabelEditorConfigController>(
        config, [](ChoiceMode) {}, [](const QList<ElementWidgetPtr> &) {}, options);
}

} // namespace

class TemplateControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsIntoTheController()
    {
        auto controller = offscreenController();
        int notified = 0;
        // Counts change notifications, so the load must notify listeners at least once.
        controller->addListener([&] { ++notified; });
        DataModelAppUtils::getEditorConfigControllerWithFilePath(*controller, golden);
        const LabelEditorConfig &config = *controller->value();
        QCOMPARE(config.width, 40.0);
        QCOMPARE(config.row, 2);
        QCOMPARE(config.canvasImageUrlList.size(), 2);
        QVERIFY(config.labelName.isEmpty()); // the name is not applied
        QCOMPARE(controller->getElementList().size(), 8);
        QVERIFY(notified >= 1);
        // Element-value sources find their element through the controller.
        const auto text = std::dynamic_pointer_cast<const TextElementConfig>(config.elementConfigList[0]);
        // The back link is compared as the ElementDocument interface that the reader fills in for
        // text elements.
        QCOMPARE(text->editorConfigController.get(), static_cast<ElementDocument *>(controller.get()));
    }

    // Written again, the document reads back with the same kinds and ids.
    void savesAndReloads()
    {
        QTemporaryDir dir;
        auto first = offscreenController();
        DataModelAppUtils::getEditorConfigControllerWithFilePath(*first, golden);
        const QString path = dir.filePath(QStringLiteral("again.tkvqs"));
        // saveTemplateFile returns the path on success. Although the name ends in .tkvqs, the
        // bytes equal builderXml, so the file is plain XML, not a container.
        QCOMPARE(FileReadWriteUtils::saveTemplateFile(*first, path), path);
        QCOMPARE(readFile(path), DataModelAppUtils::builderXml(*first).toUtf8());
        auto second = offscreenController();
        DataModelAppUtils::getEditorConfigControllerWithFilePath(*second, path);
        const auto a = first->documentElementList();
        const auto b = second->documentElementList();
        QCOMPARE(b.size(), a.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            // typeid names compare the dynamic element kinds, not only the shared base.
            QCOMPARE(typeid(*b[i]).name(), typeid(*a[i]).name());
            QCOMPARE(b[i]->elementId, a[i]->elementId);
        }
    }

    void errorAfterTheLabelAddsNoElement_data()
    {
        QTest::addColumn<QByteArray>("objects");
        QTest::newRow("text without font") << QByteArray("<DrawObject><Type>Text</Type></DrawObject>");
        QTest::newRow("bad source type")
            << QByteArray("<DrawObject><Type>QRcode</Type><DataSourceList><value Type=\"9\"/></DataSourceList></DrawObject>");
        QTest::newRow("two types") << QByteArray("<DrawObject><Type>Line</Type><Type>Line</Type></DrawObject>");
    }
    void errorAfterTheLabelAddsNoElement()
    {
        QFETCH(QByteArray, objects);
        auto controller = offscreenController();
        // The Line before the bad object is valid. An empty element list after the throw therefore
        // shows that no element is added partway.
        const QByteArray bytes = "<KvqLable><FileInfo><Height>30</Height><Width>40</Width><Rows>2</Rows></FileInfo>"
                                 "<ObjectList><DrawObject><Type>Line</Type><EndX>5</EndX></DrawObject>"
                                 + objects + "</ObjectList></KvqLable>";
        QVERIFY_THROWS_EXCEPTION(TemplateReadError, DataModelAppUtils::initEditorConfigController(*controller, bytes));
        // These values are the file's, not the 10 x 10 mm start: the label is applied before the
        // element error is thrown.
        QCOMPARE(controller->value()->width, 40.0);
        QCOMPARE(controller->value()->height, 30.0);
        QCOMPARE(controller->value()->row, 2);
        QVERIFY(controller->documentElementList().isEmpty());
        QVERIFY(controller->getElementList().isEmpty());
    }

    void errorBeforeTheLabelChangesNothing()
    {
        auto controller = offscreenController();
        const auto before = controller->value();
        QVERIFY_THROWS_EXCEPTION(TemplateReadError,
                                 DataModelAppUtils::initEditorConfigController(
                                     *controller, "<KvqLable><FileInfo><Height>30</Height><Width>40</Width>"
                                                  "<Columns>x</Columns></FileInfo></KvqLable>"));
        // Still the very config object held before, not merely an equal one: a FileInfo error
        // replaces nothing.
        QCOMPARE(controller->value(), before);
    }

    void rendersThroughItsViews()
    {
        QTemporaryDir dir;
        auto controller = offscreenController();
        DataModelAppUtils::getEditorConfigControllerWithFilePath(*controller, golden);
        // Without the golden label's web canvas pictures: white ground.
        controller->setValue(controller->value()->copyWith({.canvasImageUrlList = QStringList()}));
        QImage image;
        QVERIFY(image.loadFromData(QCoro::waitFor(FileReadWriteUtils::generateCanvasImage(controller.get())), "PNG"));
        // Worked: 40 x 30 mm at 8 px/mm.
        QCOMPARE(image.size(), QSize(320, 240));
        QCOMPARE(image.pixelColor(319, 0), QColor(Qt::white));
        // The locked barcode at 10 mm, 1 mm paints like any other element.
        int ink = 0;
        // Column x = 100 px is 12.5 mm, and rows 8 to 47 span 1 mm to 6 mm. Both lie inside the
        // barcode box, which starts at 10 mm and is 5 mm wide.
        for (int y = 8; y < 48; ++y) {
            ink += qGray(image.pixel(100, y)) < 128;
        }
        QVERIFY(ink > 0);
        const QString path = dir.filePath(QStringLiteral("label.png"));
        QCOMPARE(QCoro::waitFor(FileReadWriteUtils::saveCanvasImage(controller.get(), path)), path);
        QCOMPARE(QImage(path).size(), QSize(320, 240));
        // A missing folder is not created; the save returns an empty string instead.
        QCOMPARE(QCoro::waitFor(FileReadWriteUtils::saveCanvasImage(
                     controller.get(), dir.filePath(QStringLiteral("no/dir/x.png")))),
                 QString());
    }
};

QTEST_MAIN(TemplateControllerTest)
#include "tst_template_controller.moc"
