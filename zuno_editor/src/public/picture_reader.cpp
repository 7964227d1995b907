#include "zuno_editor/public/picture_reader.h"

#include "png_picture_decoder_p.h"
#include "zuno_editor/public/ordinary_file.h"

#include "bmp_picture_decoder_p.h"
#include "gif_picture_decoder_p.h"
#include "picture_rows_p.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QIODevice>
#include <QImageIOHandler>
#include <QImageReader>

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
/// have. Not a QBuffer, which image handlers read in one piece. It notes a read that finds the
/// bytes all taken: the decoders leave the pixels of a picture that ends early as the memory
/// held them, and say nothing.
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
    /// Whether a read since `forgetReads` found no byte left.
    bool askedPastEnd() const { return m_askedPastEnd; }
    /// Forgets the reads so far: a look at the header may read on to the end and seek back.
    void forgetReads()
    {
        m_askedPastEnd = false;
    }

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
            m_askedPastEnd = m_askedPastEnd || maxSize > 0;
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
    bool m_askedPastEnd = false;
};

Result refused(PictureFault fault, const QString &detail)
{
    return {QImage(), fault, detail};
}

} // namespace

QSize drawnPixels(const QSize &picture, QSize box, Qt::AspectRatioMode aspect, bool turned)
{
    if (turned) {
        box.transpose();
    }
    if (aspect == Qt::IgnoreAspectRatio) {
        // Stretched, each side on its own: a side the box would enlarge stays as it is, and the
        // other is still drawn smaller.
        return box.boundedTo(picture).expandedTo(QSize(1, 1));
    }
    const QSize scaled = picture.scaled(box, aspect);
    if (scaled.width() >= picture.width() || scaled.height() >= picture.height()) {
        return picture;
    }
    return scaled.expandedTo(QSize(1, 1));
}

namespace {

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

/// Why the PNG `bytes` are not handed to the decoder: a chunk, before the end one, that says
/// it holds more bytes than follow it. The decoder would allocate what the chunk says (whatever
/// its type, text or unknown) before it finds the bytes missing; a few bytes that claim two
/// gigabytes would take them. Empty when every chunk fits.
QString pngChunkPastTheEnd(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 at = 8;
    while (at + 8 <= size) {
        const qint64 length = qint64(bigEndian32(data + at));
        const QString type = QString::fromLatin1(bytes.constData() + at + 4, 4);
        if (length > size - at - 12) {
            return QStringLiteral("PNG chunk %1 at %2 claims %3 bytes, past the end of the picture's %4")
                .arg(type)
                .arg(at)
                .arg(length)
                .arg(size);
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            break;
        }
        at += 12 + length;
    }
    return {};
}

/// The raster format of `bytes` by their first bytes, as the image reader names it; empty for
/// anything else (a vector drawing, compressed or not, is never decoded from outside bytes).
QByteArray rasterFormat(const QByteArray &bytes)
{
    if (isPng(bytes)) {
        return QByteArrayLiteral("png");
    }
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return QByteArrayLiteral("jpeg");
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return QByteArrayLiteral("gif");
    }
    if (bytes.startsWith("BM")) {
        return QByteArrayLiteral("bmp");
    }
    return {};
}

/// Has `reader` decode only `format` (when not empty), whatever else the bytes might be taken for.
void pinFormat(QImageReader &reader, const QByteArray &format)
{
    if (!format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
}

/// How the bytes are to be decoded: their raster format (empty: any the image reader knows, for
/// the application's own pictures only), or why they are not decoded at all.
struct Sniffed
{
    QByteArray format;
    QString refusal;
};

Sniffed sniff(const QByteArray &bytes, bool packaged)
{
    Sniffed sniffed{rasterFormat(bytes), {}};
    if (!packaged && sniffed.format.isEmpty()) {
        sniffed.refusal = QStringLiteral("not a PNG, JPEG, GIF or BMP picture");
    } else if (isPng(bytes)) {
        sniffed.refusal = pngChunkPastTheEnd(bytes);
    }
    return sniffed;
}

/// The bytes a decoder allocates for a picture of `size` in `format` (0 when unknown).
qint64 decodedBytes(QSize size, QImage::Format format)
{
    if (format == QImage::Format_Invalid) {
        return 0;
    }
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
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
    OrdinaryFile opened = OrdinaryFile::open(path);
    if (opened.outcome() == OrdinaryFile::Outcome::NotAFile) {
        return {{}, PictureFault::NotAFile, QStringLiteral("not a regular file: ") + path};
    }
    if (opened.outcome() != OrdinaryFile::Outcome::Opened) {
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot open image file: ") + path};
    }
    const qint64 openedSize = opened.size();
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot open image file: ") + path};
    }
    opened.release(); // the QFile closes it now
    const QString tooLarge = QStringLiteral("image file larger than %1 bytes: ").arg(maxBytes) + path;
    if (openedSize > maxBytes) {
        return {{}, PictureFault::TooLarge, tooLarge};
    }
    // The size the file has, and no more: the bytes are kept as long as the picture is.
    FileBytes result{QByteArray(qsizetype(openedSize), Qt::Uninitialized), PictureFault::None, {}};
    const qint64 got = file.read(result.bytes.data(), result.bytes.size());
    if (got < 0 || file.error() != QFileDevice::NoError) {
        return {{}, PictureFault::Unreadable, QStringLiteral("cannot read image file: ") + path};
    }
    if (got < result.bytes.size()) {
        result.bytes.resize(got); // it shrank since
        return result;
    }
    // A file that grew since is read on, a piece at a time, to one byte more than allowed.
    bool grew = false;
    char piece[16384];
    for (;;) {
        const qint64 more = file.read(piece, std::min<qint64>(sizeof piece, maxBytes + 1 - result.bytes.size()));
        if (more < 0 || file.error() != QFileDevice::NoError) {
            return {{}, PictureFault::Unreadable, QStringLiteral("cannot read image file: ") + path};
        }
        if (more == 0) {
            break;
        }
        grew = true;
        result.bytes.append(piece, more);
        if (result.bytes.size() > maxBytes) {
            return {{}, PictureFault::TooLarge, tooLarge};
        }
    }
    if (grew) {
        result.bytes.squeeze();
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
    const Sniffed sniffed = sniff(bytes, false);
    if (!sniffed.refusal.isEmpty()) {
        return {};
    }
    if (sniffed.format == "png") {
        return pngSize(bytes);
    }
    if (sniffed.format == "bmp") {
        return detail::bmpSize(bytes);
    }
    if (sniffed.format == "gif") {
        return detail::gifSize(bytes);
    }
    BoundedInput input(bytes, Budget().timeoutMs, {});
    QImageReader reader(&input);
    pinFormat(reader, sniffed.format);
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
    const Sniffed sniffed = sniff(bytes, request.packaged);
    if (!sniffed.refusal.isEmpty()) {
        return refused(PictureFault::Unreadable, sniffed.refusal);
    }
    if (sniffed.format == "png") {
        return decodePng(bytes, request);
    }
    if (sniffed.format == "bmp") {
        return detail::decodeBmp(bytes, request);
    }
    if (sniffed.format == "gif") {
        return detail::decodeGif(bytes, request);
    }
    BoundedInput input(withoutCompressedText(bytes), budget.timeoutMs, request.stopped);
    QImageReader reader(&input);
    pinFormat(reader, sniffed.format);
    reader.setAutoTransform(request.autoTransform);
    const QSize declared = reader.size();
    if (declared.isValid() && !fits(declared)) {
        return refused(PictureFault::TooLarge, QStringLiteral("image size out of range: ") + sizeText(declared));
    }
    // The image reader allocates the whole picture in its own format first, whatever size it
    // is decoded to: past the limit it is too large.
    const QImage::Format own = declared.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    const qint64 allocated = decodedBytes(declared, own);
    if (allocated > qint64(kAllocationLimitMb) << 20) {
        return refused(PictureFault::TooLarge,
                       QStringLiteral("image of %1 decodes to %2 bytes").arg(sizeText(declared)).arg(allocated));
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
    // A grey JPEG drawn smaller is read at the size its decoder scales it to, still grey, and
    // drawn on from there.
    const QSize greyRead = sniffed.format == "jpeg" && own == QImage::Format_Grayscale8 && reader.scaledSize().isValid()
                               ? detail::jpegDecoderSize(declared, reader.scaledSize())
                               : QSize();
    const QSize greyTarget = greyRead.isValid() ? reader.scaledSize() : QSize();
    if (greyRead.isValid()) {
        reader.setScaledSize(greyRead);
    }
    input.forgetReads();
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
    // The picture ended before its pixels did, and the rows not read hold whatever the memory
    // held.
    if (input.askedPastEnd()) {
        return refused(PictureFault::Unreadable, QStringLiteral("image ends before its pixels"));
    }
    if (greyTarget.isValid()) {
        return detail::drawnGrey(image, image.size() == greyRead ? greyTarget : greyTarget.transposed(), request);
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
