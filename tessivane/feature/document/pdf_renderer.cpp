#include "feature/document/pdf_renderer.h"

#include "common/bloc.h"
#include "feature/document/page_image_util.h"
#include "pdf_render_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace tessivane::document {

namespace {

constexpr int kWatchMs = 20;
/// How long the helper may take to start, before it reads the document (a busy machine starts
/// a process slowly; the bound of the document's structure counts from "loading").
constexpr int kStartMs = 60000;
/// No PNG of the largest page rendered comes near this; a longer answer is no answer.
constexpr qint64 kMaxPngBytes = qint64(512) << 20;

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
    connect(m_deadline, &QTimer::timeout, this, [this] { stop(); });
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, [this] { watchMemory(); });
}

PdfRenderer::~PdfRenderer()
{
    // The helpers still running or not yet reaped end with this object.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect(this);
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
    if (QFileInfo(beside).isExecutable()) {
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
        stop();
    }
    m_path = std::move(path);
    m_pageCount = 0;
    start();
    while (!m_openResult) {
        co_await nextReply();
    }
    if (!*m_openResult) {
        throw PageImageError("The PDF cannot be read");
    }
    co_return m_pageCount;
}

QCoro::Task<QByteArray> PdfRenderer::render(int index)
{
    if (m_cancelled || m_path.isEmpty()) {
        throw PageImageError("The renderer was cancelled");
    }
    if (m_phase == Phase::Dead || m_phase == Phase::Idle) {
        // A page that took the last helper down leaves the others to a new one.
        start();
    }
    const quint64 id = ++m_nextId;
    m_queue.push_back({id, index});
    sendNext();
    while (!m_answers.contains(id)) {
        co_await nextReply();
    }
    auto answer = m_answers.extract(id);
    if (!answer.mapped()) {
        throw PageImageError("A page of the PDF renders to no image");
    }
    co_return std::move(*answer.mapped());
}

void PdfRenderer::cancel()
{
    m_cancelled = true;
    stop();
}

void PdfRenderer::interrupt()
{
    if (m_process && (m_phase == Phase::Opening || m_inFlight || !m_queue.empty())) {
        stop();
    }
}

void PdfRenderer::start()
{
    m_phase = Phase::Opening;
    m_openResult.reset();
    m_buffer.clear();
    m_incoming.reset();
    m_process = new QProcess(this);
    // What the helper says on its error output (the sanitizers' reports) goes to ours.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { onOutput(); });
    connect(m_process, &QProcess::finished, this, [this] { stop(); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed) {
            stop();
        }
    });
    m_process->start(program(), {QStringLiteral("--memory-mb"), QString::number(m_limits.memoryBytes >> 20), m_path});
    m_deadline->start(kStartMs);
    m_watch->start();
}

void PdfRenderer::onOutput()
{
    if (!m_process) {
        return;
    }
    m_buffer += m_process->readAllStandardOutput();
    while (m_process && (m_phase == Phase::Opening || (m_phase == Phase::Ready && m_inFlight))) {
        if (m_incoming) {
            if (m_buffer.size() < *m_incoming) {
                return;
            }
            QByteArray png = m_buffer.left(*m_incoming);
            m_buffer.remove(0, *m_incoming);
            m_incoming.reset();
            const quint64 id = m_inFlight->id;
            m_inFlight.reset();
            answer(id, std::move(png));
            sendNext();
            continue;
        }
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            return;
        }
        const QList<QByteArray> words = m_buffer.left(end).split(' ');
        m_buffer.remove(0, end + 1);
        bool ok = false;
        if (m_phase == Phase::Opening && words.size() == 1 && words[0] == "loading") {
            // The helper has started: from now on the document's structure has its bound.
            m_deadline->start(m_limits.openMs);
            continue;
        }
        if (m_phase == Phase::Opening) {
            const int count = words.size() == 2 && words[0] == "pages" ? words[1].toInt(&ok) : -1;
            if (!ok || count < 0) {
                stop();
                return;
            }
            m_pageCount = count;
            finishOpening(true);
            continue;
        }
        if (words.size() == 2 && words[0] == "error") {
            const quint64 id = m_inFlight->id;
            m_inFlight.reset();
            answer(id, std::nullopt);
            sendNext();
            continue;
        }
        const qint64 size = words.size() == 3 && words[0] == "page" ? words[2].toLongLong(&ok) : -1;
        if (!ok || size <= 0 || size > kMaxPngBytes) {
            stop();
            return;
        }
        m_incoming = size;
    }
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
        stop();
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
        const quint64 id = m_inFlight->id;
        m_inFlight.reset();
        answer(id, std::nullopt);
        sendNext();
        return;
    }
    m_process->write(QByteArray("render ") + QByteArray::number(m_inFlight->index) + '\n');
    m_deadline->start(m_limits.pageMs);
    m_watch->start();
}

void PdfRenderer::finishOpening(bool opened)
{
    m_openResult = opened;
    m_phase = opened ? Phase::Ready : Phase::Dead;
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
    sendNext();
}

void PdfRenderer::stop()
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
        }
    }
    m_phase = Phase::Dead;
    m_buffer.clear();
    m_incoming.reset();
    if (!m_openResult) {
        m_openResult = false;
    }
    if (m_inFlight) {
        answer(m_inFlight->id, std::nullopt);
        m_inFlight.reset();
    }
    while (!m_queue.empty()) {
        answer(m_queue.front().id, std::nullopt);
        m_queue.pop_front();
    }
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
}

void PdfRenderer::answer(quint64 id, std::optional<QByteArray> png)
{
    m_answers[id] = std::move(png);
    // Resumed from the event loop, never from inside the helper's signals.
    QMetaObject::invokeMethod(this, &PdfRenderer::replied, Qt::QueuedConnection);
}

} // namespace tessivane::document
