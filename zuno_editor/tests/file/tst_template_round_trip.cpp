// A design saved by the template writer and opened again by the reader, both through a document
// controller: the elements come back where they were and as large as they were (lengths move
// only by the file's two-decimal rounding, once), however wide the editor made them; saving again
// without an edit writes the same bytes; rounded corners and icons stay what they were, and
// designs without either are written as before.
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/line/line_element_config.h>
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

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <typeinfo>
#include <vector>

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

// The lengths the property panels show for an element, in millimetres, with their names.
QList<std::pair<QString, double>> panelLengths(const BaseElementConfig &e)
{
    QList<std::pair<QString, double>> out{{QStringLiteral("x"), e.x},
                                          {QStringLiteral("y"), e.y},
                                          {QStringLiteral("width"), e.width},
                                          {QStringLiteral("height"), e.height}};
    const auto textLengths = [&out](const QString &prefix, const TextElementConfig &t) {
        out.append({prefix + QStringLiteral("font size"), t.fontSize});
        out.append({prefix + QStringLiteral("word spacing"), t.wordSpace});
        out.append({prefix + QStringLiteral("line spacing"), t.lineSpace});
    };
    if (const auto *t = dynamic_cast<const TextElementConfig *>(&e)) {
        textLengths(QString(), *t);
    } else if (const auto *b = dynamic_cast<const BarCodeElementConfig *>(&e)) {
        out.append({QStringLiteral("font size"), b->fontSize});
    } else if (const auto *s = dynamic_cast<const ShapeElementConfig *>(&e)) {
        out.append({QStringLiteral("pen"), s->lineWidth});
        if (s->shapeType == ShapeType::RoundRect) {
            out.append({QStringLiteral("corner radius"), s->radius});
        }
    } else if (const auto *l = dynamic_cast<const LineElementConfig *>(&e)) {
        out.append({QStringLiteral("pen"), l->lineWidth});
    } else if (const auto *table = dynamic_cast<const TableElementConfig *>(&e)) {
        out.append({QStringLiteral("pen"), table->lineWidth});
        for (qsizetype i = 0; i < table->textList.size(); ++i) {
            const TextElementConfig &cell = *table->textList[i];
            if (!cell.isShow) {
                continue;
            }
            const QString prefix = QStringLiteral("cell %1 ").arg(i);
            out.append({prefix + QStringLiteral("x"), cell.x});
            out.append({prefix + QStringLiteral("y"), cell.y});
            out.append({prefix + QStringLiteral("width"), cell.width});
            out.append({prefix + QStringLiteral("height"), cell.height});
            textLengths(prefix, cell);
        }
    }
    for (auto &[name, value] : out) {
        value /= screenRatio;
    }
    return out;
}

// Where what the panels show of two designs differs by more than `toleranceMm`, or "".
QString panelDifferences(const LabelEditorConfigController &a, const LabelEditorConfigController &b,
                         double toleranceMm)
{
    const QList<ElementConfigPtr> before = a.documentElementList();
    const QList<ElementConfigPtr> after = b.documentElementList();
    if (before.size() != after.size()) {
        return QStringLiteral("%1 elements became %2").arg(before.size()).arg(after.size());
    }
    QStringList moved;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const BaseElementConfig &p = *before[i];
        const BaseElementConfig &q = *after[i];
        if (typeid(p) != typeid(q)) {
            moved.append(QStringLiteral("%1: %2 -> %3").arg(i).arg(typeid(p).name(), typeid(q).name()));
            continue;
        }
        const auto was = panelLengths(p);
        const auto is = panelLengths(q);
        if (was.size() != is.size()) {
            moved.append(QStringLiteral("%1: %2 values became %3").arg(i).arg(was.size()).arg(is.size()));
            continue;
        }
        for (qsizetype k = 0; k < was.size(); ++k) {
            if (!(std::abs(was[k].second - is[k].second) <= toleranceMm)) {
                moved.append(QStringLiteral("%1 %2 %3: %4 -> %5 mm")
                                 .arg(i)
                                 .arg(typeid(p).name(), was[k].first)
                                 .arg(was[k].second, 0, 'f', 6)
                                 .arg(is[k].second, 0, 'f', 6));
            }
        }
    }
    return moved.join(QLatin1String("; "));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A kind of element as the editor adds it.
struct NewKind
{
    const char *name;
    std::function<void(LabelEditorConfigController &, const QString &pictureUrl)> add;
};

const std::vector<NewKind> &newKinds()
{
    static const std::vector<NewKind> kinds = [] {
        std::vector<NewKind> out{
            {"text", [](LabelEditorConfigController &c, const QString &) { c.addTextElement(); }},
            {"date", [](LabelEditorConfigController &c, const QString &) { c.addDateElement(); }},
            {"barcode", [](LabelEditorConfigController &c, const QString &) { c.addBarCodeElement(); }},
            {"QR code", [](LabelEditorConfigController &c, const QString &) { ::testsupport::await(c.addQRCodeElement()); }},
            {"picture",
             [](LabelEditorConfigController &c, const QString &url) { ::testsupport::await(c.addImageElement(false, {}, url)); }},
            {"icon",
             [](LabelEditorConfigController &c, const QString &url) { ::testsupport::await(c.addImageElement(true, {}, url)); }},
            {"table", [](LabelEditorConfigController &c, const QString &) { c.addTableElement(); }},
        };
        const std::pair<const char *, LineDirection> lines[] = {{"horizontal line", LineDirection::Horizontal},
                                                                {"vertical line", LineDirection::Vertical},
                                                                {"leaning line", LineDirection::LeanInLeft}};
        for (const auto &[name, direction] : lines) {
            out.push_back({name, [d = direction](LabelEditorConfigController &c, const QString &) { c.addLineElement(d); }});
        }
        const std::pair<const char *, ShapeType> shapes[] = {
            {"rectangle", ShapeType::Rect}, {"filled rectangle", ShapeType::FillRect},
            {"rounded rectangle", ShapeType::RoundRect}, {"rhombus", ShapeType::Rhombus},
            {"oval", ShapeType::Oval}, {"triangle", ShapeType::Triangle}};
        for (const auto &[name, shape] : shapes) {
            out.push_back({name, [t = shape](LabelEditorConfigController &c, const QString &) { c.addShapeElement(t); }});
        }
        return out;
    }();
    return kinds;
}

// Saves `design` and opens it again ten times, each save from the design opened last: "" when
// from the first save on every file holds the bytes of the one before and every reopened design
// shows in its panels what `design` showed (within the file's rounding, 0.005 mm), else what
// differed.
QString savedTenTimes(const LabelEditorConfigController &design, const QDir &folder)
{
    constexpr double roundingMm = 0.005 + 1e-9;
    const LabelEditorConfigController *previous = &design;
    std::unique_ptr<LabelEditorConfigController> reopened;
    QByteArray previousBytes;
    for (int save = 1; save <= 10; ++save) {
        const QString path = folder.filePath(QStringLiteral("save_%1.tkvqs").arg(save));
        try {
            reopened = saveAndReopen(*previous, path);
        } catch (const TemplateReadError &e) {
            return QStringLiteral("save %1 does not read: %2").arg(save).arg(QString::fromUtf8(e.what()));
        }
        // A date that follows the clock records the moment it was written, and only that.
        static const QRegularExpression moment(QStringLiteral("<TimeStamp>[0-9]+</TimeStamp>"));
        const QByteArray bytes = QString::fromUtf8(fileBytes(path)).replace(moment, QStringLiteral("<TimeStamp/>")).toUtf8();
        if (save > 1 && bytes != previousBytes) {
            return QStringLiteral("save %1 wrote other bytes than save %2").arg(save).arg(save - 1);
        }
        const QString moved = panelDifferences(design, *reopened, roundingMm);
        if (!moved.isEmpty()) {
            return QStringLiteral("after save %1: %2").arg(save).arg(moved);
        }
        previousBytes = bytes;
        // The design read last is written next; the one before it goes once that is read.
        previous = reopened.get();
    }
    return QString();
}

} // namespace

class TemplateRoundTripTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each kind as the editor adds it, alone and all together, saved and opened again ten times
    // at the editor's canvas ratio: the first save rounds each length once, later saves write
    // the same bytes, and nothing the panels show moves.
    void newElementsSavedTenTimes_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(newKinds().size()); ++i) {
            QTest::newRow(newKinds()[std::size_t(i)].name) << i;
        }
        QTest::newRow("every kind in one design") << -1;
    }
    void newElementsSavedTenTimes()
    {
        QFETCH(int, kind);
        QCOMPARE(newKinds().size(), std::size_t(16));
        const QImage picture = PictureFixture::solid(QSize(30, 60), Qt::magenta);
        ::testsupport::LoopbackServer server([&](const QByteArray &) {
            return ::testsupport::httpOk(QByteArray::fromBase64(PictureFixture::pngBase64(picture).toLatin1()));
        });
        const QString url = server.url(QStringLiteral("/p.png")).toString();
        auto c = screenController(100, 80);
        for (int i = 0; i < int(newKinds().size()); ++i) {
            if (kind < 0 || kind == i) {
                newKinds()[std::size_t(i)].add(*c, url);
            }
        }
        QCOMPARE(c->getElementList().size(), kind < 0 ? 16 : 1);
        const QTemporaryDir dir(m_dir.filePath(QStringLiteral("new_XXXXXX")));
        const QString changed = savedTenTimes(*c, QDir(dir.path()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    // The widest element of each kind the editor makes, saved and opened again ten times: the
    // reader takes what the writer wrote, whatever its width on the label, and the design stays
    // as it was.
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

        const QTemporaryDir dir(m_dir.filePath(QStringLiteral("wide_XXXXXX")));
        const QString changed = savedTenTimes(*c, QDir(dir.path()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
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
