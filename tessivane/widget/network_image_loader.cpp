/*
 * Queues image loads from URLs or local files, each named by a ticket, and starts at most
 * kParallel of them through the ImageUtils provider loader. Network loads get the shared
 * QNetworkAccessManager and its disk cache. m_pending holds every running or waiting request by
 * ticket, m_waiting keeps the order of the waiting ones, and m_running counts the started ones.
 * Each finish or cancel frees its slot and calls startWaiting to start the next ticket. A request
 * whose context object is destroyed is cancelled through a destroyed connection.
 */
#include "widget/network_image_loader.h"

#include <zuno_editor/public/image_utils.h>

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace tessivane {

using zuno::editor::ImageAddressRule;
using zuno::editor::ImageSource;
using zuno::editor::ImageUtils;

NetworkImageLoader &NetworkImageLoader::instance()
{
    // The single loader is allocated on the first call and never deleted. The function-local
    // static makes that creation happen only once.
    static NetworkImageLoader *loader = new NetworkImageLoader;
    return *loader;
}

NetworkImageLoader::NetworkImageLoader()
    : m_network(new QNetworkAccessManager(this))
{
    setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                      + QStringLiteral("/image_cache"));
}

NetworkImageLoader::~NetworkImageLoader() = default;

void NetworkImageLoader::setCacheDirectory(const QString &path)
{
    // Each call installs a new disk cache on the manager, parented to it, pointing at the given
    // folder.
    auto *cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(path);
    m_network->setCache(cache);
}

NetworkImageLoader::Ticket NetworkImageLoader::load(
    const QUrl &url, QSize drawnSize, const QObject *context, Done done, Qt::AspectRatioMode aspect)
{
    return enqueue({url, drawnSize, aspect, context, std::move(done)});
}

NetworkImageLoader::Ticket NetworkImageLoader::loadFile(const QString &path,
                                                        QSize drawnSize,
                                                        const QObject *context,
                                                        Done done,
                                                        Qt::AspectRatioMode aspect)
{
    return enqueue({path, drawnSize, aspect, context, std::move(done)});
}

NetworkImageLoader::Ticket NetworkImageLoader::enqueue(Request request)
{
    // A load without a context or callback gets ticket 0. Real tickets start at 1 because
    // m_nextTicket is pre-incremented from 0, so cancel(0) finds nothing.
    if (!request.context || !request.done) {
        return 0;
    }
    const Ticket ticket = ++m_nextTicket;
    // Nobody to show the picture to: stop loading it.
    request.contextGone = connect(request.context, &QObject::destroyed, this, [this, ticket] {
        cancel(ticket);
    });
    // The request goes into m_pending before startWaiting runs, so the loop below can find it.
    m_pending.insert(ticket, std::move(request));
    m_waiting.append(ticket);
    startWaiting();
    return ticket;
}

void NetworkImageLoader::startWaiting()
{
    // For example, with kParallel 4 and six requests queued, four start and two wait until
    // finished or cancel frees a slot. A ticket no longer in m_pending is skipped without taking a
    // slot.
    while (m_running < kParallel && !m_waiting.isEmpty()) {
        const Ticket ticket = m_waiting.takeFirst();
        const auto it = m_pending.find(ticket);
        if (it == m_pending.end()) {
            continue;
        }
        Request &request = *it;
        if (const QUrl *url = std::get_if<QUrl>(&request.source)) {
            request.future = ImageUtils::loader().loadImageByProvider(
                {ImageSource::Network{.url = *url,
                                      .drawnSize = request.drawnSize,
                                      .aspect = request.aspect,
                                      .addresses = ImageAddressRule::Secure,
                                      .network = m_network}});
        } else {
            request.future = ImageUtils::loader().loadImageByProvider(
                {ImageSource::File{.path = std::get<QString>(request.source),
                                   .drawnSize = request.drawnSize,
                                   .aspect = request.aspect}});
        }
        request.running = true;
        ++m_running;
        // The watcher reports on this thread, never inside `load`, even for a refused address.
        auto *watcher = new QFutureWatcher<QImage>(this);
        // Each watcher deletes itself later. A cancelled future, or one without a result, yields a
        // null image.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, ticket, watcher] {
            watcher->deleteLater();
            const QFuture<QImage> future = watcher->future();
            QImage image;
            if (!future.isCanceled() && future.resultCount() > 0) {
                image = future.result();
            }
            finished(ticket, image);
        });
        // The future is set only after the connection exists, so a future that has already
        // finished still reports through the connection.
        watcher->setFuture(request.future);
    }
}

void NetworkImageLoader::finished(Ticket ticket, const QImage &image)
{
    const auto it = m_pending.find(ticket);
    if (it == m_pending.end()) {
        return; // cancelled meanwhile
    }
    // The request is removed and its slot freed before startWaiting and done run. A callback that
    // loads or cancels other images therefore sees current counts, and cancelling its own ticket
    // finds nothing.
    const Request request = std::move(*it);
    m_pending.erase(it);
    --m_running;
    disconnect(request.contextGone);
    startWaiting();
    // done runs only while the context object still exists.
    if (request.context) {
        request.done(image);
    }
}

void NetworkImageLoader::cancel(Ticket ticket)
{
    const auto it = m_pending.find(ticket);
    if (it == m_pending.end()) {
        return;
    }
    disconnect(it->contextGone);
    // A running load has its future cancelled and its slot returned. Its watcher still fires
    // later, and finished ignores it because the ticket is gone. A waiting load is simply taken
    // out of the queue.
    if (it->running) {
        it->future.cancel();
        --m_running;
    } else {
        m_waiting.removeOne(ticket);
    }
    m_pending.erase(it);
    // A freed slot lets the next waiting ticket start at once.
    startWaiting();
}

} // namespace tessivane
