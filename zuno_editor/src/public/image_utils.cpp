#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/utils/work_pool.h"

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <cmath>
#include <functional>

namespace zuno::editor {

namespace {

[[noreturn]] void fail(const QString &message, PictureFault fault = PictureFault::Unreadable)
{
    throw ImageLoadException(message.toStdString(), fault);
}

QFuture<QImage> failedFuture(const QString &message, PictureFault fault = PictureFault::Unreadable)
{
    QPromise<QImage> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(ImageLoadException(message.toStdString(), fault)));
    promise.finish();
    return promise.future();
}

bool fitsDecodeLimit(qint64 width, qint64 height)
{
    const qint64 limit = qint64(ImageUtils::decodeLimitMb) * 1024 * 1024;
    return width > 0 && height > 0 && width * height * 4 <= limit;
}

/// The budget of every picture decoded here: the decode limit at four bytes a pixel.
PictureReader::Budget budget()
{
    PictureReader::Budget budget;
    budget.maxPixels = qint64(ImageUtils::decodeLimitMb) * 1024 * 1024 / 4;
    return budget;
}

QImage taken(PictureReader::Result result)
{
    if (result.fault != PictureFault::None) {
        fail(result.detail, result.fault);
    }
    return std::move(result.image);
}

// Decodes the first frame: at exactly `exact` when valid, else at the size it is drawn into
// `box` when valid, else at its own size; within the picture's budget.
QImage decodeBytes(const QByteArray &bytes,
                   const QSize &exact,
                   const QSize &box = {},
                   Qt::AspectRatioMode aspect = Qt::KeepAspectRatio,
                   std::function<bool()> stopped = {})
{
    return taken(PictureReader::decode(bytes,
                                       {.exact = exact,
                                        .box = box,
                                        .aspect = aspect,
                                        .budget = budget(),
                                        .stopped = std::move(stopped)}));
}

QImage decodeFile(const QString &path,
                  const QSize &box,
                  Qt::AspectRatioMode aspect,
                  std::function<bool()> stopped)
{
    return taken(PictureReader::read(
        path, {.box = box, .aspect = aspect, .budget = budget(), .stopped = std::move(stopped)}));
}

// A picture packaged with the application: the resource system holds it in memory, and it
// may be a drawing.
QImage decodeResource(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot open image file: ") + resource);
    }
    return taken(PictureReader::decode(file.readAll(), {.budget = budget(), .packaged = true}));
}

// Runs a decode on the work pool; the future carries the decoder's own exception. The decode
// stops at its next step once its future is cancelled or `stop` is set: nobody wants it then.
template<typename Fn>
QFuture<QImage> runDecode(Fn fn, PictureStop stop = {})
{
    return QtConcurrent::run(zuno::editor::workPool(), [fn = std::move(fn), stop](QPromise<QImage> &promise) {
        const auto stopped = [&promise, stop] { return promise.isCanceled() || (stop && stop->load()); };
        // A caller that gave up while this waited for a thread wants no decoding; one that
        // awaits the future all the same gets an ending, never a future without a result.
        if (stopped()) {
            promise.setException(std::make_exception_ptr(
                ImageLoadException("image decoding stopped", PictureFault::Stopped)));
            return;
        }
        try {
            promise.addResult(fn(stopped));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isFetchable(const QUrl &url, ImageAddressRule rule)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (scheme == u"https") {
        return true;
    }
    return scheme == u"http" && (rule == ImageAddressRule::Web || isLoopback(url));
}

} // namespace

ImageUtils::ImageUtils()
    : m_network(std::make_unique<QNetworkAccessManager>())
{}

ImageUtils::~ImageUtils() = default;

ImageUtils &ImageUtils::loader()
{
    static ImageUtils instance;
    return instance;
}

QFuture<QImage> ImageUtils::loadImageByProvider(const ImageSource &source)
{
    return std::visit(
        [this](const auto &s) -> QFuture<QImage> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ImageSource::File>) {
                return runDecode(
                    [s](const auto &stopped) { return decodeFile(s.path, s.drawnSize, s.aspect, stopped); },
                    s.stop);
            } else if constexpr (std::is_same_v<S, ImageSource::Network>) {
                return fetch(s);
            } else if constexpr (std::is_same_v<S, ImageSource::Bytes>) {
                return runDecode([bytes = s.bytes](const auto &stopped) {
                    return decodeBytes(bytes, {}, {}, Qt::KeepAspectRatio, stopped);
                });
            } else {
                if (s.width <= 0 || s.height <= 0) {
                    return failedFuture(QStringLiteral("image size out of range: %1x%2")
                                            .arg(s.width)
                                            .arg(s.height),
                                        PictureFault::TooLarge);
                }
                return runDecode([bytes = s.bytes, size = QSize(s.width, s.height)](const auto &stopped) {
                    return decodeBytes(bytes, size, {}, Qt::KeepAspectRatio, stopped);
                });
            }
        },
        source.source);
}

QImage ImageUtils::decodeBase64WithSize(const QString &base64, QSize size)
{
    if (!(size.width() >= 1 && size.height() >= 1 && size.width() <= 1e6 && size.height() <= 1e6)) {
        fail(QStringLiteral("image size out of range: %1x%2").arg(size.width()).arg(size.height()),
             PictureFault::TooLarge);
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(QStringLiteral("invalid base64 image text"));
    }
    return decodeBytes(*decoded, size);
}

QFuture<QImage> ImageUtils::base64ToUIImageWithSize(const QString &base64, const QSizeF &size)
{
    // Truncated toward zero, as the stored box sizes are fractional canvas pixels.
    const double w = std::trunc(size.width());
    const double h = std::trunc(size.height());
    if (!(w >= 1 && h >= 1 && w <= 1e6 && h <= 1e6)) {
        return failedFuture(QStringLiteral("image size out of range: %1x%2").arg(w).arg(h),
                            PictureFault::TooLarge);
    }
    return runDecode([base64, pixels = QSize(int(w), int(h))](const auto &) {
        return decodeBase64WithSize(base64, pixels);
    });
}

QFuture<QImage> ImageUtils::fileImageToUIImage(const QString &path)
{
    return loadImageByProvider({ImageSource::File{path}});
}

QFuture<QImage> ImageUtils::networkImageToUIImage(const QUrl &url)
{
    return loadImageByProvider({ImageSource::Network{.url = url}});
}

QFuture<QImage> ImageUtils::imagePathToUIImage(const QString &path)
{
    // Packaged pictures live in the resource system only; a plain file path is not an asset.
    QString resource = path;
    if (resource.startsWith(u"qrc:")) {
        resource.remove(0, 3);
    }
    if (!resource.startsWith(u":/")) {
        resource = QStringLiteral(":/") + (resource.startsWith(u'/') ? resource.mid(1) : resource);
    }
    return runDecode([resource](const auto &) { return decodeResource(resource); });
}

QFuture<QImage> ImageUtils::loadImageByUint8List(const QByteArray &bytes)
{
    return loadImageByProvider({ImageSource::Bytes{bytes}});
}

QFuture<QImage> ImageUtils::resizeImage(const QImage &image, const QSizeF &size)
{
    const double w = std::round(size.width());
    const double h = std::round(size.height());
    if (image.isNull() || !(w >= 1 && h >= 1 && w <= 1e6 && h <= 1e6)
        || !fitsDecodeLimit(qint64(w), qint64(h))) {
        return failedFuture(QStringLiteral("image size out of range: %1x%2").arg(w).arg(h),
                            PictureFault::TooLarge);
    }
    return runDecode([image, size, w, h](const auto &) {
        QImage out(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.drawImage(QRectF(0, 0, size.width(), size.height()), image,
                          QRectF(0, 0, image.width(), image.height()));
        painter.end();
        return out;
    });
}

QFuture<QString> ImageUtils::uiImageToBase64(const QImage &image)
{
    return QtConcurrent::run(zuno::editor::workPool(), [image](QPromise<QString> &promise) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG")) {
            promise.setException(std::make_exception_ptr(
                ImageLoadException("cannot encode image as PNG")));
            return;
        }
        promise.addResult(QString::fromLatin1(png.toBase64()));
    });
}

QFuture<QImage> ImageUtils::fetch(const ImageSource::Network &source)
{
    const QUrl &url = source.url;
    const ImageAddressRule rule = source.addresses;
    if (!isFetchable(url, rule)) {
        return failedFuture(QStringLiteral("image address not allowed: ") + url.toString());
    }
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    QFuture<QImage> future = promise->future();

    QNetworkRequest request(url);
    // Redirects are checked one by one: a web address must not lead to another scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_limits.timeoutMs);
    QNetworkAccessManager *network = source.network != nullptr ? source.network : m_network.get();
    if (source.network != nullptr) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
    }
    QNetworkReply *reply = network->get(request);
    const qint64 maxBytes = m_limits.maxBytes;

    auto done = std::make_shared<std::atomic_bool>(false);
    auto finishWith = [promise, done](std::exception_ptr error, const QImage &image) {
        if (done->exchange(true)) {
            return;
        }
        if (error) {
            promise->setException(error);
        } else {
            promise->addResult(image);
        }
        promise->finish();
    };
    auto failWith = [finishWith](const QString &message, PictureFault fault = PictureFault::Unreadable) {
        finishWith(std::make_exception_ptr(ImageLoadException(message.toStdString(), fault)), {});
    };
    // Whether the caller gave up: it may do so on any thread, before the cancel notice reaches
    // the watcher below (which goes with the reply once the body is in).
    auto givenUp = [promise, done] { return done->load() || promise->isCanceled(); };

    // Overall limit on top of the transfer (inactivity) time-out of the request.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, failWith] {
        failWith(QStringLiteral("image download timed out"), PictureFault::TimedOut);
        reply->abort();
    });
    timer->start(m_limits.timeoutMs);

    // A caller that no longer wants the picture cancels the future: the transfer stops.
    auto *watcher = new QFutureWatcher<QImage>(reply);
    // (A failure reported below cancels the future too; its transfer has already ended.)
    QObject::connect(watcher, &QFutureWatcher<QImage>::canceled, reply, [reply, failWith, done] {
        if (done->load()) {
            return;
        }
        failWith(QStringLiteral("image download cancelled"));
        if (!reply->isFinished()) {
            reply->abort();
        }
    });
    watcher->setFuture(future);

    QObject::connect(reply,
                     &QNetworkReply::redirected,
                     reply,
                     [reply, failWith, rule](const QUrl &to) {
                         if (isFetchable(to, rule)) {
                             Q_EMIT reply->redirectAllowed();
                         } else {
                             failWith(QStringLiteral("image address not allowed: ") + to.toString());
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, failWith, maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes) {
                             failWith(QStringLiteral("image download too large"), PictureFault::TooLarge);
                             reply->abort();
                         }
                     });
    QObject::connect(reply,
                     &QNetworkReply::finished,
                     reply,
                     [reply, timer, finishWith, failWith, givenUp, maxBytes, source] {
                         timer->stop();
                         reply->deleteLater();
                         if (givenUp()) {
                             failWith(QStringLiteral("image download cancelled"));
                             return;
                         }
                         if (reply->error() != QNetworkReply::NoError) {
                             failWith(QStringLiteral("image download failed: ")
                                      + reply->errorString());
                             return;
                         }
                         // The whole body is buffered by now: its size is known before it
                         // is read, and the read takes a buffer of just that size (neither the
                         // cap's size nor the spare chunk `readAll` leaves at the end: the bytes
                         // may wait a while for a thread).
                         const qint64 size = reply->bytesAvailable();
                         if (size > maxBytes) {
                             failWith(QStringLiteral("image download too large"), PictureFault::TooLarge);
                             return;
                         }
                         const QByteArray bytes = reply->read(size);
                         // Decoding runs off the user-interface thread and completes the promise
                         // from there; a picture given up while it waited for a thread is not
                         // decoded (a quickly scrolled list gives up most of its pictures).
                         (void)QtConcurrent::run(zuno::editor::workPool(),
                             [bytes, finishWith, failWith, givenUp, box = source.drawnSize,
                              aspect = source.aspect] {
                                 if (givenUp()) {
                                     failWith(QStringLiteral("image download cancelled"));
                                     return;
                                 }
                                 try {
                                     finishWith(nullptr, decodeBytes(bytes, {}, box, aspect, givenUp));
                                 } catch (...) {
                                     finishWith(std::current_exception(), {});
                                 }
                             });
                     });
    return future;
}

} // namespace zuno::editor
