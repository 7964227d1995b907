// The property panels of barcodes, two-dimensional codes and pictures in the editor's property
// column, over a live document and the editor state machine against the fake service: units,
// symbology checks, undo steps, the cloud picture picker, and that showing an element writes
// nothing back into it.

#include "property_column_host.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>

#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_element_image_cloud_dialog.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/editor/view/element/editor_image_element_widget.h>
#include <feature/editor/view/element/editor_qrcode_element_widget.h>
#include <generated/l10n.h>
#include <util/file_utils.h>
#include <widget/button_line_widget.h>
#include <widget/input_value_notifier.h>
#include <widget/popup_menu_panel.h>

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

class EditorCodeImagePanelsTest : public QObject
{
    Q_OBJECT

    static ElementWidgetPtr addBarcode(LabelEditorConfigController &c, double fontSize, const QString &content = {})
    {
        c.addBarCodeElement();
        const ElementWidgetPtr view = c.getElementList().last();
        auto &barcode = dynamic_cast<BarCodeConfigController &>(view->controller());
        if (!content.isEmpty()) {
            barcode.updateDataSourceContent(content, 0);
        }
        barcode.setValue(barcode.config()->copyWith({.fontSize = fontSize}));
        return view;
    }

    static ElementWidgetPtr addCode(LabelEditorConfigController &c)
    {
        QCoro::waitFor(c.addQRCodeElement());
        return c.getElementList().last();
    }

    /// Image elements of the given boxes, replacing what the document holds.
    static QList<ElementWidgetPtr> putImages(LabelEditorConfigController &c, const QList<QRectF> &boxes)
    {
        QList<ElementConfigPtr> models;
        for (int i = 0; i < boxes.size(); ++i) {
            auto image = std::make_shared<ImageElementConfig>();
            image->elementId = QStringLiteral("picture-%1").arg(i);
            image->x = boxes.at(i).x();
            image->y = boxes.at(i).y();
            image->width = boxes.at(i).width();
            image->height = boxes.at(i).height();
            models << image;
        }
        c.addConfigList(models);
        return c.getElementList();
    }

    static std::shared_ptr<const BarCodeElementConfig> barcodeOf(const ElementWidgetPtr &view)
    {
        return view->controller().valueAs<BarCodeElementConfig>();
    }

private Q_SLOTS:
    void cleanup() { QApplication::processEvents(); }

    /// The size of the readable text is shown in quarter millimetres: 16 canvas pixels at 8 per
    /// millimetre are 8.0; a step up writes 9 quarter millimetres (18 pixels) on every selected
    /// barcode in one undo step.
    void barcodeFontSizeInQuarterMillimetres()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr other = addBarcode(host.controller(), 16);
        const ElementWidgetPtr primary = addBarcode(host.controller(), 16);
        auto *panel = host.select<EditorBarcodeElementWidget>({other, primary});
        QVERIFY(panel);
        QCOMPARE(panel->fontSizeField()->text(), QStringLiteral("8.0"));
        const qsizetype records = host.controller().recordList().size();
        PropertyColumnHost::step(panel->fontSizeField(), true);
        QCOMPARE(panel->fontSizeField()->text(), QStringLiteral("9.0"));
        QCOMPARE(barcodeOf(primary)->fontSize, 18.0);
        QCOMPARE(barcodeOf(other)->fontSize, 18.0);
        QCOMPARE(host.controller().recordList().size(), records + 1);
    }

    /// On a canvas of 10 px/mm the editor's barcode box is 14 mm: 112 dots of a 203-dpi head.
    /// A CODE 39 of seven characters needs 116: the panel says so with the width it needs, and
    /// stops once the box is widened; one of five characters fits.
    void barcodeTooNarrowToScanIsHinted_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("neededMm");
        QTest::newRow("seven characters") << QStringLiteral("ABC-123") << QStringLiteral("14.6");
        QTest::newRow("five characters") << QStringLiteral("AB-12") << QString();
    }
    void barcodeTooNarrowToScanIsHinted()
    {
        QFETCH(QString, content);
        QFETCH(QString, neededMm);
        PropertyColumnHost host(10);
        const ElementWidgetPtr barcode = addBarcode(host.controller(), 16, content);
        auto *panel = host.select<EditorBarcodeElementWidget>({barcode});
        QVERIFY(panel);
        panel->chooseType(1);
        QVERIFY(barcodeOf(barcode)->barCodeType == BarCodeEnumType::Code39);
        QCOMPARE(panel->scanHint()->isVisibleTo(panel), !neededMm.isEmpty());
        QCOMPARE(panel->scanHint()->text(),
                 neededMm.isEmpty() ? QString() : S::current().barcode_too_narrow(content, neededMm));

        auto &element = dynamic_cast<BarCodeConfigController &>(barcode->controller());
        element.setValue(element.config()->copyWith({.width = 146}));
        QTRY_VERIFY(!panel->scanHint()->isVisibleTo(panel));
        QVERIFY(panel->scanHint()->text().isEmpty());
    }

    /// A symbology that cannot encode the primary barcode's content is refused with the notice
    /// and nothing changes; one that can is taken in one undo step and shown at once.
    void barcodeSymbologyCheckedAgainstContent()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr barcode = addBarcode(host.controller(), 20, QStringLiteral("ABC"));
        auto *panel = host.select<EditorBarcodeElementWidget>({barcode});
        QVERIFY(panel);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("CODE128"));
        const qsizetype records = host.controller().recordList().size();

        // Through the list under the field: row 6 is EAN13.
        QTest::mouseClick(panel->typeField(), Qt::LeftButton);
        auto *list = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(OverlayDialog::openTags().value(0)));
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 27);
        QTest::mouseClick(list->row(6), Qt::LeftButton);
        QTRY_VERIFY(PropertyColumnHost::notices().contains(S::current().barcode_generate_fail()));
        QVERIFY(barcodeOf(barcode)->barCodeType == BarCodeEnumType::Code128);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("CODE128"));
        QCOMPARE(host.controller().recordList().size(), records);

        panel->chooseType(1);
        QVERIFY(barcodeOf(barcode)->barCodeType == BarCodeEnumType::Code39);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("CODE39"));
        QCOMPARE(host.controller().recordList().size(), records + 1);
    }

    /// Only the primary barcode's content is checked: the others take the symbology as well.
    void barcodeSymbologyOnEverySelectedBarcode()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr other = addBarcode(host.controller(), 20, QStringLiteral("ABC"));
        const ElementWidgetPtr primary = addBarcode(host.controller(), 20, QStringLiteral("123456789012"));
        auto *panel = host.select<EditorBarcodeElementWidget>({other, primary});
        QVERIFY(panel);
        const qsizetype records = host.controller().recordList().size();
        panel->chooseType(6);
        QVERIFY(barcodeOf(primary)->barCodeType == BarCodeEnumType::Ean13);
        QVERIFY(barcodeOf(other)->barCodeType == BarCodeEnumType::Ean13);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("EAN13"));
        QCOMPARE(host.controller().recordList().size(), records + 1);
    }

    /// A new QR code is 100 x 100 at level Low; PDF417 keeps the width, is 7.5 times lower and
    /// has no level; Aztec is square again. The level goes onto every selected code at once.
    void codeSymbologyAndLevel()
    {
        PropertyColumnHost host(8);
        const ElementWidgetPtr other = addCode(host.controller());
        const ElementWidgetPtr code = addCode(host.controller());
        auto *panel = host.select<EditorQrcodeElementWidget>({other, code});
        QVERIFY(panel);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("QR_CODE"));
        QCOMPARE(panel->levelField()->text(), QStringLiteral("Low"));
        QVERIFY(panel->levelBlock()->isVisible());
        const qsizetype records = host.controller().recordList().size();

        panel->chooseLevel(3);
        for (const ElementWidgetPtr &view : {other, code}) {
            QVERIFY(view->controller().valueAs<QRCodeElementConfig>()->errorCorrectLevel == QRCodeErrorLevel::High);
        }
        QCOMPARE(panel->levelField()->text(), QStringLiteral("High"));
        QCOMPARE(host.controller().recordList().size(), records + 1);

        panel->chooseType(1);
        auto model = code->controller().value();
        QCOMPARE(model->width, 100.0);
        QVERIFY(qAbs(model->height - 100.0 / 7.5) < 1e-9);
        QCOMPARE(panel->typeField()->text(), QStringLiteral("PDF_417"));
        QVERIFY(!panel->levelBlock()->isVisible());

        panel->chooseType(3);
        model = code->controller().value();
        QCOMPARE(model->width, 100.0);
        QCOMPARE(model->height, 100.0);
        QVERIFY(!panel->levelBlock()->isVisible());
        QCOMPARE(host.controller().recordList().size(), records + 3);
    }

    /// Showing an element fills the panel without changing it: moving between two elements of
    /// a kind, whose values the fields round, leaves both models and the undo records as they
    /// were.
    void showingWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("barcode") << "barcode";
        QTest::newRow("2-D code") << "code";
        QTest::newRow("picture") << "image";
    }
    void showingWritesNothing()
    {
        QFETCH(QString, kind);
        PropertyColumnHost host(3);
        LabelEditorConfigController &c = host.controller();
        QList<ElementWidgetPtr> views;
        if (kind == u"barcode") {
            views = {addBarcode(c, 16.37), addBarcode(c, 23.91)};
        } else if (kind == u"code") {
            views = {addCode(c), addCode(c)};
        } else {
            views = putImages(c, {QRectF(1.333, 2.777, 90.126, 40.004), QRectF(30.5, 20.25, 60.3, 33.9)});
        }
        const auto show = [&](const ElementWidgetPtr &view) -> QWidget * {
            if (kind == u"barcode") {
                return host.select<EditorBarcodeElementWidget>({view});
            }
            if (kind == u"code") {
                return host.select<EditorQrcodeElementWidget>({view});
            }
            return host.select<EditorImageElementWidget>({view});
        };
        QVERIFY(show(views.at(0)));
        const ElementConfigPtr first = views.at(0)->controller().value();
        const ElementConfigPtr second = views.at(1)->controller().value();
        const qsizetype records = c.recordList().size();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(show(views.at(1)));
            QVERIFY(show(views.at(0)));
        }
        QTest::qWait(50);
        // The selection flag is the only thing selecting changes.
        const auto same = [](const ElementConfigPtr &a, const ElementConfigPtr &b) {
            return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height
                   && a->rotate == b->rotate;
        };
        QVERIFY(same(views.at(0)->controller().value(), first));
        QVERIFY(same(views.at(1)->controller().value(), second));
        if (kind == u"barcode") {
            QCOMPARE(barcodeOf(views.at(0))->fontSize, 16.37);
            QCOMPARE(barcodeOf(views.at(1))->fontSize, 23.91);
        }
        QCOMPARE(c.recordList().size(), records);
    }

    /// The cloud picker lists the folders, then a folder's pictures; the back arrow shows the
    /// folders again without asking the service; a picture chosen is stretched to the element's
    /// own box whatever its proportions, in one undo step.
    void cloudPictureTakesTheElementBox()
    {
        PropertyColumnHost host(8);
        const QList<ElementWidgetPtr> images = putImages(host.controller(), {QRectF(10, 10, 100, 40)});
        auto *panel = host.select<EditorImageElementWidget>(images);
        QVERIFY(panel);
        QTest::mouseClick(panel->cloudButton(), Qt::LeftButton);
        auto *picker = qobject_cast<ImageCloudView *>(OverlayDialog::view(OverlayDialog::openTags().value(0)));
        QVERIFY(picker);
        QTRY_COMPARE(picker->rowCount(), 3);
        QVERIFY(picker->showsFolders());
        QVERIFY(!picker->backArrow()->isVisible());

        picker->pressRow(0);
        QTRY_VERIFY(!picker->showsFolders());
        QTRY_COMPARE(picker->rowCount(), 2);
        QVERIFY(picker->backArrow()->isVisible());
        QTRY_VERIFY(!picker->picture(1).isNull());

        const auto folderCalls = [&] {
            int calls = 0;
            for (const auto &request : host.fixture.service().requests()) {
                calls += request.path.endsWith(QStringLiteral("getCloudClassList")) ? 1 : 0;
            }
            return calls;
        };
        const int asked = folderCalls();
        QTest::mouseClick(picker->backArrow(), Qt::LeftButton);
        QTRY_VERIFY(picker->showsFolders());
        QCOMPARE(picker->rowCount(), 3);
        QTest::qWait(100);
        QCOMPARE(folderCalls(), asked);

        // The empty folder shows no rows.
        picker->pressRow(2);
        QTRY_VERIFY(!picker->showsFolders());
        QTRY_COMPARE(picker->rowCount(), 0);
        picker->pressBack();
        QTRY_VERIFY(picker->showsFolders());
        picker->pressRow(0);
        QTRY_COMPARE(picker->rowCount(), 2);

        const qsizetype records = host.controller().recordList().size();
        // The second picture (64 x 64) into the 100 x 40 box: stretched to it.
        const QPoint at = picker->rowRect(1).center();
        QWidget *rows = picker->childAt(at);
        QVERIFY(rows);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->mapFrom(picker, at));
        QTRY_VERIFY(OverlayDialog::openTags().isEmpty());
        QTRY_VERIFY(!images.first()->controller().valueAs<ImageElementConfig>()->imageData.isEmpty());
        QTRY_COMPARE(host.controller().recordList().size(), records + 1);
        const auto model = images.first()->controller().valueAs<ImageElementConfig>();
        QCOMPARE(model->uiImage.image().size(), QSize(100, 40));
        QCOMPARE(QImage::fromData(QByteArray::fromBase64(model->imageData.toLatin1())).size(), QSize(100, 40));
    }

    /// A local picture chosen through the panel's button is stretched to each selected element's
    /// own box; a cancelled picker changes nothing.
    void localPictureTakesEachElementBox()
    {
        PropertyColumnHost host(8);
        const QList<ElementWidgetPtr> images =
            putImages(host.controller(), {QRectF(10, 10, 100, 40), QRectF(120, 10, 30, 60)});
        auto *panel = host.select<EditorImageElementWidget>(images);
        QVERIFY(panel);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("wide.PNG"));
        QImage wide(300, 100, QImage::Format_ARGB32);
        wide.fill(Qt::darkCyan);
        QVERIFY(wide.save(file, "PNG"));
        std::optional<QString> answer;
        QStringList asked;
        FileUtils::setPicker([&](const QString &, const QStringList &extensions) {
            asked = extensions;
            return answer;
        });
        const qsizetype records = host.controller().recordList().size();
        QTest::mouseClick(panel->localButton(), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(asked, QStringList({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}));
        QVERIFY(images.first()->controller().valueAs<ImageElementConfig>()->imageData.isEmpty());
        QCOMPARE(host.controller().recordList().size(), records);

        answer = file;
        QTest::mouseClick(panel->localButton(), Qt::LeftButton);
        QTRY_COMPARE(host.controller().recordList().size(), records + 1);
        FileUtils::setPicker({});
        const QList<QSize> boxes{QSize(100, 40), QSize(30, 60)};
        for (int i = 0; i < images.size(); ++i) {
            const auto model = images.at(i)->controller().valueAs<ImageElementConfig>();
            QCOMPARE(QImage::fromData(QByteArray::fromBase64(model->imageData.toLatin1())).size(), boxes.at(i));
        }
    }

    /// Fit to canvas puts every selected picture at the label's corner with the label's size,
    /// in one undo step; the proportion box goes onto every selected picture too.
    void fitAndProportionOnEverySelectedPicture()
    {
        PropertyColumnHost host(4);
        const QList<ElementWidgetPtr> images =
            putImages(host.controller(), {QRectF(10, 12, 60, 30), QRectF(70, 50, 40, 40)});
        auto *panel = host.select<EditorImageElementWidget>(images);
        QVERIFY(panel);
        const qsizetype records = host.controller().recordList().size();
        QTest::mouseClick(panel->fitButton(), Qt::LeftButton);
        QTRY_COMPARE(host.controller().recordList().size(), records + 1);
        for (const ElementWidgetPtr &view : images) {
            const auto model = view->controller().value();
            QCOMPARE(QRectF(model->x, model->y, model->width, model->height), QRectF(0, 0, 200, 120));
        }

        QTest::mouseClick(panel->ratioRow(), Qt::LeftButton);
        for (const ElementWidgetPtr &view : images) {
            QVERIFY(view->controller().valueAs<ImageElementConfig>()->isRatioScale);
        }
        QTRY_VERIFY(panel->ratioRow()->isChecked());
        QCOMPARE(host.controller().recordList().size(), records + 2);
    }
};

QTEST_MAIN(EditorCodeImagePanelsTest)
#include "tst_editor_code_image_panels.moc"
