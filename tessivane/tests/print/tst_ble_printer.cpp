/*
 * Tests BlePrinter against a FakeBleCentral whose devices are printer emulators. Connecting
 * matches the reported model name against a two-entry catalogue. Failures of connect and of a page
 * surface as particular exceptions, and createPrintInput turns a page image into the raw input the
 * protocol handler prints. Each test gets a fresh central in init. Printers are built from a
 * stored record with printerFor, and copyWith gives them a model without connecting, so the dpi,
 * input and page tests need no device.
 */
#include "await_task.h"
#include "fake_ble_central.h"
#include "print_fixture.h"

#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_protocol_communicator_ble/exception/ble_exception.h>
#include <zuno_protocol_handler/core/zuno_protocol_handler.h>
#include <zuno_protocol_handler/exception/zuno_un_connected_exception.h>

#include <QTest>

#include <exception/printer_exception.h>
#include <printing/printer_manage/ble_printer.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;
using zuno::ble::BleAdapterState;
using zuno::protocol::CompressMode;
using zuno::protocol::ConnectionStatus;
using zuno::protocol::PrintAlign;
using zuno::protocol::PrintInput;

namespace {

// Wraps a fixed image into a PrintTask. When its supplier runs, it appends "image N" to asked, so
// a test can tell whether the page was made before a failure.
PrintTask task(QImage image, PrintSettings settings, QStringList *asked = nullptr, int page = 0)
{
    return PrintTask{[image, asked, page]() -> QCoro::Task<QImage> {
                         if (asked) {
                             asked->append(QStringLiteral("image %1").arg(page));
                         }
                         co_return QImage(image); // a copy: co_return moves lvalues
                     },
                     settings};
}

// Awaits the task and names what it threw. The catches are tried in order: a PrinterException is
// reported with its message, while the protocol and Bluetooth exceptions give only their type. Any
// other exception escapes and fails the test, and normal completion gives "done".
QString failureOf(QCoro::Task<> task)
{
    try {
        test::await(std::move(task));
    } catch (const PrinterException &e) {
        return QStringLiteral("PrinterException: ") + e.message();
    } catch (const zuno::protocol::ZUNOUnConnectedException &) {
        return QStringLiteral("ZUNOUnConnectedException");
    } catch (const zuno::ble::BleException &) {
        return QStringLiteral("BleException");
    }
    return QStringLiteral("done");
}

} // namespace

class BlePrinterTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeBleCentral> m_central;
    // Two entries: ZC-58 with print mode "1", and P2 with print mode "2,5" at 300 dpi.
    // connectMatchesTheReportedModel relies on P2's dpi.
    const QList<PrinterModelData> m_catalogue = {model("ZC-58", "1"), model("P2", "2,5", "300")};

    BlePrinter printerFor(const QString &remoteId)
    {
        // Every printer here comes from a record named "stored name", so the name test can tell
        // the record's name from the central's.
        return BlePrinter::fromRecord(record(remoteId, QStringLiteral("stored name")), m_central, 1);
    }

private Q_SLOTS:
    void init() { m_central = std::make_shared<FakeBleCentral>(); }
    void cleanup() { m_central.reset(); }

    // The reported name matches whatever its case; the copy is connected with its own engine,
    // the printer it was made from is left as it was, and both share the one link.
    void connectMatchesTheReportedModel()
    {
        // The device reports "p2" in lower case, while the catalogue entry is "P2".
        PrinterEmulator &device = m_central->addDevice("AA:01", "P2_0001", reporting("p2"));
        const BlePrinter printer = printerFor("AA:01");
        QCOMPARE(toString(printer.status()), toString(PrinterConnectStatus::Disconnected));
        QVERIFY(!printer.handler());
        const BlePrinter connected = test::await(printer.connect(m_catalogue));
        QCOMPARE(toString(connected.status()), toString(PrinterConnectStatus::Connected));
        // model() keeps the reported spelling, while modelDetail() carries the catalogue entry's
        // name.
        QCOMPARE(connected.model(), QStringLiteral("p2"));
        QCOMPARE(connected.modelDetail()->modelName, QStringLiteral("P2"));
        // 300 is P2's dpi from the catalogue, not the 203 fallback.
        QCOMPARE(connected.dpi(), 300);
        QVERIFY(connected.sharesLinkWith(printer));
        // connect returns a new value: the record it was made from still has no handler and no
        // model.
        QVERIFY(!printer.handler() && printer.model().isEmpty());
        QVERIFY(device.handshakeSeen());
        QCOMPARE(connected.link().connectionStatus(), ConnectionStatus::Connected);
        QCOMPARE(connected.record(), printer.record());
        test::await(connected.disconnect());
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("model not in the catalogue") << "AA:02"
                                                    << "PrinterException: 没有找到机型";
        // AA:99 is never added to the central, so this connect fails at the Bluetooth layer.
        QTest::newRow("device out of reach") << "AA:99"
                                             << "BleException";
    }
    void connectFailures()
    {
        QFETCH(QString, remoteId);
        QFETCH(QString, expected);
        // AA:02 is added in every row; the out-of-reach row simply asks for another id.
        m_central->addDevice("AA:02", "X", reporting("Unknown 9"));
        const BlePrinter printer = printerFor(remoteId);
        QString got;
        try {
            test::await(printer.connect(m_catalogue));
            got = QStringLiteral("connected");
        } catch (const PrinterException &e) {
            got = QStringLiteral("PrinterException: ") + e.message();
        } catch (const zuno::ble::BleException &) {
            got = QStringLiteral("BleException");
        }
        QCOMPARE(got, expected);
        // The engine made for the attempt is gone and took the link down with it.
        QTRY_COMPARE(printer.link().connectionStatus(), ConnectionStatus::Disconnected);
        // device() gives null for AA:99, so the transport check runs only when a device exists.
        if (PrinterEmulator *device = m_central->device(remoteId)) {
            QTRY_VERIFY(!device->transport()->isConnected());
        }
    }

    void nameComesFromTheCentralElseTheRecord()
    {
        m_central->addDevice("AA:03", "ZT410_77");
        const BlePrinter printer = printerFor("AA:03");
        QCOMPARE(printer.name(), QStringLiteral("ZT410_77"));
        // An empty name on the central falls back to the record's name, as does an id the central
        // does not know.
        m_central->renameDevice("AA:03", QString());
        QCOMPARE(printer.name(), QStringLiteral("stored name"));
        QCOMPARE(printerFor("AA:98").name(), QStringLiteral("stored name"));
    }

    void dpi_data()
    {
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<int>("expected");
        // The first number of a comma list is used, so "203,300" gives 203. Empty text, text that
        // is not a number, or no model at all all fall back to 203.
        QTest::newRow("203,300") << "203,300" << true << 203;
        QTest::newRow("300") << "300" << true << 300;
        QTest::newRow("empty") << "" << true << 203;
        QTest::newRow("not a number") << "x" << true << 203;
        QTest::newRow("no model") << "300" << false << 203;
    }
    void dpi()
    {
        QFETCH(QString, dpi);
        QFETCH(bool, withModel);
        QFETCH(int, expected);
        BlePrinter printer = printerFor("AA:04");
        if (withModel) {
            // Attaches a model without connecting, so dpi() reads only the model detail.
            printer = printer.copyWith(PrinterConnectStatus::Disconnected,
                                       {.modelDetail = model("M", "1", dpi)});
        }
        QCOMPARE(printer.dpi(), expected);
    }

    void samePrinter()
    {
        const BlePrinter printer = printerFor("AA:05");
        QVERIFY(printer.isSamePrinter(record("AA:05", "other name")));
        // Records match on the remote id, case-sensitively. Scan results match on the id alone,
        // with the name ignored even when it is empty.
        QVERIFY(!printer.isSamePrinter(record("aa:05")));
        QVERIFY(printer.isSamePrinter(zuno::ble::BleScanResult{"AA:05", ""}));
        QVERIFY(!printer.isSamePrinter(zuno::ble::BleScanResult{"AA:06", "ZT"}));
        // A connecting() copy keeps the same link, while a printer rebuilt from the same record
        // gets a link of its own.
        QVERIFY(printer.connecting().sharesLinkWith(printer));
        QVERIFY(!printerFor("AA:05").sharesLinkWith(printer));
    }

    // Only a connecting or connected printer ends its connection: a disconnected copy leaves the
    // engine alone.
    void disconnectEndsOnlyALiveConnection()
    {
        m_central->addDevice("AA:06", "ZC58", reporting("ZC-58"));
        const BlePrinter connected = test::await(printerFor("AA:06").connect(m_catalogue));
        // A disconnected() copy's disconnect leaves the shared engine undisposed and the link
        // connected.
        test::await(connected.disconnected().disconnect());
        QVERIFY(!connected.handler()->isDisposed());
        QCOMPARE(connected.link().connectionStatus(), ConnectionStatus::Connected);
        test::await(connected.disconnect());
        QVERIFY(connected.handler()->isDisposed());
        QTRY_COMPARE(connected.link().connectionStatus(), ConnectionStatus::Disconnected);
    }

    // The page is made only when the printer reaches it, reduced at red 128 and handed on with
    // the settings, the head width and the dpi.
    void printInputCarriesThePageAndItsSettings()
    {
        // Print mode "4", 300 dpi and a 576-dot head, which the input must pass through unchanged.
        const BlePrinter printer
            = printerFor("AA:07").copyWith(PrinterConnectStatus::Disconnected,
                                           {.modelDetail = model("M", "4", "300", 576)});
        const PrintSettings settings{.position = PrintAlign::Right,
                                     .isLabelOrBlackMark = false,
                                     .compressMode = CompressMode::LzoSlice,
                                     .imageProcess = ImageProcess::Binary,
                                     .copies = 3};
        const QImage image = pageImage(2);
        const PrintInput input = test::await(printer.createPrintInput(task(image, settings)));
        QCOMPARE(input.width, image.width());
        QCOMPARE(input.height, image.height());
        QCOMPARE(toString(input.compressMode), toString(CompressMode::LzoSlice));
        QCOMPARE(toString(input.printAlign), toString(PrintAlign::Right));
        QCOMPARE(input.printHeadWidth, 576);
        QCOMPARE(input.dpi, 300);
        // invertedColor is set by default; the call at the end passes false and gets it cleared.
        QVERIFY(input.invertedColor);
        QCOMPARE(input.copies, 3);
        QVERIFY(!input.isLabelOrBlackMark);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The data holds 4 bytes per pixel, row after row with no padding. Each colour
                // byte is 0 for a dot and 255 otherwise, decided by red alone as isDark does, so
                // the red-127 column with full green and blue is all 0.
                const char *rgba = input.data.constData() + (y * image.width() + x) * 4;
                const int expected = isDark(image, x, y) ? 0 : 255;
                QCOMPARE(uchar(rgba[0]), uchar(expected));
                QCOMPARE(uchar(rgba[1]), uchar(expected));
                QCOMPARE(uchar(rgba[2]), uchar(expected));
            }
        }
        const PrintInput tspl = test::await(printer.createPrintInput(task(image, settings), false));
        QVERIFY(!tspl.invertedColor);
    }

    // A flat grey below the threshold is all dots when thresholded, part dots when diffused.
    void errorDiffusionSpreadsTheGrey()
    {
        const BlePrinter printer = printerFor("AA:08");
        QImage grey(32, 32, QImage::Format_ARGB32);
        // Grey 100 is below the threshold of 128 on every pixel.
        grey.fill(QColor(100, 100, 100));
        auto whitePixels = [&](ImageProcess process) {
            PrintSettings settings;
            settings.imageProcess = process;
            const PrintInput input = test::await(printer.createPrintInput(task(grey, settings)));
            int white = 0;
            for (qsizetype i = 0; i < input.data.size(); i += 4) {
                // Counts only the first byte of each 4-byte pixel; the test above shows all three
                // colour bytes agree.
                white += uchar(input.data[i]) == 255;
            }
            return white;
        };
        QCOMPARE(whitePixels(ImageProcess::Binary), 0);
        const int diffused = whitePixels(ImageProcess::ErrorDiffusion);
        // Of the 1024 pixels, between 256 and 512 must stay white, exclusive; thresholding leaves
        // none, since 100 < 128.
        QVERIFY2(diffused > 32 * 32 / 4 && diffused < 32 * 32 / 2,
                 qPrintable(QString::number(diffused)));
    }

    // Without a model, or with a model that speaks no known command set, nothing can reach the
    // paper: the page fails before its image is made. A disconnected printer with a model makes
    // its image and then fails at the request.
    void pageFailures_data()
    {
        QTest::addColumn<QString>("printMode");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("no model") << "1" << false
                                  << "PrinterException: The printer has not reported its model"
                                  << QStringList();
        // "9,x" holds no known command type, so the model is refused before the image supplier is
        // ever called.
        QTest::newRow("no command set")
            << "9,x" << true
            << "PrinterException: The model M speaks none of the command sets (print_mode \"9,x\")"
            << QStringList();
        // With a usable model but no connection, the image is made first (seen gets "image 0") and
        // the request then fails.
        QTest::newRow("not connected")
            << "1" << true << "ZUNOUnConnectedException" << QStringList{"image 0"};
    }
    void pageFailures()
    {
        QFETCH(QString, printMode);
        QFETCH(bool, withModel);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);
        BlePrinter printer = printerFor("AA:09");
        if (withModel) {
            printer = printer.copyWith(PrinterConnectStatus::Disconnected,
                                       {.modelDetail = model("M", printMode)});
        }
        QStringList seen;
        // Empty settings are enough, because every row fails before settings could matter.
        QCOMPARE(failureOf(printer.singleImagePrint(task(pageImage(0), {}, &seen))), expected);
        QCOMPARE(seen, asked);
    }

    void enumerationTexts()
    {
        // Each text is the type name, a dot and the value name with its first letter in lower
        // case.
        QCOMPARE(toString(ConnectType::Usb), QStringLiteral("ConnectType.usb"));
        QCOMPARE(toString(PaperType::BlackType), QStringLiteral("PaperType.blackType"));
        QCOMPARE(toString(DensityType::DefaultValue), QStringLiteral("DensityType.defaultValue"));
        QCOMPARE(toString(PrintDirectionType::Rotate270),
                 QStringLiteral("PrintDirectionType.rotate270"));
        QCOMPARE(toString(PrinterConnectStatus::Connecting),
                 QStringLiteral("PrinterConnectStatus.connecting"));
        QCOMPARE(toString(PrinterCmdType::Esc), QStringLiteral("PrinterCmdType.esc"));
        QCOMPARE(toString(ImageProcess::ErrorDiffusion),
                 QStringLiteral("ImageProcess.errorDiffusion"));
    }

    // The group keeps a list of its own: a caller that goes on changing its list changes no job.
    void commonSettingsGroupOwnsItsTasks()
    {
        QList<PrintTask::ImageSupplier> suppliers;
        for (int page = 0; page < 2; ++page) {
            suppliers.append([page]() -> QCoro::Task<QImage> { co_return pageImage(page); });
        }
        const PrintSettings settings{.copies = 4};
        const PrintTaskGroup group = PrintTaskGroup::commonSettings(suppliers, settings);
        // Rotating the caller's list after building the group must leave the group's two tasks in
        // their original order.
        suppliers.append(suppliers.first());
        suppliers.removeFirst();
        QCOMPARE(group.tasks.size(), 2);
        for (int page = 0; page < 2; ++page) {
            QCOMPARE(group.tasks[page].settings, settings);
            QCOMPARE(test::await(group.tasks[page].imageSupplier()), pageImage(page));
        }
        // An empty supplier list gives a group with no tasks.
        QVERIFY(PrintTaskGroup::commonSettings({}, settings).tasks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(BlePrinterTest)
#include "tst_ble_printer.moc"
