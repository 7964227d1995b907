// Elements turned by angles outside [0, 360) in a template file: the reader, label-render (no
// document controller) and the editor canvas (through the controller) must all draw them in
// their boxes, and alike.
#include <test_files.h>
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/file/data_model_app_utils.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace zuno::editor;

namespace {

constexpr double pxPerMm = 8;
constexpr double labelMm = 60;

QString blackPicture()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

/// One element of the fixture: its place and unturned size in millimetres.
struct Placed
{
    const char *kind;
    double x, y, w, h;
};

// Far enough apart that each element's box, upright or turned, stays clear of the others.
const Placed placed[] = {{"text", 2, 2, 20, 12},
                         {"barcode", 30, 2, 24, 10},
                         {"image", 2, 30, 16, 8},
                         {"table", 30, 30, 24, 12}};

QString cellXml(int row, int column, double w, double h, double lw)
{
    const QString location = QStringLiteral("%1,%2").arg(row).arg(column);
    return QStringLiteral("<DrawObject><Type>Text</Type><ID>%1</ID><StartX>%2</StartX><StartY>%3</StartY>"
                          "<Width>%4</Width><Height>%5</Height><TimeText>no</TimeText><Data>T</Data>"
                          "<LocaltionStart>%6</LocaltionStart><LocaltionEnd>%6</LocaltionEnd>"
                          "<Font FontSize=\"2\" FontFamily=\"DejaVu Sans\"/></DrawObject>")
        .arg(10 + row * 2 + column)
        .arg(lw + column * (w + lw))
        .arg(lw + row * (h + lw))
        .arg(w)
        .arg(h)
        .arg(location);
}

QByteArray turnedTemplate(const QString &rotate)
{
    QString objects;
    const QString head = QStringLiteral("<Type>%1</Type><ID>%2</ID><Rotate>") + rotate
                         + QStringLiteral("</Rotate><StartX>%3</StartX><StartY>%4</StartY><Width>%5</Width>"
                                          "<Height>%6</Height>");
    auto headOf = [&](const QString &type, int id, const Placed &p) {
        return head.arg(type).arg(id).arg(p.x).arg(p.y).arg(p.w).arg(p.h);
    };
    objects += QStringLiteral("<DrawObject>") + headOf(QStringLiteral("Text"), 1, placed[0])
               + QStringLiteral("<TimeText>no</TimeText><Data>HHHH HHHH</Data><TextAutoLine>yes</TextAutoLine>"
                                "<Font FontSize=\"4\" FontFamily=\"DejaVu Sans\"/></DrawObject>");
    objects += QStringLiteral("<DrawObject>") + headOf(QStringLiteral("Barcode"), 2, placed[1])
               + QStringLiteral("<BarCodeType>1</BarCodeType><Data>TESSI</Data><BarcodeTextAlign>0</BarcodeTextAlign>"
                                "<BarcodeNumPosition>1</BarcodeNumPosition>"
                                "<Font FontSize=\"2.5\" FontFamily=\"DejaVu Sans\"/></DrawObject>");
    objects += QStringLiteral("<DrawObject>") + headOf(QStringLiteral("Image"), 3, placed[2])
               + QStringLiteral("<Data>") + blackPicture() + QStringLiteral("</Data></DrawObject>");
    const double lw = 0.3;
    const double cw = (placed[3].w - 3 * lw) / 2;
    const double ch = (placed[3].h - 3 * lw) / 2;
    objects += QStringLiteral("<DrawObject>") + headOf(QStringLiteral("Table"), 4, placed[3])
               + QStringLiteral("<PenWidth>0.3</PenWidth><TextList>") + cellXml(0, 0, cw, ch, lw)
               + cellXml(0, 1, cw, ch, lw) + cellXml(1, 0, cw, ch, lw) + cellXml(1, 1, cw, ch, lw)
               + QStringLiteral("</TextList></DrawObject>");
    return (QStringLiteral("<KvqLable><FileInfo><Height>60.0</Height><Width>60.0</Width></FileInfo>"
                           "<ObjectList>")
            + objects + QStringLiteral("</ObjectList></KvqLable>"))
        .toUtf8();
}

/// The element's box on the label image: the file's size, exchanged when turned a quarter.
QRect boxOf(const Placed &p, double rotate)
{
    const bool turned = std::fmod(rotate, 180.0) != 0;
    const double w = turned ? p.h : p.w;
    const double h = turned ? p.w : p.h;
    return QRectF(p.x * pxPerMm, p.y * pxPerMm, w * pxPerMm, h * pxPerMm).toAlignedRect();
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 200;
}

QString renderFailure(const QStringList &args)
{
    QProcess p;
    p.start(labelRenderTool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return QStringLiteral("label-render failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return {};
}

/// The label box of a canvas showing `path` at zoom 1 and `pxPerMm`, as it is drawn on screen.
QImage canvasPicture(const QString &path)
{
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = labelMm;
    document->height = labelMm;
    document->scale = 1;
    LabelEditorConfigController controller(document, [](ChoiceMode) {}, [](const QList<ElementWidgetPtr> &) {});
    QImage picture;
    {
        LabelEditorWidget canvas(controller);
        // 40 pixels of padding around a 480 × 480 label box: 8 canvas pixels per millimetre.
        canvas.resize(int(labelMm * pxPerMm) + 40, int(labelMm * pxPerMm) + 40);
        canvas.show();
        if (!QTest::qWaitForWindowExposed(&canvas) || !qFuzzyCompare(controller.getCanvasRatio(), pxPerMm)) {
            return {};
        }
        DataModelAppUtils::getEditorConfigControllerWithFilePath(controller, path);
        const QRect box(20, 20, int(labelMm * pxPerMm), int(labelMm * pxPerMm));
        picture = canvas.grab().toImage().copy(box).convertToFormat(QImage::Format_ARGB32);
    }
    controller.dispose();
    return picture;
}

} // namespace

class TurnedElementsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFile::exists(labelRenderTool), qPrintable(labelRenderTool)); }

    void drawnInTheirBoxesAlikeOnEveryPath_data()
    {
        QTest::addColumn<QString>("rotate");
        QTest::addColumn<double>("normalised");
        QTest::newRow("450") << "450" << 90.0;
        QTest::newRow("-90") << "-90" << 270.0;
        QTest::newRow("720") << "720" << 0.0;
        QTest::newRow("-270") << "-270" << 90.0;
        QTest::newRow("90") << "90" << 90.0;
        // Not a right angle: kept as it is, modulo 360.
        QTest::newRow("90.5") << "90.5" << 90.5;
        QTest::newRow("810.5") << "810.5" << 90.5;
    }
    void drawnInTheirBoxesAlikeOnEveryPath()
    {
        QFETCH(QString, rotate);
        QFETCH(double, normalised);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turned.tkvq"));
        QVERIFY(writeFile(file, turnedTemplate(rotate)));

        // The reader holds the angle in [0, 360).
        const LoadedTemplate read = DataModelAppUtils::readTemplateFile(
            file, [](const LoadedTemplate &) { return pxPerMm; }, DataModelAppUtils::defaultReadOptions());
        QCOMPARE(read.elementConfigList.size(), 4);
        for (const auto &model : read.elementConfigList) {
            QCOMPARE(model->rotate, normalised);
        }

        // label-render, and what it writes back.
        const QString png = dir.filePath(QStringLiteral("turned.png"));
        const QString resaved = dir.filePath(QStringLiteral("again.tkvq"));
        const QString failure = renderFailure({QStringLiteral("--px-per-mm"), QString::number(pxPerMm),
                                         QStringLiteral("--resave"), resaved, file, png});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFile again(resaved);
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(again.readAll());
        const auto angles = QRegularExpression(QStringLiteral("<Rotate>([^<]*)</Rotate>")).globalMatch(written);
        // The four elements keep the angle; the table's cells are never turned on their own.
        int turnedAngles = 0;
        for (auto it = angles; it.hasNext();) {
            const double angle = it.next().captured(1).toDouble();
            QVERIFY(angle == normalised || angle == 0);
            turnedAngles += angle == normalised ? 1 : 0;
        }
        QVERIFY(turnedAngles >= 4);
        const QImage rendered = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(rendered.size(), QSize(480, 480));

        if (std::fmod(normalised, 90.0) == 0) {
            // Every element has ink, and no ink lies outside the boxes (one pixel of blur).
            QList<QRect> boxes;
            for (const Placed &p : placed) {
                const QRect box = boxOf(p, normalised);
                boxes.append(box.adjusted(-1, -1, 1, 1));
                bool inked = false;
                for (int y = box.top(); y <= box.bottom() && !inked; ++y) {
                    for (int x = box.left(); x <= box.right() && !inked; ++x) {
                        inked = isInk(rendered.pixel(x, y));
                    }
                }
                QVERIFY2(inked, p.kind);
            }
            for (int y = 0; y < rendered.height(); ++y) {
                for (int x = 0; x < rendered.width(); ++x) {
                    if (!isInk(rendered.pixel(x, y))) {
                        continue;
                    }
                    const bool inside = std::any_of(boxes.begin(), boxes.end(),
                                                    [&](const QRect &b) { return b.contains(x, y); });
                    QVERIFY2(inside, qPrintable(QStringLiteral("ink outside the boxes at %1,%2").arg(x).arg(y)));
                }
            }
        }

        // The editor canvas draws what label-render draws. The screen's pixel format blends the
        // slanted edge of a picture turned by a few tenths of a degree a little differently: a
        // few dozen pixels at most, where a misplaced element would differ in thousands.
        const QImage shown = canvasPicture(file);
        QCOMPARE(shown.size(), rendered.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (std::abs(qGray(shown.pixel(x, y)) - qGray(rendered.pixel(x, y))) > 96) {
                    ++differing;
                }
            }
        }
        const int allowed = std::fmod(normalised, 90.0) == 0 ? 0 : 50;
        QVERIFY2(differing <= allowed, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }
};

QTEST_MAIN(TurnedElementsTest)
#include "tst_turned_elements.moc"
