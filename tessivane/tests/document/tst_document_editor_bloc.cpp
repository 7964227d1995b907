// The print settings state machine: the paper a document enters with, the settings and which of
// them redraw the preview, the preview's pixels, the painter's layout of a page on the paper, the
// page choice, and a document whose first page cannot be rendered.

#include "document_hooks_recorder.h"
#include "zuno_editor/utils/work_pool.h"
#include "document_test_util.h"
#include "hostile_pdf.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/editor/document_editor_image_custom_painter.h>
#include <feature/document/page_folder.h>
#include <feature/document/page_image_util.h>
#include <generated/l10n.h>
#include <util/list_ext.h>
#include <util/unit_conversion_util.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;

namespace {

/// A print settings state machine without a print dispatcher (nothing here prints), its hooks
/// and every preview it emitted.
struct SettingsMachine
{
    DocumentHooksRecorder recorder;
    std::shared_ptr<DocumentEditorBloc> bloc = makeBloc<DocumentEditorBloc>(nullptr, recorder.hooks());
    QList<QByteArray> previews;
    QObject listener;

    SettingsMachine()
    {
        bloc->listen(&listener, [this](const DocumentEditorState &previous, const DocumentEditorState &current) {
            if (current.currentImageData && previous.currentImageData != current.currentImageData) {
                previews.append(*current.currentImageData);
            }
        });
    }
    ~SettingsMachine() { bloc->close(); }

    const DocumentEditorState &state() const { return bloc->state(); }
    /// Sends `event` and waits until every redraw it started has ended.
    void send(DocumentEditorEvent event)
    {
        bloc->add(std::move(event));
        settle();
    }
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            zuno::editor::workPool()->waitForDone();
            QTest::qWait(20);
        }
    }
    void enter(const QList<QByteArray> &pages)
    {
        send(DocumentEditorEvent::saveImageList(pages));
        QTRY_VERIFY_WITH_TIMEOUT(state().currentImageData.has_value(), kWaitMs);
    }
    QImage preview() const { return decoded(state().currentImageData.value_or(QByteArray())); }
};

/// A picture whose left half is red and right half blue.
QImage halves(QSize size)
{
    QImage image = filled(size, Qt::red);
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    return image;
}

/// The indexes of the pages `state` holds decoded.
QList<int> heldPages(const DocumentEditorState &state)
{
    QList<int> held;
    for (int i = 0; i < state.imageList.size(); ++i) {
        if (!state.imageList.at(i).image.isNull()) {
            held.append(i);
        }
    }
    return held;
}

/// The colour of page `index` of the paging test: each page its own.
QColor pageColour(int index)
{
    return QColor(20 * index, 200 - 15 * index, 100);
}

/// Every pixel of `image` is pure black or pure white.
bool onlyBlackAndWhite(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y) & 0xFFFFFF;
            if (pixel != 0 && pixel != 0xFFFFFF) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class DocumentEditorBlocTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }

    // The paper a document enters with: a rendered PDF page is its own size (its PNG carries
    // 216 dpi), an unmarked picture its pixels at 3.78 per millimetre; both custom.
    void entryPaper_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("A4 PDF page") << "pdf:210x297" << QSizeF(210, 297);
        QTest::newRow("4 x 6 inch PDF page") << "pdf:101.6x152.4" << QSizeF(102, 152);
        QTest::newRow("600 x 400 px picture") << "png:600x400" << QSizeF(159, 106);
        QTest::newRow("1 x 1 px picture") << "png:1x1" << QSizeF(0, 0);
    }
    void entryPaper()
    {
        QFETCH(QString, source);
        QFETCH(QSizeF, paper);
        const QStringList parts = source.mid(4).split(u'x');
        const QSizeF size(parts[0].toDouble(), parts[1].toDouble());
        QByteArray page;
        if (source.startsWith(QStringLiteral("pdf"))) {
            QTemporaryDir folder;
            const QString path = writePdf(folder.filePath(QStringLiteral("page.pdf")), {textPage(QStringLiteral("A"), size)});
            page = PageImageUtil::renderPdf(path).value(0);
        } else {
            page = encoded(filled(size.toSize()));
        }
        SettingsMachine machine;
        machine.send(DocumentEditorEvent::saveImageList({page}));
        QTRY_COMPARE_WITH_TIMEOUT(machine.state().imageList.size(), 1, kWaitMs);
        QCOMPARE(machine.state().paperSize, paper);
        QCOMPARE(machine.state().customWidth, paper.width());
        QCOMPARE(machine.state().customHeight, paper.height());
        QVERIFY(machine.state().paperSizeType == PaperSizeType::Custom);
        QCOMPARE(machine.recorder.log->loadingShown, QStringList{QString()});
        QVERIFY(!machine.recorder.log->loadingOpen);
    }

    // An empty or undecodable page list leaves the state machine without pages and says to
    // choose a document; no preview is drawn.
    void unusablePagesAreRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::newRow("no pages") << QList<QByteArray>();
        QTest::newRow("not an image") << QList<QByteArray>{QByteArray("not a picture")};
    }
    void unusablePagesAreRefused()
    {
        QFETCH(QList<QByteArray>, pages);
        SettingsMachine machine;
        machine.send(DocumentEditorEvent::saveImageList(pages));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().errorMsg.has_value(), kWaitMs);
        QCOMPARE(*machine.state().errorMsg, S::current().pdf_choose_doc());
        QVERIFY(machine.state().imageList.isEmpty());
        QVERIFY(!machine.state().currentImageData);
        QVERIFY(!machine.recorder.log->loadingOpen);
    }

    // Paper changes: the fixed sizes, custom sides restored after a fixed size, the preview's
    // pixel size at 3.78 per millimetre, and a side under a pixel keeping the last preview.
    void paperChanges()
    {
        SettingsMachine machine;
        machine.enter({encoded(filled(QSize(600, 400)))});
        QCOMPARE(machine.preview().size(), QSize(601, 401));

        machine.send(DocumentEditorEvent::setPaperWidth(50));
        machine.send(DocumentEditorEvent::setPaperHeight(30));
        QCOMPARE(machine.state().paperSize, QSizeF(50, 30));
        QCOMPARE(machine.preview().size(), QSize(189, 113));

        machine.send(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourBySix));
        QCOMPARE(machine.state().paperSize, QSizeF(102, 152));
        QCOMPARE(machine.preview().size(), QSize(386, 575));
        machine.send(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourByEight));
        QCOMPARE(machine.state().paperSize, QSizeF(102, 204));
        machine.send(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::Custom));
        QCOMPARE(machine.state().paperSize, QSizeF(50, 30));
        QVERIFY(machine.state().paperSizeType == PaperSizeType::Custom);
        QCOMPARE(machine.preview().size(), QSize(189, 113));

        const QByteArray last = *machine.state().currentImageData;
        const qsizetype drawn = machine.previews.size();
        machine.send(DocumentEditorEvent::setPaperWidth(0));
        machine.send(DocumentEditorEvent::setPaperHeight(-3));
        QCOMPARE(machine.state().paperSize, QSizeF(0, -3));
        QCOMPARE(machine.state().customWidth, 0.0);
        QCOMPARE(*machine.state().currentImageData, last);
        QCOMPARE(machine.previews.size(), drawn);
        QVERIFY(!machine.state().errorMsg);
    }

    // Quick paper switches overlap their redraws: the preview left is that of the last paper.
    void lastRedrawWins()
    {
        SettingsMachine machine;
        machine.enter({encoded(filled(QSize(2400, 3600)))});
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourByEight));
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourByFour));
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourBySix));
        machine.bloc->add(DocumentEditorEvent::paperSizeTypeChange(PaperSizeType::FourByFour));
        SettingsMachine::settle();
        QCOMPARE(machine.preview().size(), QSize(386, 386));
        for (const QByteArray &preview : machine.previews.mid(1)) {
            // Only the last of the four redraws may reach the screen.
            QCOMPARE(decoded(preview).size(), QSize(386, 386));
        }
    }

    // The effect and the threshold: document mode is pure black and white, threshold 0 is all
    // white, image mode keeps the page's colours; dragging the threshold does not redraw, the
    // release does.
    void effectAndThreshold()
    {
        SettingsMachine machine;
        machine.enter({encoded(halves(QSize(378, 378)))});
        // Red is grey 76 and blue 29 under the default 128: both print black.
        QVERIFY(onlyBlackAndWhite(machine.preview()));
        QCOMPARE(machine.preview().pixel(50, 50) & 0xFFFFFF, 0u);

        const qsizetype drawn = machine.previews.size();
        machine.send(DocumentEditorEvent::imageQualityChange(0));
        machine.send(DocumentEditorEvent::imageQualityChange(2.5));
        QCOMPARE(machine.state().imageQuality, 2.5);
        QCOMPARE(machine.previews.size(), drawn);
        machine.send(DocumentEditorEvent::imageBuildChange(0));
        QCOMPARE(machine.previews.size(), drawn + 1);
        QVERIFY(allWhite(machine.preview()));

        // Between the two greys: red turns white, blue stays black.
        machine.send(DocumentEditorEvent::imageBuildChange(50));
        QCOMPARE(machine.preview().pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(machine.preview().pixel(330, 50) & 0xFFFFFF, 0u);

        machine.send(DocumentEditorEvent::printEffectTypeChange(PrintEffectType::ImageMode));
        QCOMPARE(QColor(machine.preview().pixel(50, 50)), QColor(Qt::red));
        QCOMPARE(QColor(machine.preview().pixel(330, 50)), QColor(Qt::blue));

        // The page choice and its range text never redraw.
        const qsizetype before = machine.previews.size();
        machine.send(DocumentEditorEvent::printPageType(PageType::PageRange));
        machine.send(DocumentEditorEvent::printPageRangeStrChange(QStringLiteral("1")));
        QCOMPARE(machine.previews.size(), before);
    }

    // The page shown follows the page index; an index outside the document is not taken.
    void pageIndex()
    {
        SettingsMachine machine;
        machine.enter({encoded(filled(QSize(200, 200), Qt::black)), encoded(filled(QSize(200, 200), Qt::white))});
        QCOMPARE(machine.preview().pixel(5, 5) & 0xFFFFFF, 0u);
        machine.send(DocumentEditorEvent::pageIndexChange(1));
        QCOMPARE(machine.state().pageIndex, 1);
        QVERIFY(allWhite(machine.preview()));
        machine.send(DocumentEditorEvent::pageIndexChange(2));
        QCOMPARE(machine.state().pageIndex, 1);
    }

    // Paging through a document keeps only the page shown and its neighbours decoded, in every
    // state the screen sees; a page let go is made again (decoded anew, or read back from the
    // page folder) and shown right when the screen comes back to it, also after quick jumps.
    void pagingKeepsOnlyTheNeighbours_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("pages given") << false;
        QTest::newRow("pages kept on disk") << true;
    }
    void pagingKeepsOnlyTheNeighbours()
    {
        QFETCH(bool, onDisk);
        constexpr int count = 12;
        constexpr int around = DocumentEditorBloc::keptPagesAround;
        QList<QByteArray> pages;
        auto folder = onDisk ? std::make_shared<PageFolder>() : nullptr;
        for (int i = 0; i < count; ++i) {
            const QByteArray png = encoded(filled(QSize(300, 200), pageColour(i)));
            if (folder) {
                folder->store(i, png);
            }
            pages.append(folder ? QByteArray() : png);
        }
        SettingsMachine machine;
        // Every state, as the screen gets it: which pages it holds far from the page shown.
        QStringList far;
        QObject watcher;
        machine.bloc->listen(&watcher, [&far](const DocumentEditorState &, const DocumentEditorState &state) {
            for (int held : heldPages(state)) {
                if (std::abs(held - state.pageIndex) > around) {
                    far.append(QStringLiteral("page %1 at page %2").arg(held).arg(state.pageIndex));
                }
            }
        });
        machine.send(DocumentEditorEvent::saveImageList(pages, QString(), nullptr, folder));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().currentImageData.has_value(), kWaitMs);
        QVERIFY(heldPages(machine.state()).size() <= around + 1);
        machine.send(DocumentEditorEvent::printEffectTypeChange(PrintEffectType::ImageMode));
        const auto shows = [&machine](int index) {
            const QImage preview = machine.preview();
            return QColor(preview.pixel(preview.width() / 2, preview.height() / 2)) == pageColour(index);
        };
        for (int i = 1; i < count; ++i) {
            machine.send(DocumentEditorEvent::pageIndexChange(i));
            QTRY_VERIFY_WITH_TIMEOUT(shows(i), kWaitMs);
            QVERIFY2(heldPages(machine.state()).size() <= 2 * around + 1,
                     qPrintable(QDebug::toString(heldPages(machine.state()))));
        }
        // Back over pages let go long ago, without waiting for each preview.
        for (int i : {8, 4, 1, 0}) {
            machine.bloc->add(DocumentEditorEvent::pageIndexChange(i));
        }
        SettingsMachine::settle();
        QTRY_VERIFY_WITH_TIMEOUT(shows(0), kWaitMs);
        QCOMPARE(machine.state().pageIndex, 0);
        QVERIFY(heldPages(machine.state()).contains(0));
        QCOMPARE(far, QStringList());
        QVERIFY(!machine.state().errorMsg);
    }

    // A PDF whose first page cannot be rendered (past the renderer's memory budget), entered as
    // the document page hands it on: the paper is that of page 2, the first that renders (100
    // points, 35 mm); page 1 says why in place of its preview, without a tip, and is asked for
    // again on a click and when it is shown again, failing each time, while page 2 is drawn.
    void aFirstPageThatCannotBeRenderedFailsAlone()
    {
        QTemporaryDir folder;
        const auto renderer = hostile_pdf::openWithSmallBudget(folder.filePath(QStringLiteral("bad-first.pdf")),
                                                                  hostile_pdf::firstPageThatCannotBeRendered());
        QVERIFY(renderer);
        SettingsMachine machine;
        // Every text said in place of the page, as the screen gets it ("-" while none is).
        QStringList said;
        QObject watcher;
        machine.bloc->listen(&watcher, [&said](const DocumentEditorState &previous, const DocumentEditorState &current) {
            if (previous.pageError != current.pageError) {
                said.append(current.pageError.value_or(QStringLiteral("-")));
            }
        });
        const auto failedAlone = [bloc = machine.bloc] {
            const QString text = bloc->state().pageError.value_or(QString());
            return text == S::current().pdf_page_render_fail() || text == S::current().pdf_page_timeout();
        };
        machine.send(DocumentEditorEvent::saveImageList(QList<QByteArray>(3), QString(), renderer));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().pageError.has_value(), kWaitMs);
        QVERIFY2(failedAlone(), qPrintable(*machine.state().pageError));
        QCOMPARE(machine.state().paperSize, QSizeF(35, 35));
        QCOMPARE(machine.state().customWidth, 35.0);
        QCOMPARE(machine.state().pageIndex, 0);
        QCOMPARE(machine.state().errorMsg, std::nullopt);
        QVERIFY(!machine.state().currentImageData);
        QVERIFY(!machine.recorder.log->loadingOpen);

        // A setting changed does not ask for the page again; a click does.
        machine.send(DocumentEditorEvent::printEffectTypeChange(PrintEffectType::ImageMode));
        QCOMPARE(said.size(), 1);
        machine.send(DocumentEditorEvent::retryPage());
        QTRY_VERIFY_WITH_TIMEOUT(said.size() == 3, kWaitMs);
        QCOMPARE(said.at(1), QStringLiteral("-"));
        QVERIFY2(failedAlone(), qPrintable(said.last()));

        machine.send(DocumentEditorEvent::pageIndexChange(1));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().currentImageData.has_value(), kWaitMs);
        QCOMPARE(machine.state().pageError, std::nullopt);
        // Page 2's red square, from 10 to 40 points of 100, at the bottom left.
        const QImage preview = machine.preview();
        const QRgb square = preview.pixel(preview.width() / 4, preview.height() * 3 / 4);
        QVERIFY2(qRed(square) > 200 && qGreen(square) < 60 && qBlue(square) < 60, qPrintable(QColor(square).name()));
        QCOMPARE(preview.pixel(preview.width() * 3 / 4, preview.height() / 4) & 0xFFFFFF, 0xFFFFFFu);

        machine.send(DocumentEditorEvent::pageIndexChange(0));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().pageError.has_value(), kWaitMs);
        QVERIFY2(failedAlone(), qPrintable(*machine.state().pageError));
        QCOMPARE(machine.state().errorMsg, std::nullopt);
    }

    // A PDF of a hundred pages none of which can be rendered: a few are tried for the paper, not
    // every one, then page 1's failure is told, page 1 says why in its place and the paper stays
    // unset.
    void aDocumentOfPagesThatCannotBeRendered()
    {
        QTemporaryDir folder;
        const auto renderer = hostile_pdf::openWithSmallBudget(
            folder.filePath(QStringLiteral("all-bad.pdf")),
            hostile_pdf::pagesDrawing({hostile_pdf::packedSpaces(hostile_pdf::kBombMb)}, QList<int>(100, 0)));
        QVERIFY(renderer);
        SettingsMachine machine;
        machine.send(DocumentEditorEvent::saveImageList(QList<QByteArray>(100), QString(), renderer));
        QTRY_VERIFY_WITH_TIMEOUT(machine.state().errorMsg.has_value(), kWaitMs);
        QVERIFY2(*machine.state().errorMsg == S::current().pdf_page_cannot_render(1)
                     || *machine.state().errorMsg == S::current().pdf_page_too_slow(1),
                 qPrintable(*machine.state().errorMsg));
        QVERIFY(machine.state().pageError.has_value());
        QCOMPARE(machine.state().paperSize, QSizeF(0, 0));
        QVERIFY(!machine.recorder.log->loadingOpen);
    }

    // Where the painter lays a page on 102 × 152 mm paper (386 × 575 px), in pixels: a tall page
    // and a wide page under each arrangement.
    void painterGeometry_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<PrintArrangeType>("arrangement");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("target");
        const QRectF paper(0, 0, 386, 575);
        QTest::newRow("tall, stretch") << QSize(100, 400) << PrintArrangeType::Stretch << QRectF(0, 0, 100, 400) << paper;
        // 386 / 100 = 3.86: a band 575 / 3.86 = 148.96 high from the middle of the page.
        QTest::newRow("tall, fill") << QSize(100, 400) << PrintArrangeType::Fill
                                    << QRectF(0, (400 - 575 / 3.86) / 2, 100, 575 / 3.86) << paper;
        // 575 / 400: the page 100 × 1.4375 = 143.75 wide, centred.
        QTest::newRow("tall, aspect ratio") << QSize(100, 400) << PrintArrangeType::AspectRatio
                                            << QRectF(0, 0, 100, 400)
                                            << QRectF((386 - 143.75) / 2, 0, 143.75, 575);
        QTest::newRow("wide, stretch") << QSize(400, 100) << PrintArrangeType::Stretch << QRectF(0, 0, 400, 100) << paper;
        // 386 / 400: the page 96.5 high, centred between white bands.
        QTest::newRow("wide, fill") << QSize(400, 100) << PrintArrangeType::Fill << QRectF(0, 0, 400, 100)
                                    << QRectF(0, (575 - 96.5) / 2, 386, 96.5);
        // 575 / 100 = 5.75: a band 386 / 5.75 = 67.13 wide from the middle of the page.
        QTest::newRow("wide, aspect ratio") << QSize(400, 100) << PrintArrangeType::AspectRatio
                                            << QRectF((400 - 386 / 5.75) / 2, 0, 386 / 5.75, 100) << paper;
    }
    void painterGeometry()
    {
        QFETCH(QSize, page);
        QFETCH(PrintArrangeType, arrangement);
        QFETCH(QRectF, source);
        QFETCH(QRectF, target);
        const auto placement = DocumentEditorImageCustomPainter::place(QSizeF(page), QSizeF(386, 575), arrangement);
        const auto near = [](const QRectF &a, const QRectF &b) {
            return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01
                   && std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
        };
        QVERIFY2(near(placement.source, source), qPrintable(QDebug::toString(placement.source)));
        QVERIFY2(near(placement.target, target), qPrintable(QDebug::toString(placement.target)));

        // The painted paper: black page inside the target, white paper outside it.
        const QImage paper = DocumentEditorImageCustomPainter(filled(page, Qt::black), arrangement).paint(QSize(386, 575));
        QCOMPARE(paper.size(), QSize(386, 575));
        const QPoint inside = target.center().toPoint();
        QCOMPARE(paper.pixel(inside) & 0xFFFFFF, 0u);
        if (target.top() > 1) {
            QCOMPARE(paper.pixel(inside.x(), 0) & 0xFFFFFF, 0xFFFFFFu);
            QCOMPARE(paper.pixel(inside.x(), 574) & 0xFFFFFF, 0xFFFFFFu);
        } else if (target.left() > 1) {
            QCOMPARE(paper.pixel(0, inside.y()) & 0xFFFFFF, 0xFFFFFFu);
            QCOMPARE(paper.pixel(385, inside.y()) & 0xFFFFFF, 0xFFFFFFu);
        } else {
            QCOMPARE(paper.pixel(0, 0) & 0xFFFFFF, 0u);
            QCOMPARE(paper.pixel(385, 574) & 0xFFFFFF, 0u);
        }
    }

    // Which pages print, by the page choice, of a five-page document shown at page 3.
    void pageChoice_data()
    {
        QTest::addColumn<PageType>("type");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("all") << PageType::All << "" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("current") << PageType::CurrentPage << "" << QList<int>{3};
        QTest::newRow("both commas, a repeat") << PageType::PageRange << "3，1,3" << QList<int>{3, 1, 3};
        QTest::newRow("page 0 skipped") << PageType::PageRange << "0,2" << QList<int>{2};
        QTest::newRow("beyond the last page") << PageType::PageRange << "9" << QList<int>{};
        QTest::newRow("empty range") << PageType::PageRange << "" << QList<int>{};
        QTest::newRow("empty items") << PageType::PageRange << ",,5,，" << QList<int>{5};
        QTest::newRow("leading zeros") << PageType::PageRange << "04" << QList<int>{4};
        QTest::newRow("a range") << PageType::PageRange << "2-4" << QList<int>{2, 3, 4};
        QTest::newRow("range cut at the last page") << PageType::PageRange << "4-9,1" << QList<int>{4, 5, 1};
        QTest::newRow("range beyond the document") << PageType::PageRange << "300-1000" << QList<int>{};
        QTest::newRow("unreadable range skipped") << PageType::PageRange << "1-,3" << QList<int>{3};
        QTest::newRow("more pages than a list may name")
            << PageType::PageRange << QStringLiteral("1-5,").repeated(ListExt::maxNamedNumbers / 5 + 1)
            << QList<int>{};
    }
    void pageChoice()
    {
        QFETCH(PageType, type);
        QFETCH(QString, range);
        QFETCH(QList<int>, pages);
        QList<int> chosen;
        for (int index : DocumentEditorBloc::pageChoice(5, type, 2, range)) {
            chosen.append(index + 1);
        }
        QCOMPARE(chosen, pages);
    }
};

QTEST_MAIN(DocumentEditorBlocTest)
#include "tst_document_editor_bloc.moc"
