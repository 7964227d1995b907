#pragma once

#include "zuno_editor/public/picture_reader.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <variant>

class QNetworkAccessManager;

namespace zuno::editor {

/// A picture could not be read, fetched or decoded. Carried by the futures of `ImageUtils`; its
/// text is for developers, its `fault` tells the user's notice.
class ImageLoadException : public std::runtime_error
{
public:
    explicit ImageLoadException(const std::string &what, PictureFault fault = PictureFault::Unreadable)
        : std::runtime_error(what)
        , m_fault(fault)
    {}

    PictureFault fault() const { return m_fault; }

private:
    PictureFault m_fault;
};

/// Which web addresses a picture may come from: the first address and every redirect.
enum class ImageAddressRule {
    /// `http` and `https`.
    Web,
    /// `https` only; plain `http` only from this computer (a service for trials and tests).
    Secure,
};

/// Where a picture comes from, for `ImageUtils::loadImageByProvider`. Where a source has a
/// `drawnSize`, a valid one decodes the picture straight to the size it is drawn at: fitted into
/// it (`aspect` `Qt::KeepAspectRatio`) or covering it (`Qt::KeepAspectRatioByExpanding`), never
/// enlarged; an invalid one keeps the picture's own size.
struct ImageSource
{
    struct File
    {
        QString path;
        QSize drawnSize = {};
        Qt::AspectRatioMode aspect = Qt::KeepAspectRatio;
        /// Stops the reading when set (none: it runs to its end or its time bound).
        PictureStop stop = {};
    };
    struct Network
    {
        QUrl url;
        QSize drawnSize = {};
        Qt::AspectRatioMode aspect = Qt::KeepAspectRatio;
        ImageAddressRule addresses = ImageAddressRule::Web;
        /// The manager to fetch through (its cache is preferred); none: the loader's own. It must
        /// live on the calling thread.
        QNetworkAccessManager *network = nullptr;
    };
    struct Bytes
    {
        QByteArray bytes;
    };
    /// Bytes decoded straight to a pixel size (aspect not kept, enlarging allowed).
    struct ResizedBytes
    {
        QByteArray bytes;
        int width = 0;
        int height = 0;
    };
    std::variant<File, Network, Bytes, ResizedBytes> source;
};

/// Turns pictures from templates (base64), files, web addresses, packaged assets and raw bytes
/// into decoded images, scales them, and turns them back into base64 PNG text. One shared
/// instance (`loader()`) serves every caller; every operation completes its future exactly once,
/// with the image or with an `ImageLoadException`.
///
/// Only `http` and `https` addresses are fetched, each redirect checked again, with a time-out
/// and a cap on the body; local files and every decode go through `PictureReader` (regular files
/// only, each picture's budget checked from its header, a time bound on decoding): a shared
/// template must not be able to pull a local file into an uploaded picture or exhaust memory or
/// time with a crafted picture. Cancelling the future of a web picture aborts its transfer; a
/// decode whose future is cancelled stops at its next step.
class ImageUtils
{
public:
    struct NetworkLimits
    {
        int timeoutMs = 20000;
        qint64 maxBytes = 32 * 1024 * 1024;
    };

    static ImageUtils &loader();
    ~ImageUtils();
    ImageUtils(const ImageUtils &) = delete;
    ImageUtils &operator=(const ImageUtils &) = delete;

    QFuture<QImage> base64ToUIImageWithSize(const QString &base64, const QSizeF &size);
    QFuture<QImage> fileImageToUIImage(const QString &path);
    QFuture<QImage> networkImageToUIImage(const QUrl &url);
    /// `path` names a picture packaged with the application ("assets/x.png" or ":/assets/x.png").
    QFuture<QImage> imagePathToUIImage(const QString &path);
    QFuture<QImage> loadImageByUint8List(const QByteArray &bytes);
    QFuture<QImage> loadImageByProvider(const ImageSource &source);
    QFuture<QImage> resizeImage(const QImage &image, const QSizeF &size);
    QFuture<QString> uiImageToBase64(const QImage &image);

    /// The decoding behind `base64ToUIImageWithSize`, on the calling thread: the picture of the
    /// base64 text decoded to exactly `size`. Throws ImageLoadException.
    static QImage decodeBase64WithSize(const QString &base64, QSize size);

    const NetworkLimits &networkLimits() const { return m_limits; }
    void setNetworkLimits(const NetworkLimits &limits) { m_limits = limits; }

    /// Largest decoded picture, in megabytes (the budget of every decode).
    static constexpr int decodeLimitMb = PictureReader::kAllocationLimitMb;

private:
    ImageUtils();
    QFuture<QImage> fetch(const ImageSource::Network &source);

    std::unique_ptr<QNetworkAccessManager> m_network;
    NetworkLimits m_limits;
};

} // namespace zuno::editor
