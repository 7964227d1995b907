#include "feature/document/pdf_renderer.h"
#include "zuno_editor/utils/work_pool.h"

#include "common/bloc.h"
#include "feature/document/page_image_util.h"
#include "pdf_render_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

#include <fcntl.h>

namespace tessivane::document {

namespace {

constexpr int kWatchMs = 20;
/// How long the helper may take to start, before it reads the document (a busy machine starts
/// a process slowly; the bound of the document's structure counts from "loading").
constexpr int kStartMs = 60000;
/// No line the helper writes comes near this; a longer one is no answer.
constexpr qint64 kMaxLineBytes = 256;

/// The helper's own bound for a step the application bounds to `ms`: twice as long, so that the
/// application's bound, which fails the step gently, always comes first. The helper's bound
/// holds when nobody is left to end it.
QString ownBoundSeconds(int ms)
{
    return QString::number(std::max(1, int((qint64(ms) * 2 + 999) / 1000)));
}

/// The resident memory of process `pid` in bytes, or -1 when it cannot be read.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

} // namespace

PdfRenderer::PdfRenderer(QObject *parent)
    : PdfRenderer(Limits{}, parent)
{}

PdfRenderer::PdfRenderer(Limits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_deadline(new QTimer(this))
    , m_watch(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // Reading a document's structure past its bound is a document that cannot be read; a page
    // past its bound only took too long.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Opening) {
            stop(Reason::Unreadable);
        } else {
            lose(Reason::TimedOut);
        }
    });
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, [this] { watchMemory(); });
}

PdfRenderer::~PdfRenderer()
{
    // The helpers still running or not yet reaped end with this object; none waiting for one
    // of them to end starts.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
        delete process;
    }
}

QCoro::Task<> PdfRenderer::nextReply()
{
    // Waited on through an object of this wait's own: a reply posted for a wait that already
    // ended goes with it.
    BlocWaitLatch latch;
    connect(this, &PdfRenderer::replied, &latch, [&latch] { latch.fire(true); });
    QCoro::Task<bool> waiting = qCoro(&latch, &BlocWaitLatch::fired);
    co_await waiting;
}

QString PdfRenderer::program()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tessivane-pdf-render");
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QStringLiteral(TESSIVANE_PDF_RENDER_PROGRAM);
}

QCoro::Task<int> PdfRenderer::open(QString path)
{
    if (m_cancelled) {
        throw PageImageError("The renderer was cancelled");
    }
    if (m_process) {
        stop(Reason::Interrupted);
    }
    m_file = zuno::editor::OrdinaryFile::open(path);
    m_pageCount = 0;
    m_restarts = 0;
    if (m_file.outcome() != zuno::editor::OrdinaryFile::Outcome::Opened) {
        // A pipe would hold the helper in its opening until its bound, and a device or a folder
        // is no document: refused here, before a helper is started, and so is a file that
        // cannot be opened. No later page starts a helper either.
        const bool special = m_file.outcome() == zuno::editor::OrdinaryFile::Outcome::NotAFile;
        m_phase = Phase::Dead;
        m_openResult = false;
        m_openFailure = special ? Reason::NotAFile : Reason::Unreadable;
        throw PageImageError(special ? "Only ordinary files are opened" : "The PDF cannot be opened", m_openFailure);
    }
    start();
    co_return co_await opened();
}

QCoro::Task<int> PdfRenderer::opened()
{
    while (!m_openResult && !m_cancelled) {
        co_await nextReply();
    }
    if (!m_openResult || !*m_openResult) {
        throw PageImageError("The PDF cannot be read", m_cancelled ? Reason::Interrupted : m_openFailure);
    }
    co_return m_pageCount;
}

QCoro::Task<QByteArray> PdfRenderer::render(int index)
{
    const QImage image = co_await renderImage(index);
    QFuture<QByteArray> encoding = QtConcurrent::run(zuno::editor::workPool(), [image] {
        try {
            return PageImageUtil::encodePng(image);
        } catch (const PageImageError &) {
            return QByteArray();
        }
    });
    QByteArray png = co_await encoding;
    if (png.isEmpty()) {
        throw PageImageError("A page of the PDF cannot be encoded");
    }
    co_return png;
}

QCoro::Task<QImage> PdfRenderer::renderImage(int index, QSize fit)
{
    if (!fit.isValid() || fit.isEmpty()) {
        fit = QSize();
    }
    if (m_cancelled || m_file.descriptor() < 0) {
        throw PageImageError("The renderer was cancelled");
    }
    if (m_phase == Phase::Dead || m_phase == Phase::Idle) {
        // A page that took the last helper down leaves the others to a new one.
        start();
    }
    const quint64 id = ++m_nextId;
    // A page already asked for is rendered once for all who wait on it.
    const auto same = std::find_if(m_queue.begin(), m_queue.end(), [index, fit](const Request &request) {
        return request.index == index && request.fit == fit;
    });
    if (m_inFlight && m_inFlight->index == index && m_inFlight->fit == fit) {
        m_inFlight->ids.push_back(id);
    } else if (same != m_queue.end()) {
        same->ids.push_back(id);
    } else {
        m_queue.push_back({{id}, index, fit});
    }
    sendNext();
    while (!m_answers.contains(id)) {
        co_await nextReply();
    }
    Answer answer = std::move(m_answers.extract(id).mapped());
    if (answer.image.isNull()) {
        throw PageImageError("A page of the PDF renders to no image", answer.reason);
    }
    co_return std::move(answer.image);
}

void PdfRenderer::cancel()
{
    m_cancelled = true;
    stop(Reason::Interrupted);
}

void PdfRenderer::interrupt()
{
    if (m_process && (m_phase == Phase::Opening || m_inFlight || !m_queue.empty())) {
        stop(Reason::Interrupted);
    }
}

void PdfRenderer::start()
{
    m_phase = Phase::Opening;
    m_openResult.reset();
    m_incoming.reset();
    m_loadingSeen = false;
    auto *process = new QProcess(this);
    m_process = process;
    // What the helper says on its error output (the sanitizers' reports) goes to ours.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, [this] { onOutput(); });
    // A helper that ends unasked while reading the document could not read it; one ended while
    // rendering a page was ended from outside (a page past the memory budget is ended here).
    const auto ended = [this] {
        if (m_phase == Phase::Opening) {
            stop(Reason::Unreadable);
        } else {
            lose(Reason::Interrupted);
        }
    };
    connect(process, &QProcess::finished, this, ended);
    connect(process, &QProcess::errorOccurred, this, [this, ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            stop(Reason::RendererMissing);
        } else if (error == QProcess::Crashed) {
            ended();
        }
    });
    // Timed from now: a helper that fails to start ends everything at once, bounds included.
    m_deadline->start(kStartMs);
    m_watch->start();
    // The helper reads the document opened here: its descriptor, closed on exec for every other
    // program started, is left open across this helper's.
    const int descriptor = m_file.descriptor();
    process->setChildProcessModifier([descriptor] { ::fcntl(descriptor, F_SETFD, 0); });
    // The helper ends with this process, however it ends.
    const QStringList arguments{QStringLiteral("--memory-mb"), QString::number(m_limits.memoryBytes >> 20),
                                QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                                QStringLiteral("--open-seconds"), ownBoundSeconds(m_limits.openMs),
                                QStringLiteral("--page-seconds"), ownBoundSeconds(m_limits.pageMs),
                                QStringLiteral("--descriptor"), QString::number(descriptor)};
    const auto launch = [this, process, arguments] {
        if (m_process == process) {
            process->start(program(), arguments);
        }
    };
    // One helper at a time: one that was ended and has not exited yet is waited for (it was
    // killed, so that is soon), so that two never hold the document's memory together.
    if (m_ending && m_ending->state() != QProcess::NotRunning) {
        connect(m_ending, &QProcess::finished, process, launch);
    } else {
        launch();
    }
}

void PdfRenderer::onOutput()
{
    if (m_process) {
        m_peakPending = std::max(m_peakPending, m_process->bytesAvailable());
    }
    while (m_process && (m_phase == Phase::Opening || m_phase == Phase::Ready)) {
        if (m_phase == Phase::Ready && !m_inFlight) {
            // Nothing is asked for: whatever the helper says now answers nothing, and kept it
            // would pile up here for as long as the helper goes on.
            if (m_process->bytesAvailable() > 0) {
                stop(Reason::Unreadable);
            }
            return;
        }
        if (m_incoming) {
            if (!readRows()) {
                return;
            }
            QImage image = std::move(m_incoming->image);
            m_incoming.reset();
            const Request request = std::move(*m_inFlight);
            m_inFlight.reset();
            ++m_pagesRendered;
            answer(request, {std::move(image)});
            sendNext();
            continue;
        }
        if (!m_process->canReadLine()) {
            if (m_process->bytesAvailable() > kMaxLineBytes) {
                lose(Reason::Unreadable);
            }
            return;
        }
        const QList<QByteArray> words = m_process->readLine(kMaxLineBytes + 1).trimmed().split(' ');
        bool ok = false;
        if (m_phase == Phase::Opening && words.size() == 1 && words[0] == "loading") {
            // The helper has started: from now on the document's structure has its bound, which
            // a helper saying so again would put off for ever.
            if (m_loadingSeen) {
                stop(Reason::Unreadable);
                return;
            }
            m_loadingSeen = true;
            m_deadline->start(m_limits.openMs);
            continue;
        }
        if (m_phase == Phase::Opening) {
            const int count = words.size() == 2 && words[0] == "pages" ? words[1].toInt(&ok) : -1;
            if (!ok || count < 0) {
                stop(words.value(1) == "password" ? Reason::NeedsPassword : Reason::Unreadable);
                return;
            }
            m_pageCount = count;
            finishOpening(true);
            continue;
        }
        if (words.size() == 2 && words[0] == "error") {
            // Only the page asked for can have failed.
            if (words[1].toInt(&ok) != m_inFlight->index || !ok) {
                lose(Reason::Unreadable);
                return;
            }
            const Request request = std::move(*m_inFlight);
            m_inFlight.reset();
            answer(request, {});
            sendNext();
            continue;
        }
        if (!takePageHeader(words)) {
            lose(Reason::Unreadable);
            return;
        }
    }
}

bool PdfRenderer::takePageHeader(const QList<QByteArray> &words)
{
    bool isIndex = false;
    if (words.size() != 7 || words[0] != "page" || words[1].toInt(&isIndex) != m_inFlight->index || !isIndex) {
        return false;
    }
    bool ok[4] = {};
    const qint64 width = words[2].toLongLong(&ok[0]);
    const qint64 height = words[3].toLongLong(&ok[1]);
    const qint64 bytesPerLine = words[4].toLongLong(&ok[2]);
    const double dpi = words[6].toDouble(&ok[3]);
    const bool grey = words[5] == "grey";
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || (!grey && words[5] != "rgb32") || !(dpi > 0 && dpi < 1e6)) {
        return false;
    }
    // The helper says how large the page is; it is held to the page budget before anything is
    // allocated for it, so that no answer makes this side hold more than the largest page.
    if (width < 1 || height < 1 || width > PageImageUtil::kMaxPageSide || height > PageImageUtil::kMaxPageSide
        || width * height > PageImageUtil::kMaxPagePixels) {
        return false;
    }
    QImage image(int(width), int(height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // The rows are read into the image as they are: the helper's rows must be laid out as its.
    if (image.isNull() || image.bytesPerLine() != bytesPerLine) {
        return false;
    }
    PageImageUtil::markResolution(image, dpi);
    m_incoming = Incoming{std::move(image)};
    return true;
}

bool PdfRenderer::readRows()
{
    const qint64 size = m_incoming->image.sizeInBytes();
    // Straight into the image: the page is never held twice on this side.
    auto *rows = reinterpret_cast<char *>(m_incoming->image.bits());
    while (m_incoming->received < size) {
        const qint64 read = m_process->read(rows + m_incoming->received, size - m_incoming->received);
        if (read <= 0) {
            return false;
        }
        m_incoming->received += read;
    }
    return true;
}

void PdfRenderer::watchMemory()
{
    if (!m_process || m_process->processId() <= 0) {
        return;
    }
    const qint64 resident = residentBytes(m_process->processId());
    m_peakMemory = std::max(m_peakMemory, resident);
    if (resident > m_limits.memoryBytes) {
        m_overBudget = true;
        lose(Reason::Unreadable);
    }
}

void PdfRenderer::sendNext()
{
    if (m_phase != Phase::Ready || m_inFlight || m_queue.empty()) {
        if (m_phase == Phase::Ready && !m_inFlight) {
            // Nothing is being rendered: nothing to watch or to time.
            m_deadline->stop();
            m_watch->stop();
        }
        return;
    }
    m_inFlight = m_queue.front();
    m_queue.pop_front();
    if (m_inFlight->index < 0 || m_inFlight->index >= m_pageCount) {
        const Request request = std::move(*m_inFlight);
        m_inFlight.reset();
        answer(request, {});
        sendNext();
        return;
    }
    QByteArray line = QByteArray("render ") + QByteArray::number(m_inFlight->index);
    if (m_inFlight->fit.isValid()) {
        line += ' ' + QByteArray::number(m_inFlight->fit.width()) + ' ' + QByteArray::number(m_inFlight->fit.height());
    }
    m_process->write(line + '\n');
    m_deadline->start(m_limits.pageMs);
    m_watch->start();
}

void PdfRenderer::lose(Reason reason)
{
    if (m_phase != Phase::Ready || !m_inFlight || m_cancelled) {
        stop(reason);
        return;
    }
    // The same page asked for again (at another size) would take the next helper down too.
    std::deque<Request> others;
    for (Request &request : m_queue) {
        if (request.index == m_inFlight->index) {
            answer(request, {{}, reason});
        } else {
            others.push_back(std::move(request));
        }
    }
    m_queue.clear();
    const bool restart = !others.empty() && m_restarts < kMaxRestarts;
    if (!restart) {
        m_queue = std::move(others);
    }
    stop(reason);
    if (restart) {
        ++m_restarts;
        m_queue = std::move(others);
        start();
    }
}

void PdfRenderer::finishOpening(bool opened)
{
    m_openResult = opened;
    m_phase = opened ? Phase::Ready : Phase::Dead;
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
    sendNext();
}

void PdfRenderer::stop(Reason reason)
{
    m_deadline->stop();
    m_watch->stop();
    if (m_process) {
        // Ended from inside its own signals too: it goes once it has ended and been reaped.
        QProcess *process = std::exchange(m_process, nullptr);
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
            m_ending = process;
        }
    }
    m_phase = Phase::Dead;
    m_incoming.reset();
    if (!m_openResult) {
        m_openResult = false;
        m_openFailure = reason;
    }
    if (m_inFlight) {
        answer(*m_inFlight, {{}, reason});
        m_inFlight.reset();
    }
    // The pages queued behind did not take long themselves: they were only interrupted.
    const Reason queuedReason = reason == Reason::TimedOut ? Reason::Interrupted : reason;
    while (!m_queue.empty()) {
        answer(m_queue.front(), {{}, queuedReason});
        m_queue.pop_front();
    }
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
}

void PdfRenderer::answer(const Request &request, Answer answer)
{
    for (const quint64 id : request.ids) {
        m_answers[id] = answer;
    }
    // Resumed from the event loop, never from inside the helper's signals.
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
}

} // namespace tessivane::document
