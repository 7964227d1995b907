#include "zuno_editor/public/image_utils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>

namespace zuno::editor {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ImageLoadException(message.toStdString());
}

QFuture<QImage> failedFuture(const QString &message)
{
    QPromise<QImage> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(ImageLoadException(message.toStdString())));
    promise.finish();
    return promise.future();
}

bool fitsDecodeLimit(qint64 width, qint64 height)
{
    const qint64 limit = qint64(ImageUtils::decodeLimitMb) * 1024 * 1024;
    return width > 0 && height > 0 && width * height * 4 <= limit;
}

// Decodes the first frame. `scaled` (when valid) is the exact pixel size to decode to.
QImage decode(QIODevice *device, const QSize &scaled)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    if (scaled.isValid()) {
        if (!fitsDecodeLimit(scaled.width(), scaled.height())) {
            fail(QStringLiteral("image size out of range: %1x%2")
                     .arg(scaled.width())
                     .arg(scaled.height()));
        }
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        fail(QStringLiteral("cannot decode image: ") + reader.errorString());
    }
    return image;
}

QImage decodeBytes(const QByteArray &bytes, const QSize &scaled)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, scaled);
}

QImage decodeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot open image file: ") + path);
    }
    return decode(&file, {});
}

// Runs a decode on the thread pool; the future carries the decoder's own exception.
template<typename Fn>
QFuture<QImage> runDecode(Fn fn)
{
    return QtConcurrent::run([fn = std::move(fn)](QPromise<QImage> &promise) {
        try {
            promise.addResult(fn());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

ImageUtils::ImageUtils()
    : m_network(std::make_unique<QNetworkAccessManager>())
{
    QImageReader::setAllocationLimit(decodeLimitMb);
}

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
                return runDecode([path = s.path] { return decodeFile(path); });
            } else if constexpr (std::is_same_v<S, ImageSource::Network>) {
                return fetch(s.url);
            } else if constexpr (std::is_same_v<S, ImageSource::Bytes>) {
                return runDecode([bytes = s.bytes] { return decodeBytes(bytes, {}); });
            } else {
                if (s.width <= 0 || s.height <= 0) {
                    return failedFuture(QStringLiteral("image size out of range: %1x%2")
                                            .arg(s.width)
                                            .arg(s.height));
                }
                return runDecode([bytes = s.bytes, size = QSize(s.width, s.height)] {
                    return decodeBytes(bytes, size);
                });
            }
        },
        source.source);
}

QImage ImageUtils::decodeBase64WithSize(const QString &base64, QSize size)
{
    // Sets the process-wide allocation limit before the first decode.
    (void)loader();
    if (!(size.width() >= 1 && size.height() >= 1 && size.width() <= 1e6 && size.height() <= 1e6)) {
        fail(QStringLiteral("image size out of range: %1x%2").arg(size.width()).arg(size.height()));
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
        return failedFuture(QStringLiteral("image size out of range: %1x%2").arg(w).arg(h));
    }
    return runDecode([base64, pixels = QSize(int(w), int(h))] {
        return decodeBase64WithSize(base64, pixels);
    });
}

QFuture<QImage> ImageUtils::fileImageToUIImage(const QString &path)
{
    return loadImageByProvider({ImageSource::File{path}});
}

QFuture<QImage> ImageUtils::networkImageToUIImage(const QUrl &url)
{
    return loadImageByProvider({ImageSource::Network{url}});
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
    return runDecode([resource] { return decodeFile(resource); });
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
        return failedFuture(QStringLiteral("image size out of range: %1x%2").arg(w).arg(h));
    }
    return runDecode([image, size, w, h] {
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
    return QtConcurrent::run([image](QPromise<QString> &promise) {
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

QFuture<QImage> ImageUtils::fetch(const QUrl &url)
{
    if (!isFetchable(url)) {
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
    QNetworkReply *reply = m_network->get(request);
    const qint64 maxBytes = m_limits.maxBytes;

    auto done = std::make_shared<bool>(false);
    auto finishWith = [promise, done](std::exception_ptr error, const QImage &image) {
        if (*done) {
            return;
        }
        *done = true;
        if (error) {
            promise->setException(error);
        } else {
            promise->addResult(image);
        }
        promise->finish();
    };
    auto failWith = [finishWith](const QString &message) {
        finishWith(std::make_exception_ptr(ImageLoadException(message.toStdString())), {});
    };

    // Overall limit on top of the transfer (inactivity) time-out of the request.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, failWith] {
        failWith(QStringLiteral("image download timed out"));
        reply->abort();
    });
    timer->start(m_limits.timeoutMs);

    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, failWith](const QUrl &to) {
        if (isFetchable(to)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            failWith(QStringLiteral("image address not allowed: ") + to.toString());
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, failWith, maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes) {
                             failWith(QStringLiteral("image download too large"));
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timer, finishWith, failWith, maxBytes] {
        timer->stop();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            failWith(QStringLiteral("image download failed: ") + reply->errorString());
            return;
        }
        const QByteArray bytes = reply->read(maxBytes + 1);
        if (bytes.size() > maxBytes) {
            failWith(QStringLiteral("image download too large"));
            return;
        }
        // Decoding runs off the user-interface thread and completes the promise from there.
        (void)QtConcurrent::run([bytes, finishWith] {
            try {
                finishWith(nullptr, decodeBytes(bytes, {}));
            } catch (...) {
                finishWith(std::current_exception(), {});
            }
        });
    });
    return future;
}

} // namespace zuno::editor
