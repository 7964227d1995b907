#include "zuno_editor/public/picture_reader.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QIODevice>
#include <QImageIOHandler>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zuno::editor::PictureReader {

namespace {

/// Scans times pixels a JPEG may ask of the decoder: every scan is a pass over the whole
/// picture, so a few kilobytes of scans hold a thread for minutes. Ordinary progressive files
/// have about ten scans; this allows forty over the largest picture, more over smaller ones.
constexpr double kScanPixelBudget = 40.0 * 64 * 1024 * 1024;

const uchar kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const QByteArray &bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.constData(), kPngSignature, 8) == 0;
}

quint32 bigEndian32(const uchar *at)
{
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | quint32(at[3]);
}

/// The encoded bytes as a device that ends early once its time bound has passed or it is told
/// to stop: decoders read their input bit by bit as they decode (a progressive JPEG a few
/// kilobytes at a time, scan by scan), so an input that ends makes them finish with what they
/// have. Not a QBuffer, which image handlers read in one piece. Each read is served whole: the
/// PNG handler does not take part of what it asked for.
class BoundedInput final : public QIODevice
{
public:
    BoundedInput(const QByteArray &bytes, int timeoutMs, std::function<bool()> stop)
        : m_bytes(bytes)
        , m_deadline(timeoutMs)
        , m_stop(std::move(stop))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool stopped() const { return m_stopped; }
    bool timedOut() const { return m_timedOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stop && m_stop()) {
            m_stopped = true;
        } else if (m_deadline.hasExpired()) {
            m_timedOut = true;
        }
        if (m_stopped || m_timedOut) {
            return -1;
        }
        const qint64 at = pos();
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - at);
        if (count <= 0) {
            return 0;
        }
        std::memcpy(data, m_bytes.constData() + at, size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    const QDeadlineTimer m_deadline;
    const std::function<bool()> m_stop;
    bool m_stopped = false;
    bool m_timedOut = false;
};

Result refused(PictureFault fault, const QString &detail)
{
    return {QImage(), fault, detail};
}

/// Where a picture drawn into `box` is decoded to: as the box asks, never larger than the
/// picture itself.
QSize drawnPixels(const QSize &picture, QSize box, Qt::AspectRatioMode aspect, bool turned)
{
    if (turned) {
        box.transpose();
    }
    const QSize scaled = picture.scaled(box, aspect);
    if (scaled.width() >= picture.width() || scaled.height() >= picture.height()) {
        return picture;
    }
    return scaled.expandedTo(QSize(1, 1));
}

/// Whether a PNG chunk of `type` holding `length` bytes at `data` is compressed text: zTXt, or
/// iTXt with its compression flag set (after the keyword and its 0 byte); a broken iTXt counts.
bool compressedText(const char *type, const char *data, qint64 length)
{
    if (std::memcmp(type, "zTXt", 4) == 0) {
        return true;
    }
    if (std::memcmp(type, "iTXt", 4) != 0) {
        return false;
    }
    const void *keywordEnd = std::memchr(data, 0, size_t(std::min<qint64>(length, 80)));
    if (!keywordEnd) {
        return true;
    }
    const qint64 flag = static_cast<const char *>(keywordEnd) - data + 1;
    return flag >= length || data[flag] != 0;
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

void setUpDecoding()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMb); });
}

FileBytes readFile(const QString &path, qint64 maxBytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot open image file: ") + path};
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot open image file: ") + path};
    }
    struct stat status{};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return {{}, PictureFault::NotAFile, QStringLiteral("not a regular file: ") + path};
    }
    const QString tooLarge = QStringLiteral("image file larger than %1 bytes: ").arg(maxBytes) + path;
    if (status.st_size > maxBytes) {
        return {{}, PictureFault::TooLarge, tooLarge};
    }
    // One byte more than allowed tells a file that grew since.
    FileBytes result{file.read(maxBytes + 1)};
    if (result.bytes.size() > maxBytes) {
        return {{}, PictureFault::TooLarge, tooLarge};
    }
    if (file.error() != QFileDevice::NoError) {
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot read image file: ") + path};
    }
    return result;
}

QByteArray withoutCompressedText(const QByteArray &bytes)
{
    if (!isPng(bytes)) {
        return bytes;
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    QByteArray kept;
    qint64 copiedTo = 0; // bytes before this are in `kept` or left out
    bool dropped = false;
    qint64 at = 8;
    while (at + 12 <= size) {
        const qint64 end = at + 12 + qint64(bigEndian32(data + at));
        if (end > size) {
            break; // a broken chunk: the decoder judges the rest
        }
        const char *type = bytes.constData() + at + 4;
        if (compressedText(type, bytes.constData() + at + 8, end - 4 - (at + 8))) {
            if (!dropped) {
                kept.reserve(size);
                dropped = true;
            }
            kept.append(bytes.constData() + copiedTo, at - copiedTo);
            copiedTo = end;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at = end;
    }
    if (!dropped) {
        return bytes;
    }
    kept.append(bytes.constData() + copiedTo, size - copiedTo);
    return kept;
}

int jpegScanCount(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 0;
    }
    int scans = 0;
    qint64 at = 2;
    while (at + 1 < size) {
        // Entropy-coded data and stray bytes lie between markers: go to the next 0xFF.
        const void *marker = std::memchr(data + at, 0xFF, size_t(size - at));
        if (!marker) {
            break;
        }
        at = static_cast<const uchar *>(marker) - data;
        if (at + 1 >= size) {
            break;
        }
        const uchar code = data[at + 1];
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            at += 2; // a stuffed byte, or a marker without a length
            continue;
        }
        if (code == 0xD9) {
            break; // end of the picture
        }
        if (at + 4 > size) {
            break;
        }
        if (code == 0xDA) {
            ++scans;
        }
        at += 2 + ((qint64(data[at + 2]) << 8) | data[at + 3]);
    }
    return scans;
}

QSize sizeOf(const QByteArray &bytes)
{
    setUpDecoding();
    BoundedInput input(withoutCompressedText(bytes), Budget().timeoutMs, {});
    QImageReader reader(&input);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

Result decode(const QByteArray &bytes, const Request &request)
{
    setUpDecoding();
    const Budget &budget = request.budget;
    if (bytes.size() > budget.maxBytes) {
        return refused(PictureFault::TooLarge,
                       QStringLiteral("image larger than %1 bytes").arg(budget.maxBytes));
    }
    const auto fits = [&budget](QSize size) {
        return size.width() > 0 && size.height() > 0
               && qint64(size.width()) * size.height() <= budget.maxPixels;
    };
    BoundedInput input(withoutCompressedText(bytes), budget.timeoutMs, request.stopped);
    QImageReader reader(&input);
    reader.setAutoTransform(request.autoTransform);
    const QSize declared = reader.size();
    if (declared.isValid() && !fits(declared)) {
        return refused(PictureFault::TooLarge, QStringLiteral("image size out of range: ") + sizeText(declared));
    }
    const int scans = jpegScanCount(bytes);
    if (declared.isValid() && double(scans) * declared.width() * declared.height() > kScanPixelBudget) {
        return refused(PictureFault::TimedOut,
                       QStringLiteral("JPEG of %1 scans over %2 pixels").arg(scans).arg(sizeText(declared)));
    }
    if (request.exact.isValid()) {
        if (!fits(request.exact)) {
            return refused(PictureFault::TooLarge,
                           QStringLiteral("image size out of range: ") + sizeText(request.exact));
        }
        reader.setScaledSize(request.exact);
    } else if (request.box.isValid() && !request.box.isEmpty() && declared.isValid()) {
        const bool turned = request.autoTransform
                            && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize target = drawnPixels(declared, request.box, request.aspect, turned);
        if (target != declared) {
            reader.setScaledSize(target);
        }
    }
    QImage image = reader.read();
    if (input.stopped()) {
        return refused(PictureFault::Stopped, QStringLiteral("image decoding stopped"));
    }
    if (input.timedOut()) {
        return refused(PictureFault::TimedOut,
                       QStringLiteral("image decoding took longer than %1 ms").arg(budget.timeoutMs));
    }
    if (image.isNull()) {
        return refused(PictureFault::Unreadable, QStringLiteral("cannot decode image: ") + reader.errorString());
    }
    return {std::move(image), PictureFault::None, QString()};
}

Result read(const QString &path, const Request &request)
{
    FileBytes file = readFile(path, request.budget.maxBytes);
    if (file.fault != PictureFault::None) {
        return refused(file.fault, file.detail);
    }
    return decode(file.bytes, request);
}

} // namespace zuno::editor::PictureReader
