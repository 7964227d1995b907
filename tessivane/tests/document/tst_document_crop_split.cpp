// The custom crop and the label split: their state machines, and their dialogs over a host that
// provides them as the document page does.

#include "../widget/widget_test_util.h"
#include "document_hooks_recorder.h"
#include "document_test_util.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

#include <common/provider.h>
#include <feature/document/crop/document_crop_bloc.h>
#include <feature/document/crop/document_crop_page.h>
#include <feature/document/crop/document_crop_view.h>
#include <feature/document/page_folder.h>
#include <feature/document/page_image_util.h>
#include <feature/document/split/document_pdf_split_bloc.h>
#include <feature/document/split/document_pdf_split_line_widget.h>
#include <feature/document/split/document_pdf_split_page.h>
#include <util/run_folder.h>
#include <feature/document/widget/document_crop_page_widget.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <window_gap.h>
#include <zuno_editor/utils/work_pool.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;

namespace {

/// Pages of distinct sizes, each with a dot, as PNG bytes.
QList<QByteArray> pages(const QList<QSize> &sizes)
{
    QList<QByteArray> list;
    for (const QSize &size : sizes) {
        QImage page = filled(size);
        page.setPixelColor(size.width() / 3, size.height() / 3, Qt::black);
        list.append(encoded(page));
    }
    return list;
}

/// The sizes of the pages of `list`, those empty in it read from `folder`.
QList<QSize> sizesOf(const QList<QByteArray> &list, const std::shared_ptr<PageFolder> &folder = {})
{
    QList<QSize> sizes;
    for (int i = 0; i < list.size(); ++i) {
        sizes.append(decoded(PageFolder::pageOf(list, folder.get(), i)).size());
    }
    return sizes;
}

/// `list` with its pages at odd places moved to `folder` (when there is one), their places left
/// empty, as a long document's pages are kept on disk.
QList<QByteArray> oddPagesOnDisk(QList<QByteArray> list, const std::shared_ptr<PageFolder> &folder)
{
    for (int i = 1; folder && i < list.size(); i += 2) {
        folder->store(i, list.at(i));
        list[i].clear();
    }
    return list;
}

/// The four colours of a quartered picture: top left, top right, bottom left, bottom right.
const QList<QColor> kQuarters{QColor(220, 40, 40), QColor(40, 160, 60), QColor(40, 60, 200), QColor(230, 200, 30)};

/// A square picture of `side` pixels in four coloured quarters (`kQuarters`), RGBA.
QImage quartered(int side)
{
    QImage picture(side, side, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    const int half = side / 2;
    painter.fillRect(0, 0, half, half, kQuarters[0]);
    painter.fillRect(half, 0, side - half, half, kQuarters[1]);
    painter.fillRect(0, half, half, side - half, kQuarters[2]);
    painter.fillRect(half, half, side - half, side - half, kQuarters[3]);
    return picture;
}

/// `image` as a progressive JPEG.
QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

/// Whether `seen` is `wanted`, give or take what JPEG and smooth scaling change.
bool near(const QColor &seen, const QColor &wanted)
{
    return qAbs(seen.red() - wanted.red()) < 40 && qAbs(seen.green() - wanted.green()) < 40
           && qAbs(seen.blue() - wanted.blue()) < 40;
}

/// Whether `image` shows the quartered picture inside `page` (in its coordinates): each
/// quarter's middle has its colour.
bool showsQuarters(const QImage &image, const QRectF &page)
{
    for (int i = 0; i < kQuarters.size(); ++i) {
        const QPointF at = page.topLeft() + QPointF(page.width() * (i % 2 ? 0.75 : 0.25),
                                                    page.height() * (i / 2 ? 0.75 : 0.25));
        if (!near(image.pixelColor(at.toPoint()), kQuarters[i])) {
            return false;
        }
    }
    return true;
}

/// A window that provides the crop and split state machines to the dialogs opened over it.
struct Host
{
    DocumentHooksRecorder recorder;
    std::unique_ptr<QWidget> window{widget_test::makeHostWindow(QSize(1200, 800))};
    std::shared_ptr<DocumentCropBloc> crop = makeBloc<DocumentCropBloc>(recorder.hooks());
    std::shared_ptr<DocumentPdfSplitBloc> split = makeBloc<DocumentPdfSplitBloc>(recorder.hooks());
    QList<QList<QByteArray>> results;

    Host()
    {
        ProviderScope *scope = ProviderScope::attach(window.get());
        scope->provideValue(crop);
        scope->provideValue(split);
    }
    ~Host()
    {
        widget_test::closeAllOverlays();
        OverlayDialog::setHostWindow(nullptr);
    }

    std::function<void(const QList<QByteArray> &)> collect()
    {
        return [this](const QList<QByteArray> &list) { results.append(list); };
    }
    QString openCrop(const QList<QByteArray> &list)
    {
        DocumentCropPage page(list, collect(), OverlayDialog::newTag());
        page.show(window.get());
        return page.tag();
    }
    QString openSplit(const QList<QByteArray> &list)
    {
        DocumentPdfSplitPage page(list, collect(), OverlayDialog::newTag());
        page.show(window.get());
        return page.tag();
    }
};

} // namespace

class DocumentCropSplitTest : public QObject
{
    Q_OBJECT

    /// The side of the large picture: as large as pictures people print labels from.
    static constexpr int kLargeSide = 8000;

private Q_SLOTS:
    void cleanup() { widget_test::closeAllOverlays(); }

    // What a confirm cuts: every page to the rectangle, or only the page shown.
    // Pages kept on disk are read from there and what they become is kept on disk too.
    void cropConfirm_data()
    {
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<bool>("onDisk");
        for (const bool onDisk : {false, true}) {
            const char *where = onDisk ? ", odd pages on disk" : "";
            QTest::addRow("first frame, every page%s", where) << true << 0
                                                              << QList<QSize>{{160, 80}, {48, 96}, {80, 40}} << onDisk;
            QTest::addRow("only the second page%s", where) << false << 1
                                                           << QList<QSize>{{200, 100}, {48, 96}, {100, 50}} << onDisk;
        }
    }
    void cropConfirm()
    {
        QFETCH(bool, allPages);
        QFETCH(int, pageIndex);
        QFETCH(QList<QSize>, sizes);
        QFETCH(bool, onDisk);
        DocumentHooksRecorder recorder;
        auto bloc = makeBloc<DocumentCropBloc>(recorder.hooks());
        const auto folder = onDisk ? std::make_shared<PageFolder>() : nullptr;
        bloc->add(DocumentCropEvent::saveImageList(oddPagesOnDisk(pages({{200, 100}, {60, 120}, {100, 50}}), folder),
                                                   folder));
        bloc->add(DocumentCropEvent::isAllDocumentChange(allPages));
        bloc->add(DocumentCropEvent::pageIndexChange(pageIndex));
        bloc->add(DocumentCropEvent::confirmCrop());
        QTRY_VERIFY_WITH_TIMEOUT(!bloc->state().cropImageList.isEmpty(), kWaitMs);
        QCOMPARE(bloc->state().cropImageList.at(1).isEmpty(), onDisk);
        QCOMPARE(sizesOf(bloc->state().cropImageList, bloc->state().cropFolder), sizes);
        QCOMPARE(recorder.log->loadingShown.last(), S::current().pdf_cutting());
        QTRY_VERIFY(!recorder.log->loadingOpen);
    }

    // A page change hides the crop view under the loading overlay for a moment.
    void pageChangeHidesTheViewForAMoment()
    {
        DocumentHooksRecorder recorder;
        auto bloc = makeBloc<DocumentCropBloc>(recorder.hooks());
        bloc->add(DocumentCropEvent::saveImageList(pages({{20, 20}, {20, 20}, {20, 20}})));
        bloc->add(DocumentCropEvent::pageIndexChange(2));
        QCOMPARE(bloc->state().pageIndex, 2);
        QCOMPARE(bloc->state().isShowCrop, false);
        QCOMPARE(recorder.log->loadingShown, QStringList{QString()});
        QVERIFY(recorder.log->loadingOpen);
        QTRY_COMPARE(bloc->state().isShowCrop, true);
        QVERIFY(!recorder.log->loadingOpen);
    }

    // Pages that do not reach the held page index start at their first page; the other held
    // choices stay.
    void heldPageIndexAndNewPages_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::newRow("within") << 1 << 2 << 1;
        QTest::newRow("beyond") << 2 << 2 << 0;
        QTest::newRow("no pages") << 1 << 0 << 0;
    }
    void heldPageIndexAndNewPages()
    {
        QFETCH(int, held);
        QFETCH(int, pages);
        QFETCH(int, shown);
        QList<QSize> sizes(pages, QSize(10, 10));
        auto crop = makeBloc<DocumentCropBloc>(DocumentHooksRecorder().hooks());
        crop->add(DocumentCropEvent::saveImageList(::pages({{10, 10}, {10, 10}, {10, 10}})));
        crop->add(DocumentCropEvent::pageIndexChange(held));
        crop->add(DocumentCropEvent::cropRectChange(QRectF(0.2, 0.2, 0.3, 0.3)));
        crop->add(DocumentCropEvent::saveImageList(::pages(sizes)));
        QCOMPARE(crop->state().pageIndex, shown);
        QCOMPARE(crop->state().cropRect, QRectF(0.2, 0.2, 0.3, 0.3));

        auto split = makeBloc<DocumentPdfSplitBloc>(DocumentHooksRecorder().hooks());
        split->add(DocumentPdfSplitEvent::saveImageList(::pages({{10, 10}, {10, 10}, {10, 10}})));
        split->add(DocumentPdfSplitEvent::pageIndexChange(held));
        split->add(DocumentPdfSplitEvent::saveImageList(::pages(sizes)));
        QCOMPARE(split->state().pageIndex, shown);
    }

    // A page that cannot be decoded: the error notice, the overlay closed, no result.
    void cutsOfUnreadablePagesReportTheError()
    {
        DocumentHooksRecorder recorder;
        auto crop = makeBloc<DocumentCropBloc>(recorder.hooks());
        crop->add(DocumentCropEvent::saveImageList({QByteArray("not a page")}));
        crop->add(DocumentCropEvent::confirmCrop());
        auto split = makeBloc<DocumentPdfSplitBloc>(recorder.hooks());
        split->add(DocumentPdfSplitEvent::saveImageList({QByteArray("not a page")}));
        split->add(DocumentPdfSplitEvent::confirmSplit());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.log->errors.size(), 2, kWaitMs);
        QCOMPARE(recorder.log->errors,
                 (QStringList{S::current().pdf_open_fail(), S::current().pdf_open_fail()}));
        QVERIFY(!recorder.log->loadingOpen);
        QVERIFY(crop->state().cropImageList.isEmpty());
        QVERIFY(split->state().cropImageList.isEmpty());
    }

    // A count field's text changes the count only when it is a whole number from 1 to 10.
    void splitCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("10") << "10" << 10;
        QTest::newRow("25 keeps the count") << "25" << 3;
        QTest::newRow("empty keeps the count") << "" << 3;
        QTest::newRow("0 keeps the count") << "0" << 3;
        QTest::newRow("letters keep the count") << "a" << 3;
        QTest::newRow("a decimal keeps the count") << "2.5" << 3;
    }
    void splitCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        auto split = makeBloc<DocumentPdfSplitBloc>(DocumentHooksRecorder().hooks());
        split->add(DocumentPdfSplitEvent::rowValueChange("3"));
        split->add(DocumentPdfSplitEvent::columnValueChange("3"));
        split->add(DocumentPdfSplitEvent::rowValueChange(text));
        split->add(DocumentPdfSplitEvent::columnValueChange(text));
        QCOMPARE(split->state().row, rows);
        QCOMPARE(split->state().column, rows);
    }

    // Each opening starts at 1 x 1 with every page; the first page gives the preview's size.
    void newPagesResetTheSplit()
    {
        auto split = makeBloc<DocumentPdfSplitBloc>(DocumentHooksRecorder().hooks());
        split->add(DocumentPdfSplitEvent::rowValueChange("4"));
        split->add(DocumentPdfSplitEvent::columnValueChange("2"));
        split->add(DocumentPdfSplitEvent::isAllDocumentChange(false));
        split->add(DocumentPdfSplitEvent::saveImageList(pages({{300, 120}, {50, 50}})));
        const DocumentPdfSplitState &state = split->state();
        QCOMPARE(state.row, 1);
        QCOMPARE(state.column, 1);
        QCOMPARE(state.isAllDocument, true);
        QTRY_COMPARE_WITH_TIMEOUT(QSize(state.pdfWidth, state.pdfHeight), QSize(300, 120), kWaitMs);
    }

    void splitConfirm_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<bool>("onDisk");
        for (const bool onDisk : {false, true}) {
            const char *where = onDisk ? ", odd pages on disk" : "";
            QTest::addRow("2 x 2 over two pages%s", where) << "2" << "2" << true << 0
                                                           << QList<QSize>(8, QSize(100, 50)) << onDisk;
            QTest::addRow("1 x 3 on page 2 of 3%s", where)
                << "1" << "3" << false << 1
                << QList<QSize>{{200, 100}, {40, 100}, {40, 100}, {40, 100}, {200, 100}} << onDisk;
        }
    }
    void splitConfirm()
    {
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        QFETCH(bool, allPages);
        QFETCH(int, pageIndex);
        QFETCH(QList<QSize>, sizes);
        QFETCH(bool, onDisk);
        auto split = makeBloc<DocumentPdfSplitBloc>(DocumentHooksRecorder().hooks());
        const auto folder = onDisk ? std::make_shared<PageFolder>() : nullptr;
        split->add(DocumentPdfSplitEvent::saveImageList(
            oddPagesOnDisk(allPages ? pages({{200, 100}, {200, 100}}) : pages({{200, 100}, {120, 100}, {200, 100}}),
                           folder),
            folder));
        split->add(DocumentPdfSplitEvent::rowValueChange(rows));
        split->add(DocumentPdfSplitEvent::columnValueChange(columns));
        split->add(DocumentPdfSplitEvent::isAllDocumentChange(allPages));
        split->add(DocumentPdfSplitEvent::pageIndexChange(pageIndex));
        split->add(DocumentPdfSplitEvent::confirmSplit());
        QTRY_VERIFY_WITH_TIMEOUT(!split->state().cropImageList.isEmpty(), kWaitMs);
        // The tiles of the page on disk (the second) are kept on disk.
        QCOMPARE(split->state().cropImageList.at(allPages ? 4 : 1).isEmpty(), onDisk);
        QCOMPARE(split->state().cropImageList.constFirst().isEmpty(), false);
        QCOMPARE(sizesOf(split->state().cropImageList, split->state().cropFolder), sizes);
    }

    // The row field: "2" sets 2 rows, "25" keeps them, leaving the field brings it to 10; an
    // emptied field commits 1. Confirm hands the tiles over and closes the dialog.
    void splitDialogRowField()
    {
        Host host;
        const QString tag = host.openSplit(pages({{200, 100}}));
        auto *rows = widget_test::inOverlay<InputCountWidget>(tag, "rows");
        auto *columns = widget_test::inOverlay<InputCountWidget>(tag, "columns");
        QVERIFY(rows && columns);
        QVERIFY(!widget_test::inOverlay(tag, "pageNavigator")->isVisible());
        rows->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rows->window()));
        rows->editor()->setFocus();
        rows->editor()->selectAll();
        QTest::keyClicks(rows->editor(), "2");
        QCOMPARE(host.split->state().row, 2);
        QTest::keyClicks(rows->editor(), "5");
        QCOMPARE(rows->text(), QStringLiteral("25"));
        QCOMPARE(host.split->state().row, 2);
        columns->editor()->setFocus();
        QCOMPARE(rows->text(), QStringLiteral("10"));
        QCOMPARE(host.split->state().row, 10);
        rows->editor()->setFocus();
        rows->editor()->selectAll();
        QTest::keyClick(rows->editor(), Qt::Key_Backspace);
        columns->editor()->setFocus();
        QCOMPARE(rows->text(), QStringLiteral("1"));
        QCOMPARE(host.split->state().row, 1);

        columns->editor()->setFocus();
        columns->editor()->selectAll();
        QTest::keyClicks(columns->editor(), "2");
        rows->editor()->setFocus();
        widget_test::click(widget_test::inOverlay(tag, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(host.results.size(), 1, kWaitMs);
        QCOMPARE(sizesOf(host.results.first()), (QList<QSize>{{100, 100}, {100, 100}}));
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
    }

    // The preview keeps the first page's proportions on every page, and the split lines follow
    // the box, not the page shown in it.
    void splitPreviewFollowsTheFirstPage()
    {
        Host host;
        const QString tag = host.openSplit(pages({{200, 100}, {100, 300}}));
        auto *navigator = widget_test::inOverlay<DocumentCropPageWidget>(tag, "pageNavigator");
        QVERIFY(navigator->isVisible());
        widget_test::click(navigator->control("next"));
        QCOMPARE(host.split->state().pageIndex, 1);
        host.split->add(DocumentPdfSplitEvent::rowValueChange("2"));
        auto *lines = widget_test::inOverlay<DocumentPdfSplitLineWidget>(tag, "splitLines");
        QCOMPARE(lines->rows(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(lines->isVisible(), kWaitMs);
        const QSize box = lines->areaSize();
        QVERIFY2(qAbs(double(box.width()) / box.height() - 2.0) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        widget_test::click(widget_test::inOverlay(tag, "cancel"));
        QVERIFY(!OverlayDialog::isShowing(tag));
        QVERIFY(host.results.isEmpty());
    }

    // The dashed red frame and the lines between the tiles, nothing inside a tile.
    void splitLines()
    {
        const QSize box(100, 60);
        DocumentPdfSplitLineWidget lines(box, 2, 3);
        QImage image(lines.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        lines.render(&image);
        const int bleed = DocumentPdfSplitLineWidget::kBleed;
        const auto redInRow = [&image](int y) {
            int red = 0;
            for (int x = 0; x < image.width(); ++x) {
                red += image.pixelColor(x, y) == DocumentPdfSplitLineWidget::lineColor() ? 1 : 0;
            }
            return red;
        };
        const auto redInColumn = [&image](int x) {
            int red = 0;
            for (int y = 0; y < image.height(); ++y) {
                red += image.pixelColor(x, y) == DocumentPdfSplitLineWidget::lineColor() ? 1 : 0;
            }
            return red;
        };
        // The row line lies at 61 / 2 - 0.5 = 30, the column lines at 101 / 3 - 0.5 and
        // 202 / 3 - 0.5; each is dashed: red along most of the box, but not all of it.
        const int rowLine = std::max({redInRow(bleed + 29), redInRow(bleed + 30), redInRow(bleed + 31)});
        QVERIFY2(rowLine > box.width() / 2 && rowLine < box.width() - 10, qPrintable(QString::number(rowLine)));
        QVERIFY(std::max(redInColumn(bleed + 33), redInColumn(bleed + 34)) > 20);
        QVERIFY(std::max(redInColumn(bleed + 66), redInColumn(bleed + 67)) > 20);
        // Inside a tile only the four vertical lines cross a row.
        QVERIFY(redInRow(bleed + 15) <= 4);
        QVERIFY(redInColumn(bleed + 50) <= 3);
    }

    // A cancelled dialog is deleted only when the event loop next runs: pages cut for the dialog
    // opened after it are handed over once. The wait below runs the events without the deferred
    // deletes, so the cancelled dialog is certainly still there when the cut pages arrive.
    void cancelledDialogHandsNothingOver_data()
    {
        QTest::addColumn<bool>("crop");
        QTest::newRow("crop") << true;
        QTest::newRow("split") << false;
    }
    void cancelledDialogHandsNothingOver()
    {
        QFETCH(bool, crop);
        Host host;
        const QList<QByteArray> list = pages({{200, 100}});
        const auto open = [&] { return crop ? host.openCrop(list) : host.openSplit(list); };
        widget_test::click(widget_test::inOverlay(open(), "cancel"));
        const QString tag = open();
        widget_test::click(widget_test::inOverlay(tag, "confirm"));
        const auto cut = [&] {
            return crop ? !host.crop->state().cropImageList.isEmpty() : !host.split->state().cropImageList.isEmpty();
        };
        QElapsedTimer waited;
        waited.start();
        while (!cut() && waited.elapsed() < kWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QVERIFY(cut());
        QCOMPARE(host.results.size(), 1);
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    // The page a dialog shows is decoded to fit the screen, its proportions kept, never
    // enlarged; a JPEG as well as a PNG. What is no picture is refused as such.
    void pageDecodedToFit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("shown");
        const QImage wide = quartered(400).scaled(400, 100);
        QTest::newRow("PNG larger than the box") << encoded(wide) << QSize(200, 200) << QSize(200, 50);
        QTest::newRow("JPEG larger than the box") << progressiveJpeg(wide) << QSize(100, 100) << QSize(100, 25);
        QTest::newRow("higher than the box") << encoded(wide) << QSize(1000, 50) << QSize(200, 50);
        QTest::newRow("smaller than the box") << encoded(wide) << QSize(1000, 1000) << QSize(400, 100);
        QTest::newRow("no box") << encoded(wide) << QSize() << QSize(400, 100);
        QTest::newRow("no picture") << QByteArray("not a picture") << QSize(100, 100) << QSize();
    }
    void pageDecodedToFit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, box);
        QFETCH(QSize, shown);
        if (shown.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(PageImageError, PageImageUtil::decodeToFit(bytes, box));
            return;
        }
        const QImage image = PageImageUtil::decodeToFit(bytes, box);
        QCOMPARE(image.size(), shown);
        QVERIFY(showsQuarters(image, image.rect()));
    }

    // The page changed, or the dialog closed, while the page shown is still decoding: that page
    // is dropped when it comes, never shown over the new one, and nothing runs into the closed
    // dialog.
    void pageDecodedLateIsDropped_data()
    {
        QTest::addColumn<bool>("crop");
        QTest::addColumn<bool>("close");
        QTest::newRow("crop, page changed") << true << false;
        QTest::newRow("crop, closed") << true << true;
        QTest::newRow("split, page changed") << false << false;
        QTest::newRow("split, closed") << false << true;
    }
    void pageDecodedLateIsDropped()
    {
        QFETCH(bool, crop);
        QFETCH(bool, close);
        Host host;
        const QColor second(200, 0, 200);
        const QList<QByteArray> list{encoded(quartered(6000)), encoded(filled(QSize(300, 300), second))};
        const QString tag = crop ? host.openCrop(list) : host.openSplit(list);
        QVERIFY(widget_test::inOverlay(tag, "pageBusy")->isVisible());
        if (close) {
            widget_test::click(widget_test::inOverlay(tag, "cancel"));
        } else {
            widget_test::click(widget_test::inOverlay<DocumentCropPageWidget>(tag, "pageNavigator")->control("next"));
        }
        // Waits until the first page's decoding has ended and its end has reached the window's
        // thread.
        const auto firstPageDone = [] {
            QVERIFY(zuno::editor::workPool()->waitForDone(kWaitMs));
            QTest::qWait(100);
        };
        if (close) {
            firstPageDone();
            QVERIFY(!OverlayDialog::isShowing(tag));
            QVERIFY(host.results.isEmpty());
            return;
        }
        const auto shown = [&]() -> std::optional<QColor> {
            if (widget_test::inOverlay(tag, "pageBusy")->isVisible()) {
                return std::nullopt;
            }
            if (crop) {
                auto *view = widget_test::inOverlay<DocumentCropView>(tag, "cropView");
                if (view == nullptr) {
                    return std::nullopt;
                }
                return view->grab().toImage().pixelColor(view->pageRect().center().toPoint());
            }
            auto *preview = widget_test::inOverlay(tag, "splitPreview");
            auto *lines = widget_test::inOverlay(tag, "splitLines");
            return preview->grab().toImage().pixelColor(lines->geometry().center());
        };
        // The second page comes first (it is small), the first one late.
        QTRY_VERIFY_WITH_TIMEOUT(shown().has_value(), kWaitMs);
        firstPageDone();
        QVERIFY2(near(*shown(), second), qPrintable(shown()->name()));
    }

    // A large picture (an 8000 x 8000 PNG, a progressive JPEG of the same) in either dialog: the
    // window keeps answering while the dialog decodes it and while it is cut, the dialog ends up
    // showing it, and the cut pieces are taken from the picture at its full size.
    void largePictureKeepsTheWindowAnswering_data()
    {
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QByteArray>("picture");
        const QImage picture = quartered(kLargeSide);
        const QByteArray png = encoded(picture);
        const QByteArray jpeg = progressiveJpeg(picture);
        QTest::newRow("crop, PNG") << true << png;
        QTest::newRow("crop, progressive JPEG") << true << jpeg;
        QTest::newRow("split, PNG") << false << png;
        QTest::newRow("split, progressive JPEG") << false << jpeg;
    }
    void largePictureKeepsTheWindowAnswering()
    {
        QFETCH(bool, crop);
        QFETCH(QByteArray, picture);
        // The reader's memory limit as the application sets it for pictures.
        QImageReader::setAllocationLimit(int((PageImageUtil::kMaxPagePixels * 4 >> 20) + 1));
        Host host;
        tessivane::test::WindowGap gap;
        const QString tag = crop ? host.openCrop({picture}) : host.openSplit({picture});
        if (crop) {
            QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay<DocumentCropView>(tag, "cropView"), kWaitMs);
            auto *view = widget_test::inOverlay<DocumentCropView>(tag, "cropView");
            // The dialog shows its turning mark until the page is decoded.
            QTRY_VERIFY_WITH_TIMEOUT(showsQuarters(view->grab().toImage(), view->pageRect()), kWaitMs);
        } else {
            auto *preview = widget_test::inOverlay(tag, "splitPreview");
            auto *lines = widget_test::inOverlay(tag, "splitLines");
            const int bleed = DocumentPdfSplitLineWidget::kBleed;
            QTRY_VERIFY_WITH_TIMEOUT(
                showsQuarters(preview->grab().toImage(), lines->geometry().adjusted(bleed, bleed, -bleed, -bleed)),
                kWaitMs);
            host.split->add(DocumentPdfSplitEvent::rowValueChange("2"));
            host.split->add(DocumentPdfSplitEvent::columnValueChange("2"));
        }
        widget_test::click(widget_test::inOverlay(tag, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(host.results.size(), 1, 2 * kWaitMs);
        const qint64 widest = gap.widest();
        qInfo("widest wait of the window: %lld ms", widest);

        const QList<QByteArray> &pieces = host.results.first();
        if (crop) {
            // The middle 80 %: each quarter of the picture lies in the same quarter of the piece.
            QCOMPARE(pieces.size(), 1);
            const QImage piece = decoded(pieces.first());
            QCOMPARE(piece.size(), QSize(kLargeSide * 8 / 10, kLargeSide * 8 / 10));
            QVERIFY(showsQuarters(piece, piece.rect()));
        } else {
            QCOMPARE(pieces.size(), 4);
            for (int i = 0; i < pieces.size(); ++i) {
                const QImage tile = decoded(pieces.at(i));
                QCOMPARE(tile.size(), QSize(kLargeSide / 2, kLargeSide / 2));
                QVERIFY2(near(tile.pixelColor(tile.width() / 2, tile.height() / 2), kQuarters[i]),
                         qPrintable(QString::number(i)));
            }
        }
        QVERIFY2(widest < 2500, qPrintable(QStringLiteral("the window waited %1 ms").arg(widest)));
    }

    // The first page of pages kept on disk is read off the window's thread for the split's
    // proportions: while its reading waits (here held until a late release, as a slow disk or a
    // picture slow to read would hold it), the dialog shows and the window keeps answering; the
    // preview takes the page's proportions once the page is read.
    void slowFirstPageKeepsTheWindowAnswering()
    {
        const auto folder = std::make_shared<PageFolder>();
        folder->store(0, encoded(filled(QSize(300, 100))));
        static constexpr int kReleaseLateMs = 4000;
        std::promise<void> release;
        RunFolder::setHooksForTesting({{}, {}, [released = release.get_future().share()](const QString &name) {
            if (name == u"0") {
                released.wait();
            }
        }});
        std::thread releasing([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kReleaseLateMs));
            release.set_value();
        });
        Host host;
        // The page shown is the second, in memory: only the first page's size reads the folder.
        host.split->add(DocumentPdfSplitEvent::pageIndexChange(1));
        tessivane::test::WindowGap gap;
        DocumentPdfSplitPage page({QByteArray(), encoded(filled(QSize(50, 50)))}, host.collect(),
                                  OverlayDialog::newTag(), folder);
        page.show(host.window.get());
        QVERIFY(OverlayDialog::isShowing(page.tag()));
        QTRY_COMPARE_WITH_TIMEOUT(QSize(host.split->state().pdfWidth, host.split->state().pdfHeight), QSize(300, 100),
                                  kWaitMs);
        const qint64 widest = gap.widest();
        qInfo("widest wait of the window: %lld ms", widest);
        releasing.join();
        RunFolder::setHooksForTesting({});
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay(page.tag(), "splitLines")->isVisible(), kWaitMs);
        QVERIFY2(widest < kReleaseLateMs / 2, qPrintable(QStringLiteral("the window waited %1 ms").arg(widest)));
    }

    // The crop dialog: the frame moved and cancelled stays in the state; a reopened dialog
    // starts from it; a one-page document has no navigator; confirm hands over the pages.
    void cropDialog()
    {
        Host host;
        const QList<QByteArray> list = pages({{400, 200}});
        QString tag = host.openCrop(list);
        QVERIFY(!widget_test::inOverlay(tag, "pageNavigator")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay<DocumentCropView>(tag, "cropView"), kWaitMs);
        auto *view = widget_test::inOverlay<DocumentCropView>(tag, "cropView");
        const QRectF frame = view->frameRect();
        const QRectF page = view->pageRect();
        QVERIFY(qAbs(frame.left() - (page.left() + 0.1 * page.width())) < 0.5);
        // Drag the frame by a tenth of the page to the right.
        const QPoint from = frame.center().toPoint();
        const QPoint to = from + QPoint(int(page.width() / 20), 0);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        const QRectF moved = host.crop->state().cropRect;
        QVERIFY2(moved.left() > 0.12 && qAbs(moved.width() - 0.8) < 1e-9, qPrintable(QString::number(moved.left())));
        widget_test::click(widget_test::inOverlay(tag, "cancel"));
        QVERIFY(!OverlayDialog::isShowing(tag));
        QVERIFY(host.results.isEmpty());

        tag = host.openCrop(list);
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay<DocumentCropView>(tag, "cropView"), kWaitMs);
        view = widget_test::inOverlay<DocumentCropView>(tag, "cropView");
        const QRectF reopened = view->frameRect();
        const QRectF reopenedPage = view->pageRect();
        QVERIFY(qAbs(reopened.left() - (reopenedPage.left() + moved.left() * reopenedPage.width())) < 0.5);
        widget_test::click(widget_test::inOverlay(tag, "confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(host.results.size(), 1, kWaitMs);
        QCOMPARE(sizesOf(host.results.first()), (QList<QSize>{{320, 160}}));
        QTRY_VERIFY(!OverlayDialog::isShowing(tag));
    }
};

QTEST_MAIN(DocumentCropSplitTest)
#include "tst_document_crop_split.moc"
