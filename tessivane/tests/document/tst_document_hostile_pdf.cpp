// Hostile PDFs against the document page's state machine and its renderer process: a page tree
// that holds itself, one deeper than the renderer follows, a packed content stream that inflates
// past the memory budget, a MediaBox of a billion points, and two thousand pages. Each opens
// or fails with the "cannot open" notice within its bounds while the window's event loop keeps
// turning. Each document is opened by a fresh copy of this test (its own main answers
// `--probe`), whose peak memory and whose renderer processes' peak memory are measured through
// getrusage; times are printed, never asserted. Whatever way the application ends while a
// document is opening, its renderer ends with it; and a renderer left alone ends itself. A
// page that takes its renderer down fails alone while the pages queued behind it go to a new
// renderer, a bounded number of times; a renderer program that cannot be run is said to be
// missing.
#include "document_hooks_recorder.h"
#include "document_test_util.h"
#include "hostile_pdf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QProcess>
#include <QTimer>

#include <await_task.h>
#include <common/bloc.h>
#include <feature/document/pdf/document_pdf_bloc.h>
#include <feature/document/pdf/document_pdf_controller.h>
#include <feature/document/page_image_util.h>
#include <feature/document/pdf_renderer.h>
#include <generated/l10n.h>
#include <probe_process.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

using namespace tessivane;
using namespace tessivane::document;
using namespace tessivane::test;
using namespace hostile_pdf;

namespace {

constexpr int kProbeWaitMs = 120000;

QByteArray selfReferencingTree()
{
    return pdfOf({catalogue, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
}

/// `levels` page-tree nodes, each the only kid of the one above, over one page.
QByteArray deepTree(int levels)
{
    QList<QByteArray> objects{catalogue};
    for (int i = 0; i < levels; ++i) {
        objects.append("<< /Type /Pages /Kids [" + QByteArray::number(i + 3) + " 0 R] /Count 1 >>");
    }
    objects.append("<< /Type /Page /MediaBox [0 0 100 100] >>");
    return pdfOf(objects);
}

/// One page whose content stream is `inflatedMb` megabytes of spaces, deflated.
QByteArray contentBomb(int inflatedMb)
{
    return pdfOf({catalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                  packedSpaces(inflatedMb)});
}

/// The outcome of one request for a page, made without waiting for it.
struct PageOutcome
{
    bool ended = false;
    QImage image;
    std::optional<PageImageError::Reason> failure;
};

QCoro::Task<> fetchInto(std::shared_ptr<PdfRenderer> renderer, int index, PageOutcome *outcome)
{
    try {
        outcome->image = co_await renderer->renderImage(index);
    } catch (const PageImageError &error) {
        outcome->failure = error.reason();
    }
    outcome->ended = true;
}

/// Opens `path` in `renderer` without waiting for it: its page count, or none when it failed.
QCoro::Task<> openInto(std::shared_ptr<PdfRenderer> renderer, QString path, std::optional<int> *pages, bool *ended)
{
    try {
        *pages = co_await renderer->open(path);
    } catch (const PageImageError &) {
    }
    *ended = true;
}

QByteArray hugeMediaBox()
{
    return pdfOf({catalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1e9 1e9] /Contents 4 0 R >>",
                  "<< /Length 24 >>\nstream\n0 0 m 1e9 1e9 l 9e8 w S\nendstream"});
}

/// `count` A4 pages sharing one content stream.
QByteArray manyPages(int count)
{
    QByteArray kids;
    for (int i = 0; i < count; ++i) {
        kids += QByteArray::number(i + 4) + " 0 R ";
    }
    QList<QByteArray> objects{catalogue,
                              "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>",
                              "<< /Length 24 >>\nstream\n50 50 m 545 792 l 5 w S\nendstream"};
    for (int i = 0; i < count; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 3 0 R >>");
    }
    return pdfOf(objects);
}

/// The renderer processes (running, not yet ended) whose parent is `parent`, read from /proc.
QList<qint64> renderersOf(qint64 parent)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state parent ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // The kernel keeps 15 letters of the name.
        if (fields.size() > 1 && fields[0] != "Z" && fields[0] != "X" && name == "tessivane-pdf-r"
            && (parent <= 0 || fields[1].toLongLong() == parent)) {
            found.append(pid);
        }
    }
    return found;
}

bool rendererAlive(qint64 pid)
{
    return renderersOf(0).contains(pid);
}

/// Counts the renderers of this process every few milliseconds while it lives: the most seen
/// running at once.
class RendererCount
{
public:
    RendererCount()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_most = std::max(m_most, int(renderersOf(QCoreApplication::applicationPid()).size()));
        });
        m_timer.start();
    }
    int most() const { return m_most; }

private:
    QTimer m_timer;
    int m_most = 0;
};

/// Starts reading the PDF at `path` in a renderer that this process would give all the time it
/// asks for, prints the renderer's process number once it runs, and then quits normally with the
/// reading under way ("quit"), or waits to be killed ("wait").
int orphanProbe(const QString &path, const QString &ending)
{
    // Never destroyed, as a renderer held by a coroutine still opening is when the application
    // ends.
    auto *renderer = new PdfRenderer(PdfRenderer::Limits{.openMs = 3'600'000, .pageMs = 3'600'000});
    renderer->open(path);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<qint64> renderers = renderersOf(QCoreApplication::applicationPid());
        if (renderers.isEmpty()) {
            return;
        }
        poll.stop();
        printProbeValue("renderer", QByteArray::number(renderers.first()));
        if (ending == QStringLiteral("quit")) {
            QCoreApplication::quit();
        }
    });
    poll.start();
    const int code = QCoreApplication::exec();
    // Ends without taking the renderer down: nothing of this process's own ends it.
    ::_exit(code);
}

/// The environment variable that tells this program, run as the renderer (under the renderer's
/// name), how to misbehave.
constexpr char kFakeMode[] = "TESSIVANE_FAKE_RENDERER";

/// A broken renderer: opens nothing, and answers as the mode in `kFakeMode` says.
/// "flood": says the document has 3 pages, then writes 64 MB nobody asked for.
/// "loading": says "loading" twice, then nothing.
/// "other-error" / "other-page": says the document has 3 pages, then answers each page asked for
/// with an error of, or the page header of, the page after it.
int fakeRenderer()
{
    const QByteArray mode = qgetenv(kFakeMode);
    const auto say = [](const QByteArray &text) {
        return ::write(STDOUT_FILENO, text.constData(), size_t(text.size())) == text.size();
    };
    if (mode == "loading") {
        say("loading\n");
        ::usleep(100'000);
        say("loading\n");
    } else {
        say("loading\npages 3\n");
    }
    if (mode == "flood") {
        const QByteArray block(1 << 16, 'x');
        for (int i = 0; i < 1024 && say(block); ++i) {
        }
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const int next = std::atoi(line.c_str() + 7) + 1;
        if (mode == "other-error") {
            say("error " + QByteArray::number(next) + "\n");
        } else if (mode == "other-page") {
            say("page " + QByteArray::number(next) + " 1 1 4 rgb32 72\n" + QByteArray(4, '\xff'));
        }
    }
    return 0;
}

/// Opens a document in a renderer run by the renderer program beside this one, asks for its
/// first page unless told "--unasked", waits until the renderer ended or the wait ran out, and
/// prints how the opening and the page ended, the renderers still running and the most bytes
/// of the renderer's output seen waiting here.
int protocolProbe(const QString &path, bool ask)
{
    auto renderer = std::make_shared<PdfRenderer>(PdfRenderer::Limits{.openMs = kProbeWaitMs, .pageMs = kProbeWaitMs});
    std::optional<int> pages;
    bool opened = false;
    openInto(renderer, path, &pages, &opened);
    // A wait that runs out is an outcome like any other here: what is printed below shows it.
    static_cast<void>(QTest::qWaitFor([&] { return opened; }, kProbeWaitMs));
    PageOutcome page;
    if (pages && ask) {
        fetchInto(renderer, 0, &page);
        static_cast<void>(QTest::qWaitFor([&] { return page.ended; }, kProbeWaitMs));
    }
    static_cast<void>(
        QTest::qWaitFor([] { return renderersOf(QCoreApplication::applicationPid()).isEmpty(); }, kProbeWaitMs));
    printProbeValue("pages", pages ? QByteArray::number(*pages) : QByteArray("none"));
    printProbeValue("page", !page.ended ? "unasked" : page.failure ? "failed" : "image");
    printProbeValue("running", QByteArray::number(renderersOf(QCoreApplication::applicationPid()).size()));
    printProbeValue("pending", QByteArray::number(renderer->peakPending()));
    renderer->cancel();
    return 0;
}

qint64 childrenPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

/// Opens the PDF at the first argument as a drop on the document page does, with a timer on
/// this (the window's) thread ticking every 10 ms, and prints the outcome, the times, how the
/// timer ticked and the peak memory of this process and of its renderer processes. With a
/// second argument, page number that (from 1) is rendered afterwards as the print of that page
/// would.
int probe(const QStringList &arguments)
{
    if (arguments.value(0) == QStringLiteral("--orphan")) {
        return orphanProbe(arguments.value(1), arguments.value(2));
    }
    if (arguments.value(0) == QStringLiteral("--protocol")) {
        return protocolProbe(arguments.value(1), arguments.value(2) != QStringLiteral("--unasked"));
    }
    const QString path = arguments.value(0);
    const int laterPage = arguments.value(1).toInt();
    const qint64 before = residentKb();
    int ticks = 0;
    qint64 widestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        widestGap = std::max(widestGap, sinceTick.restart());
    });
    timer.start();

    DocumentHooksRecorder recorder;
    auto bloc = makeBloc<DocumentPdfBloc>(nullptr, recorder.hooks());
    QElapsedTimer clock;
    clock.start();
    bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, path));
    const bool ended = QTest::qWaitFor([&] { return bloc->state().file || bloc->state().errorMsg; }, kProbeWaitMs);
    const qint64 openMs = clock.elapsed();
    // The viewer reads the document apart: it ends too, showing its first page or nothing.
    const auto controller = bloc->state().pdfController;
    // A viewer still busy when the wait runs out shows in the pages and times printed below.
    static_cast<void>(QTest::qWaitFor(
        [&] { return controller && !controller->isLoading() && !controller->isRendering(); }, kProbeWaitMs));
    const qint64 viewerMs = clock.elapsed();
    const QList<QByteArray> pages = bloc->state().imageDataList;
    const auto rendered = std::count_if(pages.cbegin(), pages.cend(), [](const QByteArray &page) {
        return !page.isEmpty();
    });
    // What the renderer drew for the opening and the viewer together, and whether the viewer's
    // page fits the screen.
    const auto renderer = bloc->state().pageRenderer;
    const int renderings = renderer ? renderer->pagesRendered() : 0;
    const QSize shown = controller ? controller->pageImage().size() : QSize();
    const bool fits = !shown.isEmpty()
                      && shown.boundedTo(DocumentPdfController::shownSize()) == shown;
    qint64 laterMs = -1;
    if (laterPage > 0 && bloc->state().pageRenderer) {
        clock.restart();
        const QByteArray page = await(bloc->state().pageRenderer->render(laterPage - 1));
        laterMs = page.isEmpty() ? -1 : clock.elapsed();
    }
    const int tickCount = ticks;
    const qint64 gap = widestGap;
    const qint64 watchedKb = bloc->state().pageRenderer ? bloc->state().pageRenderer->peakMemory() / 1024 : 0;
    const QString notice = bloc->state().errorMsg.value_or(QString());
    const QString pageError = controller ? controller->pageError() : QString();
    bloc->close();
    // The renderer processes end with their owners; their memory counts once they are reaped.
    bloc.reset();
    QTest::qWait(100);

    printProbeValue("ended", ended ? "yes" : "no");
    printProbeValue("notice", notice.toUtf8());
    printProbeValue("pageError", pageError.toUtf8());
    printProbeValue("pages", QByteArray::number(pages.size()));
    printProbeValue("rendered", QByteArray::number(rendered));
    printProbeValue("renderings", QByteArray::number(renderings));
    printProbeValue("viewerFits", fits ? "yes" : "no");
    printProbeValue("openMs", QByteArray::number(openMs));
    printProbeValue("viewerMs", QByteArray::number(viewerMs));
    printProbeValue("laterMs", QByteArray::number(laterMs));
    printProbeValue("ticks", QByteArray::number(tickCount));
    printProbeValue("widestGapMs", QByteArray::number(gap));
    printProbeValue("growthKb", QByteArray::number(peakResidentKb() - before));
    printProbeValue("rendererPeakKb", QByteArray::number(childrenPeakKb()));
    printProbeValue("watchedKb", QByteArray::number(watchedKb));
    return 0;
}

} // namespace

class DocumentHostilePdfTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    /// This program under `name` in the folder `installed` (on the same file system, so that it
    /// can be a second name of this one): its path there, or empty when it cannot be put there.
    static QString installSelf(const QTemporaryDir &installed, const QString &name)
    {
        const QString self = QCoreApplication::applicationFilePath();
        const QString program = installed.filePath(name);
        const bool made = ::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) == 0
                          || QFile::copy(self, program);
        return made ? program : QString();
    }

private Q_SLOTS:
    // Each document opens in a fresh process: it fails with the notice, or opens on its page
    // count while the viewer renders its first page (at the screen's size, and no page kept at
    // its printing resolution) or says why that page is missing, the renderer stays within its
    // memory budget, and the timer on the window's thread ticks throughout.
    void opensOrFailsWithinBounds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pageCount"); // -1: it fails with the "cannot open" notice
        QTest::addColumn<bool>("shown");    // whether the viewer shows the first page
        QTest::addColumn<int>("laterPage");
        QTest::newRow("self-referencing page tree") << write("self.pdf", selfReferencingTree()) << -1 << false << 0;
        QTest::newRow("1,030-deep page tree") << write("deep.pdf", deepTree(1030)) << -1 << false << 0;
        QTest::newRow("1,020-deep page tree") << write("deep-ok.pdf", deepTree(1020)) << 1 << true << 0;
        QTest::newRow("content-stream bomb") << write("bomb.pdf", contentBomb(1280)) << 1 << false << 0;
        QTest::newRow("MediaBox of 1e9 pt") << write("huge.pdf", hugeMediaBox()) << 1 << true << 0;
        QTest::newRow("2,000 A4 pages") << write("many.pdf", manyPages(2000)) << 2000 << true << 1500;
    }

    void opensOrFailsWithinBounds()
    {
        QFETCH(QString, file);
        QFETCH(int, pageCount);
        QFETCH(bool, shown);
        QFETCH(int, laterPage);
        QVERIFY(!file.isEmpty());
        const ProbeRun run = runProbe({file, QString::number(laterPage)});
        QVERIFY2(run.exitCode == 0, run.errors.right(4000).constData());
        const qint64 growthKb = run.value("growthKb").toLongLong();
        const qint64 rendererKb = run.value("rendererPeakKb").toLongLong();
        qInfo("%s: opened or failed in %s ms, viewer done at %s ms, page %d in %s ms; timer ticked %s "
              "times, widest gap %s ms; peak memory +%lld KB here, %lld KB in the renderers",
              QTest::currentDataTag(), run.value("openMs").constData(), run.value("viewerMs").constData(),
              laterPage, run.value("laterMs").constData(), run.value("ticks").constData(),
              run.value("widestGapMs").constData(), growthKb, rendererKb);
        QCOMPARE(run.value("ended"), QByteArray("yes"));
        if (pageCount < 0) {
            QCOMPARE(QString::fromUtf8(run.value("notice")), S::current().pdf_open_fail());
            QCOMPARE(run.value("pages"), QByteArray("0"));
        } else {
            QCOMPARE(run.value("notice"), QByteArray());
            QCOMPARE(run.value("pages").toInt(), pageCount);
            QCOMPARE(run.value("rendered"), QByteArray("0"));
        }
        if (shown) {
            QCOMPARE(run.value("renderings"), QByteArray("1"));
            QCOMPARE(run.value("viewerFits"), QByteArray("yes"));
            QCOMPARE(run.value("pageError"), QByteArray());
        } else if (pageCount > 0) {
            // The bomb passes its memory budget, or on a slow machine its time bound first: the
            // page says so alone.
            const QString pageError = QString::fromUtf8(run.value("pageError"));
            QVERIFY2(pageError == S::current().pdf_page_render_fail() || pageError == S::current().pdf_page_timeout(),
                     qPrintable(pageError));
            QCOMPARE(run.value("renderings"), QByteArray("0"));
        }
        if (laterPage > 0) {
            QVERIFY(run.value("laterMs").toLongLong() >= 0);
        }
        // The window's thread kept turning while the document was read and rendered.
        QVERIFY2(run.value("ticks").toInt() >= 2, run.value("ticks").constData());
        // The renderers stay within their budget of 1 GB (watched every 20 ms: a little over
        // it before the watch ends one), and this process holds no inflated content.
        QVERIFY2(rendererKb < 1300 * 1024, qPrintable(QString::number(rendererKb)));
        QVERIFY2(growthKb < 256 * 1024, qPrintable(QString::number(growthKb)));
    }

    // An application that ends while its renderer is stuck in a page tree that holds itself,
    // by quitting or by being killed, leaves no renderer behind. The application would wait on
    // it for an hour: only the renderer's tie to its parent ends it.
    void noRendererOutlivesTheApplication_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("quit") << QStringLiteral("quit");
        QTest::newRow("killed") << QStringLiteral("wait");
    }

    void noRendererOutlivesTheApplication()
    {
        QFETCH(QString, ending);
        const QString file = write("self-orphan.pdf", selfReferencingTree());
        QVERIFY(!file.isEmpty());
        QProcess application;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The renderer it leaves to its coroutine is no leak of this test's concern.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        application.setProcessEnvironment(environment);
        application.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--probe"), QStringLiteral("--orphan"), file, ending});
        QVERIFY(application.waitForStarted());
        QByteArray output;
        const auto printed = [&] {
            output += application.readAllStandardOutput();
            return output.endsWith('\n') || application.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(printed(), kProbeWaitMs);
        const qint64 renderer = ProbeRun{0, output, {}}.value("renderer").toLongLong();
        QVERIFY2(renderer > 0, output.constData());
        if (ending == QStringLiteral("wait")) {
            QVERIFY(rendererAlive(renderer));
            application.kill();
        }
        // One that quit may be seen to end while its output is read already.
        QVERIFY(application.state() == QProcess::NotRunning
                || application.waitForFinished(kProbeWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!rendererAlive(renderer), kProbeWaitMs);
    }

    // The viewer says why a page is missing and asks for it again on a click: a page past its
    // time bound is told as such (not as a damaged file), and so is a renderer killed from
    // outside in the middle of a page; the next page gets a new renderer.
    void pageFailuresAreToldInTheViewer()
    {
        const QString file = write("slow.pdf", contentBomb(300));
        QVERIFY(!file.isEmpty());
        for (const bool killed : {false, true}) {
            auto renderer = std::make_shared<PdfRenderer>(
                PdfRenderer::Limits{.openMs = kProbeWaitMs, .pageMs = killed ? kProbeWaitMs : 50});
            renderer->open(file);
            DocumentPdfController viewer(renderer);
            if (killed) {
                QTRY_VERIFY_WITH_TIMEOUT(viewer.isRendering(), kProbeWaitMs);
                const QList<qint64> helpers = renderersOf(QCoreApplication::applicationPid());
                QCOMPARE(helpers.size(), 1);
                QCOMPARE(::kill(pid_t(helpers.first()), SIGKILL), 0);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!viewer.pageError().isEmpty(), kProbeWaitMs);
            QCOMPARE(viewer.pageError(),
                     killed ? S::current().pdf_page_render_fail() : S::current().pdf_page_timeout());
            QVERIFY(viewer.pageImage().isNull());
            viewer.retry();
            QVERIFY(viewer.isRendering());
            QVERIFY(viewer.pageError().isEmpty());
            if (killed) {
                // The page goes to a new renderer.
                QTRY_VERIFY_WITH_TIMEOUT(renderersOf(QCoreApplication::applicationPid()).size() == 1, kProbeWaitMs);
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(viewer.pageError(), S::current().pdf_page_timeout(), kProbeWaitMs);
            }
            renderer->cancel();
            QTRY_VERIFY_WITH_TIMEOUT(renderersOf(QCoreApplication::applicationPid()).isEmpty(), kProbeWaitMs);
        }
    }

    // A page that takes its renderer down (past the memory budget) fails alone, in the viewer
    // with its notice; the pages queued behind it by another asker (printing) go to a new
    // renderer and arrive as drawn, and the same page asked for again behind it fails with it
    // instead of taking the new renderer down too. Never two renderers run at once.
    void aPageThatTakesItsRendererDownFailsAlone()
    {
        const QString file = write("one-bad.pdf", pagesDrawing({squareStream("1 0 0", 30), packedSpaces(kBombMb),
                                                                squareStream("0 0 1", 50), squareStream("0 0 0", 70)},
                                                               {0, 1, 2, 3}));
        QVERIFY(!file.isEmpty());
        QPdfDocument here;
        QCOMPARE(here.load(file), QPdfDocument::Error::None);
        const QSize screen = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
        auto renderer = std::make_shared<PdfRenderer>(PdfRenderer::Limits{.memoryBytes = kSmallBudget});
        RendererCount count;
        renderer->open(file);
        DocumentPdfController viewer(renderer);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.pageImage().isNull(), kProbeWaitMs);
        viewer.goToPage(1);
        QVERIFY(viewer.isRendering());
        std::array<PageOutcome, 3> printed;
        fetchInto(renderer, 1, &printed[0]);
        fetchInto(renderer, 2, &printed[1]);
        fetchInto(renderer, 3, &printed[2]);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.isRendering(), kProbeWaitMs);
        QVERIFY(viewer.pageImage().isNull());
        // Past its budget, or on a slow machine past its time bound first.
        QVERIFY2(viewer.pageError() == S::current().pdf_page_render_fail()
                     || viewer.pageError() == S::current().pdf_page_timeout(),
                 qPrintable(viewer.pageError()));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(printed.cbegin(), printed.cend(), [](const PageOutcome &outcome) {
                                     return outcome.ended;
                                 }),
                                 kProbeWaitMs);
        QVERIFY(printed[0].failure.has_value());
        for (const int index : {2, 3}) {
            const PageOutcome &outcome = printed[size_t(index - 1)];
            QVERIFY2(!outcome.failure, qPrintable(QStringLiteral("page %1").arg(index + 1)));
            QCOMPARE(outcome.image, PageImageUtil::renderPageImage(here, index));
        }
        // A renderer that rendering page 2 could not take down (an address-space limit makes
        // the page fail inside it) needed no restart.
        QVERIFY2(renderer->restarts() <= 1, qPrintable(QString::number(renderer->restarts())));
        viewer.goToPage(2);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.pageImage().isNull(), kProbeWaitMs);
        QCOMPARE(viewer.pageError(), QString());
        QCOMPARE(viewer.pageImage(), PageImageUtil::renderPageImage(here, 2, screen));
        QCOMPARE(count.most(), 1);
        renderer->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(renderersOf(QCoreApplication::applicationPid()).isEmpty(), kProbeWaitMs);
    }

    // A document whose every page takes its renderer down (past a short time bound) starts a
    // new renderer for the pages queued only a few times: the pages in flight fail as too slow,
    // those still queued after the last restart as interrupted, and nothing loops. Asked for
    // again, a page goes to a new renderer.
    void restartsAreBounded()
    {
        constexpr int kPages = PdfRenderer::kMaxRestarts + 3;
        const QString file = write("all-bad.pdf", pagesDrawing({packedSpaces(300)}, QList<int>(kPages, 0)));
        QVERIFY(!file.isEmpty());
        auto renderer = std::make_shared<PdfRenderer>(PdfRenderer::Limits{.openMs = kProbeWaitMs, .pageMs = 50});
        RendererCount count;
        QCOMPARE(await(renderer->open(file)), kPages);
        std::array<PageOutcome, kPages> outcomes;
        for (int page = 0; page < kPages; ++page) {
            fetchInto(renderer, page, &outcomes[size_t(page)]);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(outcomes.cbegin(), outcomes.cend(), [](const PageOutcome &outcome) {
                                     return outcome.ended;
                                 }),
                                 kProbeWaitMs);
        using Reason = PageImageError::Reason;
        for (int page = 0; page < kPages; ++page) {
            const Reason expected = page <= PdfRenderer::kMaxRestarts ? Reason::TimedOut : Reason::Interrupted;
            QVERIFY2(outcomes[size_t(page)].failure == expected, qPrintable(QStringLiteral("page %1").arg(page + 1)));
        }
        QCOMPARE(renderer->restarts(), PdfRenderer::kMaxRestarts);
        QTRY_VERIFY_WITH_TIMEOUT(renderersOf(QCoreApplication::applicationPid()).isEmpty(), kProbeWaitMs);
        QCOMPARE(renderer->pagesRendered(), 0);
        // Asked again, the last page is rendered (and found too slow), not refused as before.
        const auto again = failureOf<PageImageError>(renderer->renderImage(kPages - 1));
        QVERIFY(again.has_value());
        QCOMPARE(again->reason(), Reason::TimedOut);
        QCOMPARE(renderer->restarts(), PdfRenderer::kMaxRestarts);
        QCOMPARE(count.most(), 1);
        renderer->cancel();
    }

    // Paging quickly to the last page of a long document renders the page shown, not the pages
    // paged past: only the page under way when paging began is rendered besides.
    void pagingSkipsThePagesPassed()
    {
        const QString file = write("sixty.pdf", manyPages(60));
        QVERIFY(!file.isEmpty());
        auto renderer = std::make_shared<PdfRenderer>();
        renderer->open(file);
        DocumentPdfController viewer(renderer);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.pageImage().isNull(), kProbeWaitMs);
        for (int page = 1; page < 60; ++page) {
            viewer.goToPage(page);
        }
        QCOMPARE(viewer.currentPage(), 59);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.isRendering(), kProbeWaitMs);
        QVERIFY(!viewer.pageImage().isNull());
        QCOMPARE(viewer.pageError(), QString());
        // Pages 1, 2 and 60.
        QCOMPARE(renderer->pagesRendered(), 3);
        renderer->cancel();
    }

    // A page crosses from the renderer as the renderer drew it, dot for dot and with its
    // resolution: a black-on-white page as grey, a coloured one in colour; the PNG kept for
    // printing holds the same dots.
    void pagesCrossAsRendered()
    {
        const auto marks = [](QColor colour) {
            return [colour](QPainter &painter) {
                painter.fillRect(QRectF(300, 200, 500, 40), colour);
                painter.drawText(QPointF(300, 600), QStringLiteral("Tessivane"));
            };
        };
        const QString file = document_test::writePdf(m_dir.filePath("grey-and-colour.pdf"),
                                                     {{QSizeF(100, 50), marks(Qt::darkGray)},
                                                      {QSizeF(33.3, 21.7), marks(Qt::red)}});
        QPdfDocument here;
        QCOMPARE(here.load(file), QPdfDocument::Error::None);
        auto renderer = std::make_shared<PdfRenderer>();
        QCOMPARE(await(renderer->open(file)), 2);
        for (const auto &[index, format] : {std::pair{0, QImage::Format_Grayscale8}, std::pair{1, QImage::Format_RGB32}}) {
            const QImage page = await(renderer->renderImage(index));
            const QImage expected = PageImageUtil::renderPageImage(here, index);
            QCOMPARE(page.format(), format);
            QCOMPARE(page.size(), expected.size());
            QCOMPARE(page, expected);
            QCOMPARE(page.text("dpi"), QStringLiteral("216"));
            QCOMPARE(page.dotsPerMeterX(), 8504);
            const QImage kept = PageImageUtil::decode(await(renderer->render(index)));
            QCOMPARE(kept.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
            QCOMPARE(kept.text("dpi"), QStringLiteral("216"));
        }
        renderer->cancel();
    }

    // The viewer asks for the page at the size of the screen, never at the printing resolution,
    // and gets it as the renderer draws it at that size; printing still gets the whole page.
    void viewerTakesThePageAtTheScreensSize()
    {
        const QString file = document_test::writePdf(m_dir.filePath("landscape.pdf"),
                                                     {document_test::textPage(QStringLiteral("Shown"), QSizeF(297, 210))});
        const QSize screen = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
        QPdfDocument here;
        QCOMPARE(here.load(file), QPdfDocument::Error::None);
        const QImage full = PageImageUtil::renderPageImage(here, 0);
        QVERIFY(full.width() > screen.width() || full.height() > screen.height());
        auto renderer = std::make_shared<PdfRenderer>();
        renderer->open(file);
        DocumentPdfController viewer(renderer);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.pageImage().isNull(), kProbeWaitMs);
        const QImage shown = viewer.pageImage();
        QVERIFY(shown.width() <= screen.width() && shown.height() <= screen.height());
        QVERIFY(shown.width() == screen.width() || shown.height() == screen.height());
        QCOMPARE(shown, PageImageUtil::renderPageImage(here, 0, screen));
        QVERIFY(shown.text("dpi").toDouble() < 216);
        QCOMPARE(await(renderer->renderImage(0)), full);
        renderer->cancel();
    }

    // A renderer program beside the application that cannot be run (a file without the right
    // to run, or a folder in its place) is not traded for another: a document dropped on the
    // document page is refused with the notice that the renderer is missing, not that the file
    // may be damaged.
    void aMissingRendererIsSaid_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("not executable") << false;
        QTest::newRow("a folder") << true;
    }

    void aMissingRendererIsSaid()
    {
        QFETCH(bool, folder);
        const QString file = document_test::writeTextPdf(m_dir.filePath("fine.pdf"), 1);
        // This program as an installed application, the renderer beside it.
        QTemporaryDir installed(QCoreApplication::applicationDirPath() + QStringLiteral("/installed-XXXXXX"));
        QVERIFY(installed.isValid());
        const QString program = installSelf(installed, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(!program.isEmpty());
        const QString beside = installed.filePath(QStringLiteral("tessivane-pdf-render"));
        if (folder) {
            QVERIFY(QDir().mkdir(beside));
        } else {
            QFile renderer(beside);
            QVERIFY(renderer.open(QIODevice::WriteOnly));
            renderer.write("#!/bin/sh\n");
            renderer.close();
            QVERIFY(renderer.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        QProcess application;
        application.start(program, {QStringLiteral("--probe"), file});
        QVERIFY(application.waitForFinished(kProbeWaitMs));
        const ProbeRun run{application.exitCode(), application.readAllStandardOutput(), {}};
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.value("ended"), QByteArray("yes"));
        QCOMPARE(QString::fromUtf8(run.value("notice")), S::current().pdf_renderer_missing());
        QCOMPARE(run.value("pages"), QByteArray("0"));
    }

    // A renderer that breaks the exchange is ended, whatever it says: output while no page is
    // asked for (not kept: what waits here to be read stays near one read of the pipe, where
    // the renderer would have written 64 MB), "loading" said twice (which would put the bound
    // of the opening off for ever), an error of, or the page header of, another page than the
    // one asked for. The renderer here is this program under the renderer's name.
    void aRendererBreakingTheExchangeIsEnded_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("pages"); // "none": the opening fails
        QTest::addColumn<QByteArray>("page");  // "unasked", or how the first page ended
        QTest::newRow("output while nothing is asked") << "flood" << QByteArray("3") << QByteArray("unasked");
        QTest::newRow("loading said twice") << "loading" << QByteArray("none") << QByteArray("unasked");
        QTest::newRow("an error of another page") << "other-error" << QByteArray("3") << QByteArray("failed");
        QTest::newRow("the header of another page") << "other-page" << QByteArray("3") << QByteArray("failed");
    }

    void aRendererBreakingTheExchangeIsEnded()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, pages);
        QFETCH(QByteArray, page);
        const QString file = document_test::writeTextPdf(m_dir.filePath("fine.pdf"), 1);
        QTemporaryDir installed(QCoreApplication::applicationDirPath() + QStringLiteral("/installed-XXXXXX"));
        QVERIFY(installed.isValid());
        const QString program = installSelf(installed, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(!program.isEmpty());
        QVERIFY(!installSelf(installed, QStringLiteral("tessivane-pdf-render")).isEmpty());
        QProcess application;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFakeMode), mode);
        application.setProcessEnvironment(environment);
        application.start(program, {QStringLiteral("--probe"), QStringLiteral("--protocol"), file,
                                    mode == QStringLiteral("flood") ? QStringLiteral("--unasked") : QStringLiteral("--ask")});
        QVERIFY(application.waitForFinished(3 * kProbeWaitMs));
        const ProbeRun run{application.exitCode(), application.readAllStandardOutput(), {}};
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.value("pages"), pages);
        QCOMPARE(run.value("page"), page);
        QCOMPARE(run.value("running"), QByteArray("0"));
        QVERIFY2(run.value("pending").toLongLong() < (qint64(1) << 20), run.value("pending").constData());
    }

    // A document whose first page cannot be rendered (here past a small memory budget; a page
    // past its time bound goes the same way) opens on its page count: the viewer shows that
    // page's own failure and asks for it again on a click, while the other pages are shown, and
    // rendered at their printing resolution for printing and cutting. Automatic cutting, which
    // needs every page, stops at that page and says which page it is and why.
    void aFirstPageThatCannotBeRenderedFailsAlone()
    {
        const QString file = write("bad-first.pdf", firstPageThatCannotBeRendered());
        QVERIFY(!file.isEmpty());
        QPdfDocument here;
        QCOMPARE(here.load(file), QPdfDocument::Error::None);
        DocumentHooksRecorder recorder;
        DocumentHooks hooks = recorder.hooks();
        hooks.makeRenderer = [] {
            return std::make_shared<PdfRenderer>(PdfRenderer::Limits{.memoryBytes = kSmallBudget});
        };
        auto bloc = makeBloc<DocumentPdfBloc>(nullptr, hooks);
        bloc->add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, file));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().file || bloc->state().errorMsg, kProbeWaitMs);
        QCOMPARE(bloc->state().errorMsg, std::nullopt);
        QCOMPARE(bloc->state().imageDataList.size(), 3);
        const auto viewer = bloc->state().pdfController;
        QVERIFY(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->isLoading() && !viewer->isRendering(), kProbeWaitMs);
        QCOMPARE(viewer->pageCount(), 3);
        QVERIFY(viewer->pageImage().isNull());
        const auto failedAlone = [&viewer] {
            return viewer->pageError() == S::current().pdf_page_render_fail()
                   || viewer->pageError() == S::current().pdf_page_timeout();
        };
        QVERIFY2(failedAlone(), qPrintable(viewer->pageError()));
        viewer->retry();
        QVERIFY(viewer->isRendering());
        QCOMPARE(viewer->pageError(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->isRendering(), kProbeWaitMs);
        QVERIFY2(failedAlone(), qPrintable(viewer->pageError()));
        viewer->goToPage(1);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->pageImage().isNull(), kProbeWaitMs);
        QCOMPARE(viewer->pageError(), QString());
        const QSize screen = DocumentPdfController::shownSize();
        QCOMPARE(viewer->pageImage(), PageImageUtil::renderPageImage(here, 1, screen));
        QCOMPARE(bloc->state().errorMsg, std::nullopt);
        const QImage printed = PageImageUtil::decode(await(bloc->state().pageRenderer->render(2)));
        QCOMPARE(printed.convertToFormat(QImage::Format_RGB32),
                 PageImageUtil::renderPageImage(here, 2).convertToFormat(QImage::Format_RGB32));

        bloc->add(DocumentPdfEvent::autoCrop());
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().errorMsg.has_value(), kProbeWaitMs);
        QVERIFY2(*bloc->state().errorMsg == S::current().pdf_page_cannot_render(1)
                     || *bloc->state().errorMsg == S::current().pdf_page_too_slow(1),
                 qPrintable(*bloc->state().errorMsg));
        QCOMPARE(bloc->state().loadMsg, std::nullopt);
        QVERIFY(bloc->state().cropImageList.isEmpty());
        bloc->close();
    }

    // A renderer nobody ends ends itself once reading the document passes its own bound.
    void rendererEndsItselfPastItsBound()
    {
        const QString file = write("self-alone.pdf", selfReferencingTree());
        QVERIFY(!file.isEmpty());
        QProcess renderer;
        renderer.start(PdfRenderer::program(), {QStringLiteral("--open-seconds"), QStringLiteral("1"), file});
        QVERIFY(renderer.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += renderer.readAllStandardOutput()).contains("loading"), kProbeWaitMs);
        QVERIFY(renderer.waitForFinished(kProbeWaitMs));
        QCOMPARE(renderer.exitStatus(), QProcess::CrashExit);
    }
};

int main(int argc, char **argv)
{
    if (QFileInfo(QFile::decodeName(argv[0])).fileName() == QStringLiteral("tessivane-pdf-render")) {
        return fakeRenderer();
    }
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--probe") {
        return probe(app.arguments().mid(2));
    }
    DocumentHostilePdfTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_document_hostile_pdf.moc"
