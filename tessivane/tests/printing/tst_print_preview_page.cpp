// The print preview dialog over the route's real state machines: a template file whose barcode
// counts its labels, the print dispatcher with a simulated Bluetooth central of printer emulators,
// and the system print path recorded instead of handed to the print service.

#include "../print/print_screen_fixture.h"
#include "cups_pdf_queue.h"
#include "pdf_page_count.h"
#include "print_job_decoder.h"
#include "print_test_labels.h"

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <feature/print/data/print_data_bloc.h>
#include <feature/print/data/print_data_page.h>
#include <feature/print/print/print_preview_bloc.h>
#include <feature/print/print/print_preview_page.h>
#include <printing/printer_manage/printer_manage_widget.h>
#include <util/one_shot_gate.h>
#include <widget/button_base.h>
#include <widget/button_primary_widget.h>
#include <widget/dialog_message.h>
#include <widget/toast_holder.h>
#include <widget/formatted_line_edit.h>

using namespace tessivane;
using namespace tessivane::print;
using print::PageType;
using zuno::protocol::testing::DecodedJob;
using zuno::protocol::testing::JobLanguage;

namespace {

/// A 40 × 30 mm label whose CODE 128 barcode counts `count` labels from 0001.
QString writeCountingLabel(const QTemporaryDir &dir, int count)
{
    zuno::editor::LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    label.elementConfigList = {print_test::countingBarcode(20, count)};
    return print_test::saveLabel(label, dir.filePath(QStringLiteral("counting_%1.xml").arg(count)));
}

/// A 40 × 30 mm label of 3 records: a counting CODE 128 barcode at the top, and under it, from
/// 18 mm down, the time of day in large digits from the clock.
QString writeClockLabel(const QTemporaryDir &dir)
{
    using namespace zuno::editor;
    LoadedTemplate label;
    label.width = 40;
    label.height = 30;
    auto time = std::make_shared<DateElementConfig>();
    time->elementId = QStringLiteral("2010");
    time->x = 2 * print_test::kFileRatio;
    time->y = 18 * print_test::kFileRatio;
    time->width = 36 * print_test::kFileRatio;
    time->height = 10 * print_test::kFileRatio;
    time->fontSize = 7 * print_test::kFileRatio;
    time->fontFamily = QStringLiteral("DejaVu Sans");
    time->timeType = DateTimeType::system();
    time->timeFormat = QStringLiteral("HH:mm:ss");
    time->content = QStringLiteral("00:00:00");
    label.elementConfigList = {print_test::countingBarcode(13, 3), time};
    return print_test::saveLabel(label, dir.filePath(QStringLiteral("clock.xml")));
}

/// The part of a page (40 × 30 mm, unturned) below the barcode, where the time is, in black and
/// white.
QImage timeArea(const QImage &page)
{
    const int top = page.height() * 17 / 30;
    QImage area = page.copy(0, top, page.width(), page.height() - top).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            area.setPixel(x, y, qGray(area.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return area;
}

bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

/// A left click in the middle of `widget` as the window system delivers it, at `timestamp`
/// milliseconds: a click soon after another one arrives as a double click.
void windowSystemClick(QWidget *widget, int timestamp)
{
    QWindow *window = widget->window()->windowHandle();
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF local = widget->mapTo(widget->window(), centre);
    const QPointF global = widget->mapToGlobal(centre);
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, timestamp + 10);
}

TemplateData templateAt(const QString &path, const QString &name = QStringLiteral("Counting label"))
{
    TemplateData data;
    data.name = name;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.localTemplatePath = path;
    return data;
}

} // namespace

class PrintPreviewPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintScreenFixture> m_fixture;
    PrintScreenFixture &f() { return *m_fixture; }
    QTemporaryDir m_dir;
    std::shared_ptr<PrintPreviewBloc> m_preview;
    /// The preview's clock: the time it reads, then moves on by `m_clockStep`.
    qint64 m_now = 0;
    qint64 m_clockStep = 0;
    /// How long each reading of the clock takes: every label drawn reads it once.
    int m_clockDelayMs = 0;
    QStringList m_warnings;
    QStringList m_successes;
    /// Pages handed to the system print path, one list per print.
    QList<QList<QImage>> m_systemPrints;

    PrintPreviewPage *open(int count)
    {
        auto *page = new PrintPreviewPage(OverlayDialog::newTag(), templateAt(writeCountingLabel(m_dir, count)));
        page->show(f().host.get());
        return page;
    }

    print::PrintPreviewNotices recordedNotices()
    {
        return print::PrintPreviewNotices{
            .warn = [this](const QString &text) { m_warnings.append(text); },
            .error = [this](const QString &text) { m_warnings.append(text); },
            .confirm = [](QString) -> QCoro::Task<bool> { co_return false; },
            .success = [this](const QString &text) { m_successes.append(text); }};
    }

    /// The preview's real system print path (or `printing`, which hands the pages on to it), not
    /// the recording one most cases use.
    void useRealSystemPrinting(print::SystemPrinting printing = print::SystemPrinting::standard())
    {
        m_preview->close();
        m_preview = makeBloc<PrintPreviewBloc>(f().bloc, recordedNotices(), std::move(printing));
        ProviderScope::of(f().host.get())->provideValue(m_preview);
    }

    /// Whether the busy overlay shows.
    static bool busy() { return !widget_test::openTagOf(QStringLiteral("progress_dialog")).isEmpty(); }

    /// The busy overlay's whole text ("" when it does not show).
    static QString busyText()
    {
        auto *text = widget_test::inOverlay<QLabel>(widget_test::openTagOf(QStringLiteral("progress_dialog")),
                                                    QStringLiteral("text"));
        return text != nullptr ? text->toolTip() : QString();
    }

    /// The busy overlay's Cancel button while it shows, else nullptr.
    static QWidget *busyCancel()
    {
        QWidget *cancel = widget_test::inOverlay(widget_test::openTagOf(QStringLiteral("progress_dialog")),
                                                 QStringLiteral("cancel"));
        return cancel != nullptr && cancel->isVisible() ? cancel : nullptr;
    }

    /// The message of the open tip dialog, "" when none is open.
    static QString tipText()
    {
        const QString tag = widget_test::openTagOf(QStringLiteral("tip_dialog"));
        auto *message = tag.isEmpty() ? nullptr : OverlayDialog::view(tag)->findChild<DialogMessage *>();
        return message != nullptr ? message->text() : QString();
    }

    /// The pages done that the overlay's text counts of `total` ("Pages prepared n / total");
    /// -1 when it shows no such count.
    static int pagesPrepared(int total)
    {
        const QString text = busyText();
        for (int done = 0; done <= total; ++done) {
            if (text == S::current().print_pages_prepared(done, total)) {
                return done;
            }
        }
        return -1;
    }

    /// Opens a preview and waits for its first page.
    PrintPreviewPage *openLoaded(int count)
    {
        PrintPreviewPage *page = open(count);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000); }();
        return page;
    }

    /// Opens the clock label, waits for its first page, prints its 3 pages through the dialog on
    /// `device` (the system printer when none) with the clock at `printTime`, moving on `step` ms
    /// every time it is read, and gives the time area of each printed page.
    QList<QImage> printClockLabel(PrinterEmulator *device, qint64 printTime, qint64 step)
    {
        if (device) {
            device->clearPayload();
        }
        m_systemPrints.clear();
        auto *page = new PrintPreviewPage(OverlayDialog::newTag(), templateAt(writeClockLabel(m_dir)));
        page->show(f().host.get());
        QPointer<PrintPreviewPage> alive(page);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000); }();
        [&] { QTRY_VERIFY(page->printButton()->isEnabled()); }();
        m_now = printTime;
        m_clockStep = step;
        widget_test::click(page->printButton());
        QList<QImage> areas;
        if (device) {
            [&] { QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 60000); }();
            for (const DecodedJob &job :
                 zuno::protocol::testing::decodeJobs(JobLanguage::Cpcl, device->receivedPayload())) {
                areas.append(timeArea(job.toImage()));
            }
        } else {
            [&] { QTRY_COMPARE_WITH_TIMEOUT(m_systemPrints.size(), 1, 30000); }();
            for (const QImage &printed : m_systemPrints.first()) {
                areas.append(timeArea(printed));
            }
            [&] { QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 10000); }();
        }
        m_clockStep = 0;
        return areas;
    }

    // Print pressed in Chinese, then in English, ends in the tip dialog saying that the print
    // service does not answer; the dialog is closed each time.
    void printSaysTheServiceIsSilent(PrintPreviewPage *page, QSignalSpy &failed)
    {
        for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
            S::load(intl::Locale(language));
            failed.clear();
            widget_test::click(page->printButton());
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
            QCOMPARE(failed.first().first().toString(), S::current().print_service_silent());
            QTRY_VERIFY(!busy());
            QCOMPARE(tipText(), S::current().print_service_silent());
            widget_test::click(widget_test::inOverlay(widget_test::openTagOf(QStringLiteral("tip_dialog")),
                                                      QStringLiteral("operation")));
            QTRY_COMPARE(tipText(), QString());
        }
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<PrintScreenFixture>();
        f().systemPrinters = {SystemPrinter{.name = QStringLiteral("LabelPDF")}};
        f().start();
        m_warnings.clear();
        m_successes.clear();
        m_systemPrints.clear();
        print::PrintPreviewNotices notices = recordedNotices();
        print::SystemPrinting printing =
            test::recordingSystemPrinting<print::SystemPrinting>(&m_systemPrints);
        m_preview = makeBloc<PrintPreviewBloc>(f().bloc, notices, printing);
        m_now = QDateTime(QDate(2026, 3, 2), QTime(0, 33, 39)).toMSecsSinceEpoch();
        m_clockStep = 0;
        m_clockDelayMs = 0;
        m_preview->setClock([this] {
            if (m_clockDelayMs > 0) {
                QThread::msleep(m_clockDelayMs);
            }
            const qint64 now = m_now;
            m_now += m_clockStep;
            return now;
        });
        ProviderScope *scope = ProviderScope::of(f().host.get());
        scope->provideValue(m_preview);
        scope->provideValue(makeBloc<PrintDataBloc>());
    }
    void cleanup()
    {
        widget_test::closeAllOverlays();
        if (m_preview) {
            m_preview->close();
            m_preview.reset();
        }
        m_fixture.reset();
    }

    void theSelectLinkShowsForMoreThanOneRecord_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("select");
        QTest::newRow("one record") << 1 << false;
        QTest::newRow("two records") << 2 << true;
    }
    void theSelectLinkShowsForMoreThanOneRecord()
    {
        QFETCH(int, records);
        QFETCH(bool, select);
        PrintPreviewPage *page = open(records);
        QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000);
        QCOMPARE(page->counter()->text(), QStringLiteral("1 / %1").arg(records));
        QCOMPARE(page->selectLink()->isVisible(), select);
        if (records > 1) {
            QCOMPARE(page->dataRange()->text(), QStringLiteral("1-2"));
        }
    }

    void aDesignThatDoesNotLoadShowsNoPage()
    {
        auto *page = new PrintPreviewPage(OverlayDialog::newTag(),
                                          templateAt(m_dir.filePath(QStringLiteral("missing.xml"))));
        page->show(f().host.get());
        QTRY_VERIFY_WITH_TIMEOUT(m_preview->state().errorMsg.has_value() || !m_preview->state().loadMsg, 30000);
        QTest::qWait(100);
        // Without a page image the counter shows page 0 and the box is empty.
        QCOMPARE(page->counter()->text(), QStringLiteral("0 / 0"));
        QVERIFY(page->imageBox()->image().isNull());
        QVERIFY(!page->selectLink()->isVisible());
    }

    void pageButtonsMoveThroughThePages()
    {
        PrintPreviewPage *page = openLoaded(3);
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("last")));
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("3 / 3"));
        // Next on the last page leads nowhere.
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("next")));
        QTest::qWait(50);
        QCOMPARE(page->counter()->text(), QStringLiteral("3 / 3"));
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("previous")));
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("2 / 3"));
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("first")));
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("1 / 3"));
    }

    // Ten clicks on "next", 100 ms apart, as the window system gives them (every second one
    // a double click): each moves one page. Clicks that come while the window is busy are
    // handled together, and the pages they pass over are not drawn.
    void quickClicksMoveOnePageEach_data()
    {
        QTest::addColumn<int>("drawDelayMs");
        QTest::addColumn<bool>("queued");
        QTest::newRow("a click every 100 ms") << 0 << false;
        QTest::newRow("drawing slower than the clicks") << 150 << false;
        QTest::newRow("clicks queued while the window is busy") << 150 << true;
    }
    void quickClicksMoveOnePageEach()
    {
        QFETCH(int, drawDelayMs);
        QFETCH(bool, queued);
        PrintPreviewPage *page = openLoaded(15);
        QCOMPARE(m_preview->state().indexPage, 0);
        QWidget *next = page->findChild<QWidget *>(QStringLiteral("next"));
        QSignalSpy drawn(m_preview.get(), &PrintPreviewBloc::pageDrawn);
        m_clockDelayMs = drawDelayMs;
        int timestamp = QTest::lastMouseTimestamp + 1000;
        for (int click = 0; click < 10; ++click) {
            windowSystemClick(next, timestamp);
            timestamp += 100;
            if (!queued) {
                QTest::qWait(100);
            }
        }
        QTest::lastMouseTimestamp = timestamp + 1000;
        QTRY_COMPARE_WITH_TIMEOUT(m_preview->state().indexPage, 10, 30000);
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("11 / 15"));
        QList<int> pages;
        for (const QList<QVariant> &signal : std::as_const(drawn)) {
            pages.append(signal.first().toInt());
        }
        QCOMPARE(pages.last(), 10);
        QCOMPARE(QSet<int>(pages.begin(), pages.end()).size(), pages.size());
        if (queued) {
            QCOMPARE(pages, QList<int>{10});
        }
        // "previous" steps back from there, one page a click.
        m_clockDelayMs = 0;
        windowSystemClick(page->findChild<QWidget *>(QStringLiteral("previous")), timestamp + 2000);
        windowSystemClick(page->findChild<QWidget *>(QStringLiteral("previous")), timestamp + 2100);
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("9 / 15"));
        QTest::lastMouseTimestamp = timestamp + 4000;
    }

    void printFollowsThePrinterLive()
    {
        f().bloc->add(print::manage::ChangeConnectType{ConnectType::Ble});
        PrintPreviewPage *page = openLoaded(1);
        QTRY_VERIFY(!page->printButton()->isEnabled());
        f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().adopt(QStringLiteral("AA"));
        QTRY_VERIFY(page->printButton()->isEnabled());
        f().bloc->add(print::manage::Disconnect{});
        QTRY_VERIFY(!page->printButton()->isEnabled());
        // The system printers' tab prints whatever the Bluetooth printer does.
        f().bloc->add(print::manage::ChangeConnectType{ConnectType::Usb});
        QTRY_VERIFY(page->printButton()->isEnabled());
    }

    void theRangeInputKeepsDigitsAndCommas()
    {
        PrintPreviewPage *page = openLoaded(3);
        QVERIFY(!page->rangeInput()->isVisibleTo(page));
        widget_test::click(page->choice(PageType::PageRange));
        QTRY_VERIFY(page->rangeInput()->isVisibleTo(page));
        QVERIFY(page->choice(PageType::PageRange)->isChosen());
        QVERIFY(!page->choice(PageType::All)->isChosen());

        page->rangeInput()->setFocus();
        QTest::keyClicks(page->rangeInput(), QStringLiteral("1a, 3 b"));
        QCOMPARE(page->rangeInput()->text(), QStringLiteral("1,3"));
        QApplication::clipboard()->setText(QStringLiteral("，x2 y"));
        QTest::keyClick(page->rangeInput(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(page->rangeInput()->text(), QStringLiteral("1,3，2"));
        QTRY_COMPARE(m_preview->state().pageRange, QStringLiteral("1,3，2"));

        widget_test::click(page->choice(PageType::All));
        QTRY_VERIFY(!page->rangeInput()->isVisibleTo(page));
    }

    // Ranges typed into the field of a preview of 8 labels, as the record box writes them: the
    // labels they name are printed, in the order typed; a range beyond the labels is refused.
    void typedRangesPrintTheirLabels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("a range") << "5-7" << "5-7" << QList<int>{4, 5, 6};
        QTest::newRow("as the record box writes") << "1-3,5,7-8" << "1-3,5,7-8" << QList<int>{0, 1, 2, 4, 6, 7};
        QTest::newRow("numbers as before") << "1,2,3" << "1,2,3" << QList<int>{0, 1, 2};
        QTest::newRow("counting down") << "7-5" << "7-5" << QList<int>{6, 5, 4};
        QTest::newRow("letters and spaces dropped") << "2 - 3a" << "2-3" << QList<int>{1, 2};
        QTest::newRow("beyond the labels") << "300-1000" << "300-1000" << QList<int>{};
        QTest::newRow("empty item") << "1,,2" << "1,,2" << QList<int>{};
    }
    void typedRangesPrintTheirLabels()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QList<int>, pages);
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        PrintPreviewPage *page = openLoaded(8);
        widget_test::click(page->choice(PageType::PageRange));
        QTRY_VERIFY(page->rangeInput()->isVisibleTo(page));
        page->rangeInput()->setFocus();
        QTest::keyClicks(page->rangeInput(), typed);
        QCOMPARE(page->rangeInput()->text(), kept);
        QTRY_COMPARE(m_preview->state().pageRange, kept);
        QCOMPARE(m_preview->choosePages(), pages.isEmpty() ? std::nullopt : std::optional(pages));
        m_warnings.clear();

        QSignalSpy handedOver(m_preview.get(), &PrintPreviewBloc::printHandedOver);
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        widget_test::click(page->printButton());
        if (pages.isEmpty()) {
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(m_warnings, QStringList{S::current().pdf_page_range_error_hint()});
            QVERIFY(m_systemPrints.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(handedOver.count(), 1, 30000);
        QCOMPARE(m_systemPrints.size(), 1);
        QCOMPARE(m_systemPrints.first().size(), pages.size());
    }

    void theSelectionHandsItsMarksToThePreview()
    {
        PrintPreviewPage *page = openLoaded(3);
        widget_test::click(page->selectLink());
        PrintDataPage *selection = nullptr;
        QTRY_VERIFY((selection = qobject_cast<PrintDataPage *>(widget_test::topView())) != nullptr);
        QTRY_VERIFY(selection->table()->isVisible());
        QCOMPARE(selection->table()->model()->rowCount(), 3);
        QVERIFY(selection->table()->columnWidth(1) >= selection->table()->horizontalHeader()->sectionSizeHint(1));
        QTest::mouseClick(selection->table()->viewport(), Qt::LeftButton, {},
                          selection->table()->visualRect(selection->table()->model()->index(1, 0)).center());
        widget_test::click(selection->findChild<QWidget *>(QStringLiteral("confirm")));
        QTRY_COMPARE(page->dataRange()->text(), QStringLiteral("1,3"));
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("1 / 2"));
    }

    void printWithNoRecordTellsAndPrintsNothing()
    {
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        PrintPreviewPage *page = openLoaded(2);
        widget_test::click(page->selectLink());
        PrintDataPage *selection = nullptr;
        QTRY_VERIFY((selection = qobject_cast<PrintDataPage *>(widget_test::topView())) != nullptr);
        QTRY_VERIFY(selection->table()->isVisible());
        selection->table()->horizontalHeader()->sectionClicked(0);
        widget_test::click(selection->findChild<QWidget *>(QStringLiteral("confirm")));
        QTRY_VERIFY(page->imageBox()->image().isNull());
        QVERIFY(page->counter()->text().endsWith(QStringLiteral("/ 0")));
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        widget_test::click(page->printButton());
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(m_warnings, QStringList{S::current().print_least_one_data()});
        QVERIFY(m_systemPrints.isEmpty());
        QVERIFY(page->isVisible());
    }

    void printingThroughTheSystemClosesTheDialog()
    {
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        PrintPreviewPage *page = openLoaded(3);
        QPointer<PrintPreviewPage> alive(page);
        QSignalSpy handedOver(m_preview.get(), &PrintPreviewBloc::printHandedOver);
        widget_test::click(page->printButton());
        QTRY_COMPARE_WITH_TIMEOUT(handedOver.count(), 1, 30000);
        QCOMPARE(m_systemPrints.size(), 1);
        QCOMPARE(m_systemPrints.first().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 10000);
    }

    void printingToTheCupsQueueGivesThePdfPages()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::TitledCupsJobs jobs;
        useRealSystemPrinting();
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});

        PrintPreviewPage *page = openLoaded(3);
        QPointer<PrintPreviewPage> alive(page);
        widget_test::click(page->printButton());

        const QString path = jobs.waitForPdf();
        QVERIFY2(!path.isEmpty(), "the queue wrote no PDF");
        const int pages = test::pdfPageCount(path);
        QFile::remove(path);
        QCOMPARE(pages, 3);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 10000);
    }

    // 300 records of a 100 × 150 mm label printed through the system to the LabelPDF queue: the
    // window answers while the pages are made, its overlay counting them with a Cancel that
    // stops the print at once; the overlay goes, nothing reaches the print service or the queue
    // and nothing is said; the preview stays, answers, and its next print sends exactly the
    // pages chosen.
    void aLongSystemPrintIsCancelledFromItsOverlay()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        constexpr int records = 300;
        // The real print, page 100 held while it is made until the end of the test: however
        // fast the machine, the print is still making its pages when Cancel is clicked.
        constexpr int heldPage = 99;
        auto release = std::make_shared<OneShotGate>();
        // On the way out a print still under way stops rather than going on with its pages.
        const auto released = qScopeGuard([this, release] {
            m_preview->close();
            release->open();
        });
        auto asked = std::make_shared<QList<int>>();
        print::SystemPrinting holding = print::SystemPrinting::standard();
        holding.direct = [direct = holding.direct, release, asked](PrintingUtil::PageStream stream,
                                                                   SystemPrinter printer, double widthMm,
                                                                   double heightMm, QString title) {
            stream.page = [page = std::move(stream.page), release,
                           asked](int index) -> QCoro::Task<std::optional<QImage>> {
                asked->append(index);
                if (index == heldPage) {
                    co_await release->wait();
                }
                auto making = page(index);
                std::optional<QImage> image = co_await making;
                co_return image;
            };
            return direct(std::move(stream), std::move(printer), widthMm, heightMm, std::move(title));
        };
        auto cancelledJobs = std::make_unique<test::TitledCupsJobs>();
        const QString cancelledTitle = cancelledJobs->title();
        useRealSystemPrinting(std::move(holding));
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        TemplateData data = templateAt(print_test::saveLabel(print_test::shippingLabel(records),
                                                             m_dir.filePath(QStringLiteral("shipping.xml"))),
                                       QStringLiteral("Shipping label"));
        data.width = QStringLiteral("100");
        data.height = QStringLiteral("150");
        auto *page = new PrintPreviewPage(OverlayDialog::newTag(), data);
        page->show(f().host.get());
        QPointer<PrintPreviewPage> alive(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000);
        QCOMPARE(page->counter()->text(), QStringLiteral("1 / %1").arg(records));
        QSignalSpy cancelled(m_preview.get(), &PrintPreviewBloc::printCancelled);
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        QSignalSpy handedOver(m_preview.get(), &PrintPreviewBloc::printHandedOver);

        widget_test::click(page->printButton());
        QTRY_VERIFY_WITH_TIMEOUT(pagesPrepared(records) >= 1 && busyCancel() != nullptr, 60000);
        QVERIFY2(!asked->contains(heldPage),
                 qPrintable(QStringLiteral("the window first answered after %1 pages").arg(asked->size())));
        QVERIFY2(pagesPrepared(records) <= asked->size(), qPrintable(busyText()));
        const QList<int> askedBeforeCancel = *asked;
        QTest::mouseClick(busyCancel(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 60000);
        QTRY_VERIFY(!busy());
        QVERIFY(failed.isEmpty() && handedOver.isEmpty());
        QCOMPARE(*asked, askedBeforeCancel);
        QCOMPARE(cancelledJobs->submitted(), 0);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
        QVERIFY(m_successes.isEmpty());
        QVERIFY(!m_preview->state().loadMsg && !m_preview->state().printCancellable);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(widget_test::topView(), page);
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("next")));
        QTRY_COMPARE(page->counter()->text(), QStringLiteral("2 / %1").arg(records));

        cancelledJobs.reset();
        const test::TitledCupsJobs jobs;
        widget_test::click(page->choice(PageType::PageRange));
        QTRY_VERIFY(page->rangeInput()->isVisibleTo(page));
        QTest::keyClicks(page->rangeInput(), QStringLiteral("2,3"));
        QTRY_COMPARE(m_preview->state().pageRange, QStringLiteral("2,3"));
        asked->clear();
        widget_test::click(page->printButton());
        QTRY_COMPARE_WITH_TIMEOUT(handedOver.count(), 1, 120000);
        QCOMPARE(asked->size(), 2);
        QCOMPARE(jobs.submitted(), 1);
        const QString pdf = jobs.waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
        const int pages = test::pdfPageCount(pdf);
        QFile::remove(pdf);
        QCOMPARE(pages, 2);
        // The queue prints its jobs in turn: a job of the cancelled print would be written by now.
        QCOMPARE(test::queuePdfsOf(cancelledTitle), QStringList());
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
        QCOMPARE(m_successes, QStringList{S::current().print_handed_over(QStringLiteral("LabelPDF"))});
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 10000);
    }

    // "Call system printing" ticked in the preview, Print pressed, and Qt's print dialog answered:
    // Print on LabelPDF or to a file hands the label's pages over under its name, says where
    // they went and closes the preview; Cancel returns to the preview, which prints again. The
    // busy overlay is gone every time.
    void theSystemPrintDialogFromThePreview_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Print on LabelPDF") << "LabelPDF";
        QTest::newRow("Print to a file") << "file";
        QTest::newRow("Cancel") << "cancel";
    }
    void theSystemPrintDialogFromThePreview()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QFETCH(QString, answer);
        useRealSystemPrinting();
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        const QString name = test::uniqueTitle(QStringLiteral("dialog-label-"));
        const QString file = m_dir.filePath(name + QStringLiteral(".pdf"));
        auto *page = new PrintPreviewPage(OverlayDialog::newTag(), templateAt(writeCountingLabel(m_dir, 2), name));
        page->show(f().host.get());
        QTRY_VERIFY_WITH_TIMEOUT(!page->imageBox()->image().isNull(), 60000);
        QPointer<PrintPreviewPage> alive(page);
        widget_test::click(page->printerPanel()->findChild<QWidget *>(QStringLiteral("system_print")));
        QTRY_VERIFY(f().state().useSystemPrint);

        const bool cancel = answer == QStringLiteral("cancel");
        for (int round = 0; round < (cancel ? 2 : 1); ++round) {
            widget_test::click(page->printButton());
            QPrintDialog *dialog = test::waitForPrintDialog();
            QVERIFY(dialog != nullptr);
            // Behind the dialog the overlay counts no pages (none is chosen yet) and offers no
            // Cancel, which the dialog would keep out of reach.
            QVERIFY(busy());
            QCOMPARE(busyText(), QString());
            QVERIFY(busyCancel() == nullptr);
            QVERIFY(test::answerPrintDialogWith(dialog, answer, file));
            if (cancel) {
                QTRY_VERIFY(!busy());
                QVERIFY(!test::printDialogShows());
                QVERIFY(alive && alive->isVisible());
                QCOMPARE(widget_test::topView(), page);
                QVERIFY(m_warnings.isEmpty() && m_successes.isEmpty());
            }
        }
        if (cancel) {
            QVERIFY(test::waitForQueuePdf(name, 3000).isEmpty());
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 60000);
        QTRY_VERIFY(!busy());
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
        const QString pdf = answer == QStringLiteral("file") ? file : test::waitForQueuePdf(name);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF under the label's name");
        QCOMPARE(m_successes, QStringList{answer == QStringLiteral("file") ? S::current().print_saved_to_file(file)
                                                                           : S::current().print_handed_over(QStringLiteral("LabelPDF"))});
        const int pages = test::pdfPageCount(pdf);
        QFile::remove(pdf);
        QCOMPARE(pages, 2);
    }

    // A queue that takes the job and does not print it (disabled, with a reason), or whose
    // printer cannot be reached: the user is told with CUPS's reason in a message that stays
    // until it is read, nothing says the print went out, and the preview stays to try again.
    void aQueueThatDoesNotPrintIsReported_data()
    {
        QTest::addColumn<test::FailingQueue::Kind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("queue disabled") << test::FailingQueue::Kind::Disabled << test::FailingQueue::reasonGiven()
                                        << QStringLiteral("Failing-");
        QTest::newRow("printer unreachable") << test::FailingQueue::Kind::Unreachable
                                             << QStringLiteral("may not exist") << QStringLiteral("Failing-");
        // A printer named in Chinese whose device is unplugged.
        QTest::newRow("printer unreachable, named in Chinese")
            << test::FailingQueue::Kind::Unreachable << QStringLiteral("may not exist") << QStringLiteral("标签打印机-");
    }
    void aQueueThatDoesNotPrintIsReported()
    {
        if (!test::cupsServerRunning()) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QFETCH(test::FailingQueue::Kind, kind);
        QFETCH(QString, reason);
        QFETCH(QString, prefix);
        const test::FailingQueue queue(kind, prefix);
        QVERIFY2(queue.error().isEmpty(), qPrintable(queue.error()));
        useRealSystemPrinting();
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = queue.name()}});
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        PrintPreviewPage *page = openLoaded(1);
        QPointer<PrintPreviewPage> alive(page);
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        widget_test::click(page->printButton());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
        const QString said = failed.first().first().toString();
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY(said.contains(queue.name()));
        QVERIFY(m_successes.isEmpty());
        QTRY_VERIFY(!busy());
        QCOMPARE(tipText(), said);
        QTest::qWait(ToastHolder::kShowMs + 500);
        QCOMPARE(tipText(), said);
        widget_test::click(widget_test::inOverlay(widget_test::openTagOf(QStringLiteral("tip_dialog")),
                                                  QStringLiteral("operation")));
        QTRY_COMPARE(tipText(), QString());
        QVERIFY(alive && alive->isVisible());
    }

    // The print service takes connections and never answers (its cupsd stopped). While the
    // preview asks it, its overlay offers Cancel, which ends the print at once with nothing said
    // (the service is given a minute here, so only the Cancel ends the wait); left alone, the
    // print ends once the service has had its time to answer, saying so in either language in a
    // message that stays. The preview stays open throughout.
    void aPrintServiceThatDoesNotAnswerIsSaidOrCancelled()
    {
        if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::FrozenCupsServer frozen;
        QVERIFY2(frozen.error().isEmpty(), qPrintable(frozen.error()));
        useRealSystemPrinting();
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        PrintPreviewPage *page = openLoaded(3);
        QPointer<PrintPreviewPage> alive(page);
        const test::CupsServerInUse inUse(frozen.socket());
        const auto answerTime = PrintingUtil::setServiceAnswerTime(std::chrono::minutes(1));
        const auto restore = qScopeGuard([answerTime] {
            PrintingUtil::setServiceAnswerTime(answerTime);
            S::load(intl::Locale(QStringLiteral("en")));
        });
        QSignalSpy cancelled(m_preview.get(), &PrintPreviewBloc::printCancelled);
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        QSignalSpy handedOver(m_preview.get(), &PrintPreviewBloc::printHandedOver);

        widget_test::click(page->printButton());
        QTRY_VERIFY_WITH_TIMEOUT(busyCancel() != nullptr, 10000);
        QTest::mouseClick(busyCancel(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 10000);
        QTRY_VERIFY(!busy());
        QVERIFY(failed.isEmpty() && handedOver.isEmpty());
        QVERIFY(m_warnings.isEmpty() && m_successes.isEmpty());
        QCOMPARE(tipText(), QString());
        QVERIFY(alive && alive->isVisible());

        PrintingUtil::setServiceAnswerTime(std::chrono::seconds(1));
        printSaysTheServiceIsSilent(page, failed);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(handedOver.isEmpty() && m_successes.isEmpty());
        QVERIFY(alive && alive->isVisible());
    }

    // The print service freezes right after it took the job, and Cancel is pressed while the
    // print is followed: the window is free at once, though withdrawing the job waits on the
    // service for its answer time; the job stays, and that is said (the print could not be
    // withdrawn and may still come out), never that it printed: in a message that stays while
    // the preview is open, or, once the person has closed the preview or left the screen that
    // holds it (its state machine ended), as one of the application's error notices.
    void aCancelThatTheServiceDoesNotCarryOutIsSaid_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("preview left open") << QString();
        QTest::newRow("preview closed") << QStringLiteral("preview closed");
        QTest::newRow("screen left") << QStringLiteral("screen left");
    }
    void aCancelThatTheServiceDoesNotCarryOutIsSaid()
    {
        if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        QFETCH(QString, then);
        const bool closed = then == QStringLiteral("preview closed");
        const bool gone = !then.isEmpty();
        test::FrozenCupsServer server(false);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const test::CupsServerInUse inUse(server.socket());
        const test::TitledCupsJobs jobs;
        useRealSystemPrinting();
        f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        QTRY_VERIFY(f().state().usbPrinter.has_value());
        PrintPreviewPage *page = openLoaded(3);
        QPointer<PrintPreviewPage> alive(page);
        // Long enough that only a window freed at once passes.
        const auto answerTime = PrintingUtil::setServiceAnswerTime(std::chrono::seconds(15));
        const auto restore = qScopeGuard([answerTime] { PrintingUtil::setServiceAnswerTime(answerTime); });
        QSignalSpy cancelled(m_preview.get(), &PrintPreviewBloc::printCancelled);
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        QSignalSpy handedOver(m_preview.get(), &PrintPreviewBloc::printHandedOver);
        const test::WatchedLp lp(server.pid());

        widget_test::click(page->printButton());
        QTRY_VERIFY_WITH_TIMEOUT(lp.ended(), 60000);
        QVERIFY(busyCancel() != nullptr);
        QTest::mouseClick(busyCancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!busy(), 3000);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(widget_test::topView(), page);
        if (closed) {
            // The preview's own Cancel closes it while the job is still being withdrawn.
            QWidget *close = page->findChild<QWidget *>(QStringLiteral("cancel"));
            QVERIFY(close != nullptr && close->isVisible());
            widget_test::click(close);
            QTRY_VERIFY(alive.isNull() || !alive->isVisible());
            QVERIFY(failed.isEmpty());
        } else if (gone) {
            // The route that holds the preview's state machine ends it.
            m_preview->close();
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
        const QString said = S::current().print_not_withdrawn(QStringLiteral("LabelPDF"));
        QCOMPARE(failed.first().first().toString(), said);
        QCOMPARE(tipText(), gone ? QString() : said);
        QCOMPARE(m_warnings, gone ? QStringList{said} : QStringList());
        QVERIFY(cancelled.isEmpty() && handedOver.isEmpty());
        QVERIFY(m_successes.isEmpty());
        QVERIFY(!busy());
        QCOMPARE(alive && alive->isVisible(), !closed);
        // It was not withdrawn: the service prints it once it answers again.
        QVERIFY(server.thaw());
        const QString pdf = jobs.waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "the job kept by the frozen service was not printed");
        QFile::remove(pdf);
    }

    // With no printer to choose from because the print service does not answer, Print says so
    // instead of asking for a printer from an empty list.
    void noPrinterListedFromAServiceThatDoesNotAnswer()
    {
        if (!test::cupsServerRunning() || qEnvironmentVariableIsEmpty("TESSIVANE_CUPS_SCRIPT")) {
            QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
        }
        const test::FrozenCupsServer frozen;
        QVERIFY2(frozen.error().isEmpty(), qPrintable(frozen.error()));
        f().systemPrinters.clear();
        f().bloc->add(print::manage::GetUsbPrinterEvent{});
        QTRY_VERIFY(f().state().usbPrinterList.has_value());
        QVERIFY(!f().state().usbPrinter.has_value());
        useRealSystemPrinting();
        PrintPreviewPage *page = openLoaded(3);
        const test::CupsServerInUse inUse(frozen.socket());
        const auto answerTime = PrintingUtil::setServiceAnswerTime(std::chrono::seconds(1));
        const auto restore = qScopeGuard([answerTime] {
            PrintingUtil::setServiceAnswerTime(answerTime);
            S::load(intl::Locale(QStringLiteral("en")));
        });
        QSignalSpy failed(m_preview.get(), &PrintPreviewBloc::printFailed);
        printSaysTheServiceIsSilent(page, failed);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(m_systemPrints.isEmpty());
    }

    void printingOnTheEmulatorGivesThePages()
    {
        PrinterEmulator &device = f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
        f().bloc->add(print::manage::ChangeConnectType{ConnectType::Ble});
        f().adopt(QStringLiteral("AA"));
        PrintPreviewPage *page = openLoaded(3);
        QPointer<PrintPreviewPage> alive(page);
        QTRY_VERIFY(page->printButton()->isEnabled());
        widget_test::click(page->printButton());
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() || !alive->isVisible(), 60000);
        QVERIFY(m_warnings.isEmpty());
        const QList<DecodedJob> jobs = zuno::protocol::testing::decodeJobs(JobLanguage::Cpcl, device.receivedPayload());
        QCOMPARE(jobs.size(), 3);
        for (const DecodedJob &job : jobs) {
            // 40 × 30 mm at 203 dots per inch.
            QCOMPARE(job.height, 239);
            QVERIFY2(job.bytesPerRow * 8 >= 319, qPrintable(QString::number(job.bytesPerRow)));
        }
        // Each page carries its own record: no two pages alike.
        QVERIFY(jobs[0].dots != jobs[1].dots && jobs[1].dots != jobs[2].dots);
    }

    void everyPageOfAJobShowsTheTimePrintWasPressedAt_data()
    {
        QTest::addColumn<bool>("bluetooth");
        QTest::newRow("system printer") << false;
        QTest::newRow("Bluetooth printer") << true;
    }
    // The preview shows page 1 at 00:33:39; print is pressed minutes later, on a clock that moves
    // on 12 s every time it is read: all three pages show the one time read at the press, which
    // is the time a job printed on a clock standing still at that moment shows.
    void everyPageOfAJobShowsTheTimePrintWasPressedAt()
    {
        QFETCH(bool, bluetooth);
        PrinterEmulator *device = nullptr;
        if (bluetooth) {
            device = &f().addPrinter(QStringLiteral("AA"), QStringLiteral("ZC58-0001"));
            f().bloc->add(print::manage::ChangeConnectType{ConnectType::Ble});
            f().adopt(QStringLiteral("AA"));
        } else {
            f().bloc->add(print::manage::UsbPrinterChangeEvent{SystemPrinter{.name = QStringLiteral("LabelPDF")}});
        }
        const qint64 shown = m_now;
        const qint64 pressed = shown + 7 * 60 * 1000;

        const QList<QImage> job = printClockLabel(device, pressed, 12000);
        QCOMPARE(job.size(), 3);
        QVERIFY(hasInk(job[0]));
        for (int i = 1; i < job.size(); ++i) {
            QVERIFY2(job[i] == job[0], qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
        QVERIFY(m_warnings.isEmpty());

        const QList<QImage> still = printClockLabel(device, pressed, 0);
        QCOMPARE(still.size(), 3);
        QVERIFY(still[0] == job[0]);
        // The time area does show the time: the time of the preview prints differently.
        const QList<QImage> earlier = printClockLabel(device, shown, 0);
        QCOMPARE(earlier.size(), 3);
        QVERIFY(earlier[0] != job[0]);
    }
};

QTEST_MAIN(PrintPreviewPageTest)
#include "tst_print_preview_page.moc"
