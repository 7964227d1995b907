// Renders the printer screens in their main states, in Chinese and in English, to PNG files under
// <build>/tessivane/tests/print/gallery/ for looking at, and checks each scene for a caption that
// wraps or is cut and for a dialog that is not drawn inside the window.

#include "print_screen_fixture.h"

#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <caption_fit.h>
#include <printing/ble_record/ble_record_dialog.h>
#include <printing/ble_scan/ble_dialog_frame.h>
#include <printing/ble_scan/ble_search_dialog.h>
#include <feature/print/data/print_data_bloc.h>
#include <feature/print/data/print_data_page.h>
#include <feature/print/print/print_preview_bloc.h>
#include <feature/print/print/print_preview_page.h>
#include <printing/printer_manage/printer_manage_widget.h>
#include <printing/printer_manage/printer_usb_manage_widget.h>
#include <model/local/cache_util.h>
#include <overlay_capture.h>
#include <widget/button_primary_widget.h>
#include <widget/formatted_line_edit.h>
#include <widget/popup_menu_panel.h>
#include <widget/progress_dialog.h>
#include <widget/search_input_widget.h>

#include <qcoro/qcorotimer.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;

namespace {

// TEST_BUILD_DIR comes from the build as a string literal joined to "/gallery". mkpath creates
// missing parents and succeeds when the directory already exists, so every scene can call this.
QString printGalleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

// Finds a dialog row by its object name, such as "device_CC", returning nullptr when no row
// carries that name.
QWidget *galleryRowOf(const BleDialogFrame *frame, const QString &name)
{
    for (QWidget *row : frame->rows()) {
        if (row->objectName() == name) {
            return row;
        }
    }
    return nullptr;
}

/// A 50 × 30 mm page of 2 × 2 labels, each a CODE 128 barcode counting `count` labels from 0001
/// with a product name and its number beside it.
QString writeGalleryLabel(const QTemporaryDir &dir, int count)
{
    using namespace zuno::editor;
    // Geometry is written as millimetres times this ratio, and the same ratio goes to
    // saveTemplateFile: the barcode at x 3 mm is stored as 24 and, 44 mm wide (352), ends 3 mm
    // short of the 50 mm edge; the text spans 3 to 10 mm from the top, the barcode 12 to 27 mm.
    constexpr double ratio = 8;
    LoadedTemplate label;
    label.labelName = QStringLiteral("Shelf price tag");
    label.width = 50;
    label.height = 30;
    label.row = 2;
    label.column = 2;
    label.rowSpace = 2;
    label.columnSpace = 2;
    // The serial starts at "0001", steps by "1" and runs for `count` labels; startValue and
    // serializeValue both take the first value.
    DataSource serial;
    serial.type = TextDataSourceType::SerialNumber;
    serial.startValue = serial.serializeValue = QStringLiteral("0001");
    serial.addedValue = QStringLiteral("1");
    serial.quantity = QString::number(count);
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("2001");
    barcode->x = 3 * ratio;
    barcode->y = 12 * ratio;
    barcode->width = 44 * ratio;
    barcode->height = 15 * ratio;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->textPositionType = BarcodeTextPositionType::Bottom;
    barcode->fontSize = 3 * ratio;
    barcode->fontFamily = QStringLiteral("DejaVu Sans");
    barcode->dataSourceList = {serial};
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("2002");
    text->x = 3 * ratio;
    text->y = 3 * ratio;
    text->width = 44 * ratio;
    text->height = 7 * ratio;
    text->fontSize = 4 * ratio;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->content = QStringLiteral("Jasmine tea 250 g");
    label.elementConfigList = {barcode, text};
    const QString path = dir.filePath(QStringLiteral("gallery_label.xml"));
    // saveTemplateFile reports success by returning the path it wrote; anything else stops the
    // whole run, since every preview scene opens this file.
    if (FileReadWriteUtils::saveTemplateFile(label, ratio, path) != path) {
        qFatal("cannot write the template");
    }
    return path;
}

/// A 40 × 30 mm label with a CODE 39 of seven characters in a box 12 mm wide: too narrow for
/// one dot of a 203-dpi head per module.
QString writeNarrowBarcodeLabel(const QTemporaryDir &dir)
{
    using namespace zuno::editor;
    // Same units as writeGalleryLabel: the 12 mm width is stored as 96, and at 203 dpi 12 mm is
    // about 96 dots (12 × 203 / 25.4), fewer than the modules nine Code 39 symbols, seven
    // characters plus start and stop, need.
    constexpr double ratio = 8;
    LoadedTemplate label;
    label.labelName = QStringLiteral("Bin label");
    label.width = 40;
    label.height = 30;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("2001");
    barcode->x = 4 * ratio;
    barcode->y = 8 * ratio;
    barcode->width = 12 * ratio;
    barcode->height = 10 * ratio;
    barcode->barCodeType = BarCodeEnumType::Code39;
    barcode->textPositionType = BarcodeTextPositionType::Bottom;
    barcode->fontSize = 2.5 * ratio;
    barcode->fontFamily = QStringLiteral("DejaVu Sans");
    barcode->content = QStringLiteral("ABC-123");
    label.elementConfigList = {barcode};
    const QString path = dir.filePath(QStringLiteral("narrow_label.xml"));
    if (FileReadWriteUtils::saveTemplateFile(label, ratio, path) != path) {
        qFatal("cannot write the template");
    }
    return path;
}

} // namespace

class PrintGalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    // Language of the current fixture, used as the suffix of each PNG, e.g. "scan_failed_zh.png".
    QString m_language;

    // Dereferences without a check: valid only between startIn and cleanup.
    PrintScreenFixture &f() { return *m_fixture; }

    // The 150 ms wait and event pass let pending layouts and paints finish before captions are
    // measured and the picture is taken. Each open overlay's view must have the host as its
    // window, which is how a dialog drawn outside the window fails the scene.
    void scene(const QString &name)
    {
        QTest::qWait(150);
        QApplication::processEvents();
        VERIFY_CAPTIONS_ON_ONE_LINE(f().host.get());
        for (const QString &tag : OverlayDialog::openTags()) {
            QCOMPARE(OverlayDialog::view(tag)->window(), f().host.get());
        }
        const QString path = printGalleryDir() + QStringLiteral("/%1_%2.png").arg(name, m_language);
        QVERIFY(test::captureWithOverlays(f().host.get()).save(path));
    }

    // Assigning a new fixture destroys any one an earlier call made. The system printers are named
    // "Office printer 1" to "Office printer n", only the first with true in its last field, and
    // all are appended before start().
    void startIn(const QString &language, int systemPrinters = 0)
    {
        m_language = language;
        m_fixture = std::make_unique<PrintScreenFixture>(language);
        for (int i = 1; i <= systemPrinters; ++i) {
            f().systemPrinters.append({QStringLiteral("Office printer %1").arg(i), {}, {}, i == 1});
        }
        f().start();
    }

    /// The panel as the preview shows it: on the window's right side, full height.
    PrinterManageWidget *panel()
    {
        // 320 px wide and 20 px from the right edge, the top and the bottom: for a host 1000 × 700
        // that is x 660 and height 660.
        auto *widget = new PrinterManageWidget(true, 320, true, f().host.get());
        widget->setGeometry(f().host->width() - 340, 20, 320, f().host->height() - 40);
        widget->show();
        // qWaitFor with qFail stands in for QTRY_VERIFY, whose failure path returns void and so
        // cannot sit in a function that returns a widget; after a failure the widget is still
        // returned.
        if (!QTest::qWaitFor([this] { return f().state().usbPrinterList.has_value(); })) {
            QTest::qFail("the system printers were never listed", __FILE__, __LINE__);
        }
        return widget;
    }

    /// The print preview of a label `widthMm` × 30 mm kept at `path`, shown with its first page
    /// drawn, beside three system printers.
    struct PreviewScene
    {
        std::shared_ptr<PrintPreviewBloc> bloc;
        std::shared_ptr<PrintDataBloc> data;
        PrintPreviewPage *page = nullptr;

        void close()
        {
            widget_test::closeAllOverlays();
            bloc->close();
            data->close();
        }
    };
    PreviewScene openPreview(const QString &language, const QString &name, int widthMm,
                             const QString &path, print::SystemPrinting printing = {})
    {
        // Three system printers, with "Office printer 1" stored as the USB choice before the
        // preview opens.
        startIn(language, 3);
        CacheUtil::setUsbPrint(QStringLiteral("Office printer 1"));
        PreviewScene preview;
        preview.bloc = makeBloc<PrintPreviewBloc>(f().bloc, print::PrintPreviewNotices::standard(),
                                                  std::move(printing));
        preview.data = makeBloc<PrintDataBloc>();
        // Both blocs go into the host's provider scope, where the preview page and the selection
        // page it opens look them up.
        ProviderScope *scope = ProviderScope::of(f().host.get());
        scope->provideValue(preview.bloc);
        scope->provideValue(preview.data);
        TemplateData data;
        data.name = name;
        data.width = QString::number(widthMm);
        data.height = QStringLiteral("30");
        data.localTemplatePath = path;
        preview.page = new PrintPreviewPage(OverlayDialog::newTag(), data);
        preview.page->show(f().host.get());
        // The lambda gives QTRY_VERIFY a void function to return from; a failure ends only the
        // lambda, so openPreview still returns. The 60 s limit covers drawing the first page.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!preview.page->imageBox()->image().isNull(), 60000); }();
        return preview;
    }

private Q_SLOTS:
    // Destroys the fixture after each test function, so no printer, bloc or host outlives the data
    // row that made it.
    void cleanup() { m_fixture.reset(); }

    void scenes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }

    void scenes()
    {
        QFETCH(QString, language);
        startIn(language);
        // CC, the printer with the model "NO-SUCH-MODEL", is the one whose connect below must end
        // in a tip dialog for "scan_failed".
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().addPrinter(QStringLiteral("BB"), QStringLiteral("ZE80-2048"), "ZE-80");
        f().addPrinter(QStringLiteral("CC"), QStringLiteral("XP-Q5-77"), "NO-SUCH-MODEL");

        // No adapter: the dialog says why it finds nothing, and the refresh says it again.
        f().central->setAdapterState(zuno::ble::BleAdapterState::Off);
        // With the adapter off the dialog shows its notice instead of rows; its refresh then opens
        // a tip dialog.
        auto *idle = new BleSearchDialog(OverlayDialog::newTag());
        const QFuture<std::optional<BlePrinter>> none = idle->show(f().host.get());
        QTRY_VERIFY(idle->frame()->notice()->isVisible());
        scene("scan_no_adapter");
        widget_test::click(idle->findChild<QWidget *>(QStringLiteral("refresh")));
        QTRY_VERIFY(widget_test::topView() != nullptr && widget_test::topView()->objectName() == QStringLiteral("tip_dialog"));
        scene("scan_no_adapter_refresh");
        // Closing every overlay also ends the search dialog's future, which is awaited before the
        // adapter is turned back on for the real scan.
        widget_test::closeAllOverlays();
        QTRY_VERIFY(none.isFinished());
        f().central->setAdapterState(zuno::ble::BleAdapterState::On);

        auto *scan = new BleSearchDialog(OverlayDialog::newTag());
        const QFuture<std::optional<BlePrinter>> scanned = scan->show(f().host.get());
        QTRY_COMPARE(scan->frame()->rows().size(), 3);
        // Half a second more after the three rows appear, before the picture is taken.
        QTest::qWait(500);
        scene("scan_scanning");

        widget_test::click(galleryRowOf(scan->frame(), QStringLiteral("device_CC"))->findChild<QWidget *>(QStringLiteral("connect")));
        QTRY_VERIFY(widget_test::topView() != nullptr && widget_test::topView()->objectName() == QStringLiteral("tip_dialog"));
        scene("scan_failed");
        widget_test::closeAllOverlays();
        QTRY_VERIFY(scanned.isFinished());

        // Two stored printers, one of them current and connected.
        f().adopt(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        // Connected is awaited before BB is stored, so the records dialog opens with both printers
        // in place.
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        test::await(f().repository->saveRecordIfNotExist(print_fixture::record(QStringLiteral("BB"), QStringLiteral("ZE80-2048"))));
        auto *records = new BleRecordDialog(OverlayDialog::newTag());
        const QFuture<std::optional<BlePrinter>> recorded = records->show(f().host.get());
        QTRY_COMPARE(records->frame()->rows().size(), 2);
        QTest::qWait(500);
        scene("records");
        widget_test::closeAllOverlays();
        QTRY_VERIFY(recorded.isFinished());
    }

    void panels_data() { scenes_data(); }
    void panels()
    {
        QFETCH(QString, language);
        startIn(language, 8);
        // "Office printer 3" is stored as the USB choice before the panel reads the printers, so
        // the panel starts with it chosen.
        CacheUtil::setUsbPrint(QStringLiteral("Office printer 3"));
        PrinterManageWidget *widget = panel();
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        scene("panel_usb");
        widget_test::click(widget->usbManage());
        QTRY_VERIFY(qobject_cast<PopupMenuPanel *>(widget_test::topView()) != nullptr);
        scene("panel_usb_list");
        widget_test::closeAllOverlays();

        f().bloc->add(ChangeConnectType{ConnectType::Ble});
        // Comparing through toString makes a failed comparison print readable names.
        QTRY_COMPARE(toString(f().state().connectType), toString(ConnectType::Ble));
        scene("panel_ble_no_printer");

        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().adopt(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        QTRY_VERIFY(f().state().blePrinter && f().state().blePrinter->status() == PrinterConnectStatus::Connected);
        scene("panel_ble_connected");

        f().bloc->add(Disconnect{});
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Disconnected));
        // With credit announcements off on the emulated printer, the reconnect is caught in
        // Connecting for the last scene.
        device.config().announceCredits = false;
        f().bloc->add(Connect{});
        QTRY_COMPARE(toString(f().state().blePrinter->status()), toString(PrinterConnectStatus::Connecting));
        scene("panel_ble_connecting");
        delete widget;
    }

    void preview_data() { scenes_data(); }
    void preview()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        PreviewScene preview = openPreview(language, QStringLiteral("Shelf price tag"), 50,
                                           writeGalleryLabel(dir, 18));
        PrintPreviewPage *page = preview.page;
        scene("preview_page");

        // Choosing a page range shows the range input; "1,3,5" is typed but not confirmed, so the
        // scene shows the input as typed.
        widget_test::click(page->choice(print::PageType::PageRange));
        QTRY_VERIFY(page->rangeInput()->isVisible());
        QTest::keyClicks(page->rangeInput(), QStringLiteral("1,3,5"));
        scene("preview_range");

        // The dispatcher's progress over the preview, as it reads while page 2 of 3 goes out.
        {
            // The dialog lives in this block, so it is destroyed at the block's end after dismiss,
            // before the selection link is clicked.
            ProgressDialog printing(page);
            printing.setText(S::current().printer_print_progress(2, 3));
            printing.show();
            QTRY_VERIFY(widget_test::topView() != nullptr);
            scene("printing_progress");
            printing.dismiss();
        }

        widget_test::click(page->selectLink());
        PrintDataPage *selection = nullptr;
        // The assignment inside QTRY_VERIFY keeps the page found on the passing try.
        QTRY_VERIFY((selection = qobject_cast<PrintDataPage *>(widget_test::topView())) != nullptr);
        QTRY_VERIFY(selection->table()->isVisible());
        QTest::keyClicks(selection->search()->editor(), QStringLiteral("1"));
        QTest::keyClick(selection->search()->editor(), Qt::Key_Return);
        // Only a row count below 18 is required, not a particular count.
        QTRY_VERIFY(selection->table()->model()->rowCount() < 18);
        scene("selection_search");
        preview.close();
    }

    // Presses Print in the preview: the tag of the busy overlay that shows.
    QString pressPrint(const PreviewScene &preview)
    {
        // Same lambda wrapping as in openPreview, since pressPrint returns a value; the button is
        // waited on until it is enabled.
        [&] { QTRY_VERIFY(preview.page->printButton()->isEnabled()); }();
        widget_test::click(preview.page->printButton());
        [&] { QTRY_VERIFY(!widget_test::openTagOf(QStringLiteral("progress_dialog")).isEmpty()); }();
        // The tag is read again once the progress overlay exists; before that it is empty.
        return widget_test::openTagOf(QStringLiteral("progress_dialog"));
    }

    void systemPrintProgress_data() { scenes_data(); }
    // A print through the system printer under way: the preview's overlay counts the pages
    // prepared, with its Cancel, which ends the print.
    void systemPrintProgress()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        // The print makes its first two pages, counts them and waits until it is cancelled.
        print::SystemPrinting printing{
            .direct = [](PrintingUtil::PageStream stream, SystemPrinter printer, double, double,
                         QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                // Builds pages 0 and 1 only, each awaited, so two pages are prepared when the
                // count is reported.
                for (int i = 0; i < 2; ++i) {
                    auto making = stream.page(i);
                    co_await making;
                }
                // The overlay's count moves a few times a second: past its pause, it shows.
                auto pause = QCoro::sleepFor(std::chrono::milliseconds(300));
                co_await pause;
                // Reports two pages out of count × copies; the test expects
                // print_pages_prepared(2, totalPage), so the two totals must agree.
                stream.progress(2, stream.count * stream.copies);
                // Polls every 50 ms until Cancel is pressed, then reports Cancelled with the
                // printer's name as destination.
                while (!stream.cancelled()) {
                    auto waiting = QCoro::sleepFor(std::chrono::milliseconds(50));
                    co_await waiting;
                }
                co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::Cancelled,
                                                     .destination = printer.name};
            }};
        PreviewScene preview = openPreview(language, QStringLiteral("Shelf price tag"), 50,
                                           writeGalleryLabel(dir, 18), std::move(printing));
        const QString tag = pressPrint(preview);
        const QString counted = S::current().print_pages_prepared(2, preview.bloc->state().totalPage);
        QTRY_COMPARE(widget_test::inOverlay<QLabel>(tag, QStringLiteral("text"))->text(), counted);
        QWidget *cancel = widget_test::inOverlay(tag, QStringLiteral("cancel"));
        QTRY_VERIFY(cancel->isVisible());
        scene("preview_system_print_progress");
        widget_test::click(cancel);
        // Cancel closes the overlay but leaves the preview page open.
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        QVERIFY(preview.page->isVisible());
        preview.close();
    }

    void systemPrintHandingOver_data() { scenes_data(); }
    // Every page prepared and the job on its way to the print service, which takes it while it
    // is followed: the overlay says that the print is being handed to the printer, with a Cancel
    // (a service that is slow to answer is waited on, and a job the queue took is withdrawn).
    void systemPrintHandingOver()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        // The flag lives behind a shared_ptr captured by value, so the coroutine held in
        // `printing` and the test read and write the same bool.
        auto released = std::make_shared<bool>(false);
        print::SystemPrinting printing{
            .direct = [released](PrintingUtil::PageStream stream, SystemPrinter printer, double, double,
                                 QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                // Reports every page as prepared at once, which brings the overlay to its
                // handing-over text.
                stream.progress(stream.total(), stream.total());
                // Holds the print until the test sets the flag after the scene; the coroutine then
                // returns HandedOver and the overlay must close.
                while (!*released) {
                    auto waiting = QCoro::sleepFor(std::chrono::milliseconds(50));
                    co_await waiting;
                }
                co_return PrintingUtil::PrintOutcome{.status = PrintingUtil::PrintOutcome::Status::HandedOver,
                                                     .destination = printer.name};
            }};
        PreviewScene preview = openPreview(language, QStringLiteral("Shelf price tag"), 50,
                                           writeGalleryLabel(dir, 18), std::move(printing));
        const QString tag = pressPrint(preview);
        QTRY_COMPARE(widget_test::inOverlay<QLabel>(tag, QStringLiteral("text"))->text(),
                     S::current().print_handing_over());
        QTRY_VERIFY(widget_test::inOverlay(tag, QStringLiteral("cancel"))->isVisible());
        scene("preview_system_print_handing_over");
        *released = true;
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
        preview.close();
    }

    void systemPrintTips_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<PrintingUtil::PrintOutcome::Status>("status");
        QTest::addColumn<QString>("name");
        // Three outcomes for each of the two languages, six rows in all; the third column also
        // names the PNG.
        for (const char *language : {"zh", "en"}) {
            QTest::addRow("%s, service silent", language)
                << QString::fromLatin1(language) << PrintingUtil::PrintOutcome::Status::NoAnswer
                << "preview_print_service_silent";
            QTest::addRow("%s, not withdrawn", language)
                << QString::fromLatin1(language) << PrintingUtil::PrintOutcome::Status::NotWithdrawn
                << "preview_print_not_withdrawn";
            QTest::addRow("%s, silent once it took the print", language)
                << QString::fromLatin1(language) << PrintingUtil::PrintOutcome::Status::TakenThenSilent
                << "preview_print_service_silent_after_taking";
        }
    }
    // A system print that did not go as asked, each text in the tip dialog over the preview, on a
    // queue named in Chinese: a print service that takes connections and never answers; a Cancel
    // the service did not carry out; a service that went quiet once it had taken the job (the
    // print may still come out, both times).
    void systemPrintTips()
    {
        QFETCH(QString, language);
        QFETCH(PrintingUtil::PrintOutcome::Status, status);
        QFETCH(QString, name);
        QTemporaryDir dir;
        print::SystemPrinting printing{
            .direct = [status](PrintingUtil::PageStream, SystemPrinter, double, double,
                               QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
                // Returns the chosen status at once, with no page made and a Chinese queue name as
                // destination in both languages.
                co_return PrintingUtil::PrintOutcome{.status = status, .destination = QStringLiteral("标签打印机")};
            }};
        PreviewScene preview = openPreview(language, QStringLiteral("Shelf price tag"), 50,
                                           writeGalleryLabel(dir, 18), std::move(printing));
        // QTRY_VERIFY is used directly here, since the slot returns void.
        QTRY_VERIFY(preview.page->printButton()->isEnabled());
        widget_test::click(preview.page->printButton());
        QTRY_VERIFY(widget_test::topView() != nullptr
                    && widget_test::topView()->objectName() == QStringLiteral("tip_dialog"));
        // Lets the tip dialog rest 300 ms before the picture.
        QTest::qWait(300);
        scene(name);
        widget_test::closeAllOverlays();
        preview.close();
    }

    void narrowBarcodePreview_data() { scenes_data(); }
    // The preview of a label whose barcode prints too narrow to scan: the notice under the page.
    void narrowBarcodePreview()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        PreviewScene preview = openPreview(language, QStringLiteral("Bin label"), 40,
                                           writeNarrowBarcodeLabel(dir));
        // The scan hint under the page must become visible for this label.
        QTRY_VERIFY(preview.page->scanHint()->isVisible());
        scene("preview_narrow_barcode");
        preview.close();
    }
};

// QTEST_MAIN supplies main(); the .moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(PrintGalleryTest)
#include "tst_print_gallery.moc"
