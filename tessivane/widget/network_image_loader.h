#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>
#include <variant>

class QNetworkAccessManager;

namespace tessivane {

/// The one way screens show pictures that are not packaged with the application: template
/// previews, banners, avatars, cloud pictures. Web pictures come only from `https` addresses
/// (plain `http` only from this computer, for the fake service), under the engine's picture rules
/// (time-out, every redirect checked, caps on the body and on the declared picture size), through
/// a file cache, without the sign-in token. Every picture is decoded off the user-interface
/// thread at the size it is drawn, and at most `kParallel` pictures load at a time; the rest wait
/// in order. A caller cancels what it no longer shows (a card scrolled out of view); a picture
/// that cannot be had comes back as a null image, and the caller draws its placeholder.
class TESSIVANE_EXPORT NetworkImageLoader : public QObject
{
    Q_OBJECT

public:
    /// Names one load, for `cancel`; 0 names none.
    using Ticket = quint64;
    using Done = std::function<void(const QImage &image)>;

    static NetworkImageLoader &instance();
    ~NetworkImageLoader() override;

    /// Loads the picture at `url`, decoded to fit `drawnSize` (device pixels; `aspect`
    /// `Qt::KeepAspectRatioByExpanding` to cover it instead; an invalid size keeps the picture's
    /// own size), and calls `done` once with it, or with a null image when it cannot be had. Not
    /// called after `cancel` or once `context` is gone (which also stops the load).
    Ticket load(const QUrl &url,
                QSize drawnSize,
                const QObject *context,
                Done done,
                Qt::AspectRatioMode aspect = Qt::KeepAspectRatio);
    /// The same for a picture file this application wrote itself (a local template's preview).
    Ticket loadFile(const QString &path,
                    QSize drawnSize,
                    const QObject *context,
                    Done done,
                    Qt::AspectRatioMode aspect = Qt::KeepAspectRatio);
    /// Stops a load that has not called back yet; its transfer, if running, is aborted.
    void cancel(Ticket ticket);

    /// Where the file cache lives (tests point it at a temporary folder).
    void setCacheDirectory(const QString &path);
    /// Loads running or waiting (for tests and benchmarks).
    int pendingCount() const { return int(m_pending.size()); }

    /// Pictures loading at the same time.
    static constexpr int kParallel = 4;

private:
    struct Request
    {
        std::variant<QUrl, QString> source;
        QSize drawnSize;
        Qt::AspectRatioMode aspect = Qt::KeepAspectRatio;
        QPointer<const QObject> context;
        Done done;
        QMetaObject::Connection contextGone;
        QFuture<QImage> future;
        bool running = false;
    };

    NetworkImageLoader();
    Ticket enqueue(Request request);
    void startWaiting();
    void finished(Ticket ticket, const QImage &image);
    void drop(Ticket ticket);

    QNetworkAccessManager *m_network;
    QHash<Ticket, Request> m_pending;
    QList<Ticket> m_waiting;
    int m_running = 0;
    Ticket m_nextTicket = 0;
};

} // namespace tessivane
