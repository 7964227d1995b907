// The barcode controller keeps its box clear of the human-readable text; the two-dimensional
// code controller keeps proportions; the selection-wide setters take one record each.
#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>

#include <QTest>

#include <cmath>

using namespace zuno::editor;

// This lets the data table of proportionalResize carry the anchor as a column and QFETCH read it
// back.
Q_DECLARE_METATYPE(OpePointType)

namespace {

// A non-empty text at font 20 gives the human-readable line a measurable size; the box sits at
// (10, 10).
BarCodeElementConfigPtr barcode(double width, double height, double rotate = 0)
{
    auto b = std::make_shared<BarCodeElementConfig>();
    b->content = QStringLiteral("Clearance 0815");
    b->fontSize = 20;
    b->x = 10;
    b->y = 10;
    b->width = width;
    b->height = height;
    b->rotate = rotate;
    return b;
}

// The box starts at (100, 100), which proportionalResize relies on when it checks that updateSize
// leaves x in place.
QRCodeElementConfigPtr code(QRCodeType type, double width, double height)
{
    auto q = std::make_shared<QRCodeElementConfig>();
    q->content = QStringLiteral("code");
    q->qrCodeType = type;
    q->x = 100;
    q->y = 100;
    q->width = width;
    q->height = height;
    return q;
}


} // namespace

class BarcodeControllersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeMustClearTheText_data();
    void sizeMustClearTheText();
    void fontSize();
    void updateControllerWidensToTheText();
    void codeTypeSetsTheShape();
    void proportionalResize_data();
    void proportionalResize();
    void selectionSettersPublishOnlyTheirField();
};

void BarcodeControllersTest::sizeMustClearTheText_data()
{
    QTest::addColumn<double>("rotate");
    // The turned row checks that a 90-degree barcode swaps which side is limited by the text's
    // width and which by its height.
    QTest::newRow("upright") << 0.0;
    QTest::newRow("turned") << 90.0;
}

void BarcodeControllersTest::sizeMustClearTheText()
{
    QFETCH(double, rotate);
    // A 400 by 300 box is wider and taller than the text, so only a shrink can be refused.
    const auto model = barcode(400, 300, rotate);
    const QSizeF text = BarCodeConfigController::getBarcodeTextSize(*model);
    QVERIFY(text.width() > text.height() && text.height() > 0);
    const bool turned = rotate == 90;
    // The width is checked against the text's width, the height against its height; turned,
    // the other way round. Equal is not enough.
    const double wLimit = turned ? text.height() : text.width();
    const double hLimit = turned ? text.width() : text.height();

    BarCodeConfigController c(model);
    // A width exactly at the limit is refused and 400 stays; half a unit more is accepted.
    c.updateWidth(wLimit);
    QCOMPARE(c.config()->width, 400.0);
    c.updateWidth(wLimit + 0.5);
    QCOMPARE(c.config()->width, wLimit + 0.5);
    c.updateHeight(hLimit);
    QCOMPARE(c.config()->height, 300.0);
    c.updateHeight(hLimit + 0.5);
    QCOMPARE(c.config()->height, hLimit + 0.5);

    // The refusal covers the whole call, so x and y keep 10 when the size they come with is too
    // small.
    c.updateXW(1, wLimit);
    QCOMPARE(c.config()->x, 10.0);
    c.updateYH(2, hLimit);
    QCOMPARE(c.config()->y, 10.0);
    // The height sits at the limit, so the whole call is refused and the width stays at wLimit +
    // 0.5.
    c.updateSize(wLimit + 10, hLimit);
    QCOMPARE(c.config()->width, wLimit + 0.5);
    c.updateXYWH(3, 4, wLimit + 10, hLimit + 10, OpePointType::TopLeft);
    QCOMPARE(c.config()->x, 3.0);
    QCOMPARE(c.config()->y, 4.0);
    QCOMPARE(c.config()->height, hLimit + 10);
    // A value that is not a number passes.
    c.updateWidth(std::nan(""));
    QVERIFY(std::isnan(c.config()->width));

    // Hidden text still counts.
    auto hidden = std::make_shared<BarCodeElementConfig>(*model);
    hidden->textPositionType = BarcodeTextPositionType::Disappear;
    BarCodeConfigController h(hidden);
    h.updateWidth(wLimit);
    QCOMPARE(h.config()->width, 400.0);
}

void BarcodeControllersTest::fontSize()
{
    BarCodeConfigController c(barcode(60, 40));
    int published = 0;
    c.addListener([&published] { ++published; });

    // A negative size is refused without calling the listener; 0 is accepted.
    c.updateFontSize(-1);
    QCOMPARE(published, 0);
    c.updateFontSize(0);
    QCOMPARE(c.config()->fontSize, 0.0);

    // Taller than the barcode: refused.
    auto probe = *c.config();
    probe.fontSize = 60;
    QVERIFY(BarCodeConfigController::getBarcodeTextSize(probe).height() > 40);
    c.updateFontSize(60);
    QCOMPARE(c.config()->fontSize, 0.0);

    // Fits in height but wider than the barcode: widened in the same step.
    probe.fontSize = 20;
    const QSizeF text = BarCodeConfigController::getBarcodeTextSize(probe);
    QVERIFY(text.width() > 60 && text.height() < 40);
    const int before = published;
    // Font 20 fits the height of 40 but not the width of 60, so the width grows to the text width,
    // the listener is called once, and shouldAddRecords ends false.
    c.updateFontSize(20);
    QCOMPARE(published, before + 1);
    QCOMPARE(c.config()->fontSize, 20.0);
    QCOMPARE(c.config()->width, text.width());
    QVERIFY(!c.config()->shouldAddRecords);
}

void BarcodeControllersTest::updateControllerWidensToTheText()
{
    // A 30-wide barcode is narrower than its text, so updateController widens it.
    BarCodeConfigController narrow(barcode(30, 100));
    const double textWidth = BarCodeConfigController::getBarcodeTextSize(*narrow.config()).width();
    narrow.updateController();
    QCOMPARE(narrow.config()->width, textWidth);

    BarCodeConfigController wide(barcode(500, 100));
    const auto before = wide.value();
    wide.updateController();
    QCOMPARE(wide.config()->width, 500.0);
    QVERIFY(wide.value() != before); // still published, so the view redraws
}

void BarcodeControllersTest::codeTypeSetsTheShape()
{
    QRCodeElementController c(code(QRCodeType::QrCode, 150, 150));
    // Switching to Pfd417 keeps the width of 150 and sets the height to 20; switching back to
    // QrCode makes the box square again at 150.
    c.updateQRCodeType(QRCodeType::Pfd417);
    QCOMPARE(c.config()->qrCodeType, QRCodeType::Pfd417);
    QCOMPARE(c.config()->width, 150.0);
    QCOMPARE(c.config()->height, 20.0);
    c.updateQRCodeType(QRCodeType::QrCode);
    QCOMPARE(c.config()->height, 150.0);
}

void BarcodeControllersTest::proportionalResize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<OpePointType>("anchor");
    QTest::addColumn<QRectF>("expected"); // x, y, width, height
    // Square, dragged at the top-left to width 120: the height also grows by 20, so x and y both
    // move from 100 to 80.
    QTest::newRow("square, top-left") << 100.0 << 100.0 << OpePointType::TopLeft
                                      << QRectF(80, 80, 120, 120);
    QTest::newRow("square, top-right") << 100.0 << 100.0 << OpePointType::TopRight
                                       << QRectF(100, 80, 120, 120);
    QTest::newRow("square, bottom-left") << 100.0 << 100.0 << OpePointType::BottomLeft
                                         << QRectF(80, 100, 120, 120);
    // Not square: the position follows the change of the height.
    QTest::newRow("pdf417, top-left") << 150.0 << 20.0 << OpePointType::TopLeft
                                      << QRectF(96, 96, 180, 24);
}

void BarcodeControllersTest::proportionalResize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(OpePointType, anchor);
    QFETCH(QRectF, expected);
    QRCodeElementController c(code(QRCodeType::QrCode, width, height));
    // The height of 999 is ignored; the height follows the width in the box's own ratio.
    c.updateXYWH(0, 0, expected.width(), 999, anchor);
    QCOMPARE(QRectF(c.config()->x, c.config()->y, c.config()->width, c.config()->height), expected);

    QRCodeElementController s(code(QRCodeType::QrCode, width, height));
    // The height of 1 is likewise ignored, and resizing does not move x.
    s.updateSize(expected.width(), 1);
    QCOMPARE(QSizeF(s.config()->width, s.config()->height), expected.size());
    QCOMPARE(s.config()->x, 100.0);
}

void BarcodeControllersTest::selectionSettersPublishOnlyTheirField()
{
    auto doc = std::make_shared<LabelEditorConfig>();
    doc->width = 60;
    doc->height = 40;
    // A 60 by 40 label; adding a barcode leaves it selected.
    LabelEditorConfigController document(doc, [](ChoiceMode) {}, [](const QList<ElementWidgetPtr> &) {});
    document.addBarCodeElement();
    QVERIFY(!document.selectElementList().isEmpty());
    auto *c = dynamic_cast<BarCodeConfigController *>(&document.selectElementList().front()->controller());
    QVERIFY(c);
    const double width = c->config()->width;

    auto records = [&document] { return document.recordList().size(); };
    // The count is read before setValue, and the next check expects exactly one more record, so
    // setValue on the controller adds none.
    auto count = records();
    // A much longer text would not fit, but the type change does not measure.
    c->setValue(c->config()->copyWith({.content = QStringLiteral("A much longer content than the box")}));
    // The type change does not measure the text, so the too-long content does not widen the box.
    document.updateBarCodeElementBarCodeType(BarCodeEnumType::Code93);
    QCOMPARE(records(), count + 1);
    QCOMPARE(c->config()->barCodeType, BarCodeEnumType::Code93);
    document.updateBarCodeElementFontFamily(QStringLiteral("DejaVu Serif"));
    document.updateBarCodeElementTextAlignType(TextAlignType::Right);
    document.updateBarCodeElementTextPositionType(BarcodeTextPositionType::Top);
    // The three other setters add one record each, four in all, and the width stays as it was.
    QCOMPARE(records(), count + 4);
    QCOMPARE(c->config()->width, width);
    QCOMPARE(c->config()->fontFamily, QStringLiteral("DejaVu Serif"));
    QCOMPARE(c->config()->alignType, TextAlignType::Right);
    QCOMPARE(c->config()->textPositionType, BarcodeTextPositionType::Top);

    // Nothing of the kind selected: still one record.
    count = records();
    // With no QR code selected, each setter still adds one record.
    document.updateQrCodeElementErrorCorrectLevel(QRCodeErrorLevel::High);
    document.updateQrCodeElementQRCodeType(QRCodeType::Aztec);
    QCOMPARE(records(), count + 2);
}

// QTEST_MAIN supplies main; the moc include builds the meta-object this class needs for its
// private slots.
QTEST_MAIN(BarcodeControllersTest)
#include "tst_barcode_controllers.moc"
