// A design saved by the template writer and opened again by the reader, both through a document
// controller: the elements come back where they were and as large as they were (lengths move
// only by the file's two-decimal rule), however wide the editor made them; rounded corners and icons stay what they were, and designs without either are
// written as before.
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/shape/shape_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/public/barcode_utils.h>

#include <coroutine_wait.h>
#include <loopback_server.h>
#include <picture_fixture.h>
#include <test_files.h>

#include <QTemporaryDir>
#include <QTest>

#include <typeinfo>

using namespace zuno::editor;

namespace {

// Canvas pixels per millimetre of a 50 mm label on the editor's screen.
constexpr double screenRatio = 16.5;

std::unique_ptr<LabelEditorConfigController> screenController(double widthMm = 50, double heightMm = 30)
{
    auto config = std::make_shared<LabelEditorConfig>();
    config->width = widthMm;
    config->height = heightMm;
    LabelEditorConfigController::Options options;
    options.isUploadTemplate = true;
    options.printPxPoint = screenRatio;
    return std::make_unique<LabelEditorConfigController>(
        config, [](ChoiceMode) {}, [](const QList<ElementWidgetPtr> &) {}, options);
}

// Saves `from` to `path` and opens the file in a new controller of the same label.
std::unique_ptr<LabelEditorConfigController> saveAndReopen(const LabelEditorConfigController &from, const QString &path)
{
    if (FileReadWriteUtils::saveTemplateFile(from, path) != path) {
        qFatal("the template was not written");
    }
    auto to = screenController(from.value()->width, from.value()->height);
    DataModelAppUtils::getEditorConfigControllerWithFilePath(*to, path);
    return to;
}

template<typename T>
std::shared_ptr<const T> lastOf(const LabelEditorConfigController &c)
{
    return c.getElementList().last()->controller().valueAs<T>();
}

// Where the boxes of two designs differ by more than the file's rounding (0.01 mm), or "".
QString movedBoxes(const LabelEditorConfigController &a, const LabelEditorConfigController &b)
{
    const QList<ElementConfigPtr> before = a.documentElementList();
    const QList<ElementConfigPtr> after = b.documentElementList();
    if (before.size() != after.size()) {
        return QStringLiteral("%1 elements became %2").arg(before.size()).arg(after.size());
    }
    const double rounding = 0.01 * screenRatio + 1e-6;
    QStringList moved;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const BaseElementConfig &p = *before[i];
        const BaseElementConfig &q = *after[i];
        const QRectF r(p.x, p.y, p.width, p.height);
        const QRectF s(q.x, q.y, q.width, q.height);
        if (typeid(p) != typeid(q) || std::abs(r.x() - s.x()) > rounding || std::abs(r.y() - s.y()) > rounding
            || std::abs(r.width() - s.width()) > rounding || std::abs(r.height() - s.height()) > rounding) {
            QString line;
            QDebug(&line) << i << typeid(p).name() << r << "->" << typeid(q).name() << s;
            moved.append(line);
        }
    }
    return moved.join(QLatin1String("; "));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TemplateRoundTripTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every kind as the editor adds it, saved and opened again three times at the editor's
    // canvas ratio: on each save no box moves or changes size beyond the file's rounding.
    void newElementsKeepTheirBoxes()
    {
        const QImage picture = PictureFixture::solid(QSize(30, 60), Qt::magenta);
        ::testsupport::LoopbackServer server([&](const QByteArray &) {
            return ::testsupport::httpOk(QByteArray::fromBase64(PictureFixture::pngBase64(picture).toLatin1()));
        });
        auto c = screenController();
        c->addTextElement();
        c->addDateElement();
        c->addBarCodeElement();
        ::testsupport::await(c->addQRCodeElement());
        ::testsupport::await(c->addImageElement(false, {}, server.url(QStringLiteral("/p.png")).toString()));
        ::testsupport::await(c->addImageElement(true, {}, server.url(QStringLiteral("/p.png")).toString()));
        for (LineDirection d : {LineDirection::Horizontal, LineDirection::Vertical, LineDirection::LeanInLeft}) {
            c->addLineElement(d);
        }
        for (ShapeType s : {ShapeType::Rect, ShapeType::FillRect, ShapeType::RoundRect, ShapeType::Rhombus,
                            ShapeType::Oval, ShapeType::Triangle}) {
            c->addShapeElement(s);
        }
        c->addTableElement();
        QCOMPARE(c->getElementList().size(), 16);

        std::unique_ptr<LabelEditorConfigController> previous = std::move(c);
        for (int save = 0; save < 3; ++save) {
            const QString path = m_dir.filePath(QStringLiteral("new_%1.tkvqs").arg(save));
            auto reopened = saveAndReopen(*previous, path);
            const QString moved = movedBoxes(*previous, *reopened);
            QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("save %1: %2").arg(save).arg(moved)));
            previous = std::move(reopened);
        }
    }

    // The widest element of each kind the editor makes, saved and opened again: the reader
    // takes what the writer wrote, whatever its width on the label.
    void widestElementsReopen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("fontMm");
        // 140 characters on one line of a 50 mm label, in letters 16 mm high: about a metre.
        QTest::newRow("one-line text of 140 characters") << QStringLiteral("text") << 140 << 16.0;
        QTest::newRow("one-line text of 5000 characters") << QStringLiteral("text") << 5000 << 0.0;
        QTest::newRow("CODE 128 of the most characters, large text") << QStringLiteral("barcode") << 0 << 100.0;
        QTest::newRow("table of the most columns") << QStringLiteral("table") << 0 << 0.0;
    }
    void widestElementsReopen()
    {
        QFETCH(QString, kind);
        QFETCH(int, length);
        QFETCH(double, fontMm);
        auto c = screenController();
        if (kind == QLatin1String("text")) {
            c->addTextElement();
            c->updateTextElementWrap(false);
            if (fontMm > 0) {
                c->updateTextElementFontSize(fontMm * screenRatio);
            }
            QString content;
            for (int i = 0; content.size() < length; ++i) {
                content += QStringLiteral("Label %1 ").arg(i);
            }
            c->updateTextElementContent(content.left(length));
        } else if (kind == QLatin1String("barcode")) {
            c->addBarCodeElement();
            // The longest content the symbology takes, up to 4,000 characters; the box grows to
            // its text, and again to the text in letters 100 mm high. Each check encodes the
            // whole content, so the limit is looked for by halves.
            const auto takes = [](int letters) {
                return BarcodeUtils::barcodeEncodingEnabledWithContent(
                    QStringLiteral("1") + QString(letters, QLatin1Char('A')), BarCodeEnumType::Code128);
            };
            int most = 0;
            int beyond = 4000;
            while (beyond - most > 1) {
                const int letters = (most + beyond) / 2;
                (takes(letters) ? most : beyond) = letters;
            }
            const QString content = QStringLiteral("1") + QString(most, QLatin1Char('A'));
            auto &code = dynamic_cast<BarCodeConfigController &>(c->getElementList().last()->controller());
            c->barcodeElementUpdateDataSourceContent(code, content, 0);
            code.updateHeight(400 * screenRatio);
            c->updateBarCodeElementFontSize(fontMm * screenRatio);
        } else {
            c->addTableElement();
            auto &table = dynamic_cast<TableElementController &>(c->getElementList().last()->controller());
            int columns = 2;
            for (; columns < 2000; ++columns) {
                const double before = table.config()->width;
                table.addColumn();
                if (table.config()->width == before) {
                    break;
                }
            }
            QVERIFY2(columns < 2000, "the table took every column it was given");
        }
        const ElementConfigPtr made = c->getElementList().last()->controller().value();
        // Wider than ten labels: the files the reader once refused.
        QVERIFY2(made->width > 10 * 50 * screenRatio, qPrintable(QString::number(made->width / screenRatio)));

        const QString path = m_dir.filePath(QStringLiteral("wide.tkvqs"));
        std::unique_ptr<LabelEditorConfigController> reopened;
        try {
            reopened = saveAndReopen(*c, path);
        } catch (const TemplateReadError &e) {
            QFAIL(e.what());
        }
        const QString moved = movedBoxes(*c, *reopened);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
    }

    // A rounded rectangle keeps its corner radius and an icon stays an icon; neither value is
    // written where the reader's assumption (square corners, a plain picture) is right, so such
    // designs are written as before.
    void roundedCornersAndIconsKept()
    {
        const QImage picture = PictureFixture::solid(QSize(30, 60), Qt::magenta);
        ::testsupport::LoopbackServer server([&](const QByteArray &) {
            return ::testsupport::httpOk(QByteArray::fromBase64(PictureFixture::pngBase64(picture).toLatin1()));
        });
        auto c = screenController();
        c->addShapeElement(ShapeType::RoundRect);
        c->updateShapeElementRadius(23);
        c->addShapeElement(ShapeType::Rect);
        ::testsupport::await(c->addImageElement(true, {}, server.url(QStringLiteral("/p.png")).toString()));
        ::testsupport::await(c->addImageElement(false, {}, server.url(QStringLiteral("/p.png")).toString()));
        const QString path = m_dir.filePath(QStringLiteral("kept.tkvqs"));
        auto reopened = saveAndReopen(*c, path);
        const QList<ElementConfigPtr> list = reopened->documentElementList();
        QCOMPARE(list.size(), 4);
        const auto rounded = std::dynamic_pointer_cast<const ShapeElementConfig>(list[0]);
        QVERIFY(rounded && rounded->shapeType == ShapeType::RoundRect);
        QVERIFY2(std::abs(rounded->radius - 23) <= 0.01 * screenRatio, qPrintable(QString::number(rounded->radius)));
        const auto square = std::dynamic_pointer_cast<const ShapeElementConfig>(list[1]);
        QCOMPARE(square->radius, 0.0);
        const auto icon = std::dynamic_pointer_cast<const ImageElementConfig>(list[2]);
        QVERIFY(icon && icon->isIcon);
        const auto plain = std::dynamic_pointer_cast<const ImageElementConfig>(list[3]);
        QVERIFY(plain && !plain->isIcon);
        // One corner radius and one icon flag, on the elements that need them.
        const QString text = QString::fromUtf8(fileBytes(path));
        QCOMPARE(text.count(QStringLiteral("<CornerRadius>")), 1);
        QCOMPARE(text.count(QStringLiteral("<Icon>yes</Icon>")), 1);
        QVERIFY(text.indexOf(QStringLiteral("<CornerRadius>")) < text.indexOf(QStringLiteral("<Type>Rectangle</Type>")));

        // Without them the text is what it was: the rectangle and the picture alone, and the
        // rounded rectangle with square corners, carry no new value.
        auto without = screenController();
        without->addShapeElement(ShapeType::RoundRect);
        without->updateShapeElementRadius(0);
        without->addShapeElement(ShapeType::Rect);
        ::testsupport::await(without->addImageElement(false, {}, server.url(QStringLiteral("/p.png")).toString()));
        const QString plainText = DataModelAppUtils::builderXml(*without);
        QVERIFY(!plainText.contains(QLatin1String("CornerRadius")));
        QVERIFY(!plainText.contains(QLatin1String("<Icon>")));
    }
};

QTEST_MAIN(TemplateRoundTripTest)
#include "tst_template_round_trip.moc"
