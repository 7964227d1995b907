#include "zuno_image_processor/zuno_image_processor.h"

#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <QRgb>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zuno::image::ZUNOImageProcessor {

namespace {

constexpr int BytesPerPixel = 4;

// The pixel operations index width x height pixels; a short array would be read and written
// past its end, so it is refused before anything is touched.
void checkSize(qsizetype size, int width, int height)
{
    if (width < 0 || height < 0 || qint64(size) < qint64(width) * qint64(height) * BytesPerPixel) {
        throw std::invalid_argument(
            QStringLiteral("pixel bytes too short: %1 bytes for %2 x %3 pixels")
                .arg(size)
                .arg(width)
                .arg(height)
                .toStdString());
    }
}

uchar *checkedPixels(QByteArray &rgba, int width, int height)
{
    checkSize(rgba.size(), width, height);
    return reinterpret_cast<uchar *>(rgba.data());
}

inline uchar clampByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// A pixel's four bytes R, G, B, A as one word with R in the low byte, whatever the byte order.
inline quint32 loadWord(const uchar *pixel)
{
    quint32 word;
    std::memcpy(&word, pixel, sizeof word);
    return qFromLittleEndian(word);
}

inline void storeWord(uchar *pixel, quint32 word)
{
    word = qToLittleEndian(word);
    std::memcpy(pixel, &word, sizeof word);
}

inline void setGrey(uchar *pixel, uchar value)
{
    pixel[0] = value;
    pixel[1] = value;
    pixel[2] = value;
}

// What one pixel of red v becomes and the shares of its error: v at least 128 turns white with
// error v - 255, otherwise black with error v; each share is error x weight / 16 truncated
// toward zero. A table keeps the division off the pixel-to-pixel dependency chain.
struct Diffusion
{
    uchar level;
    signed char right;
    signed char belowLeft;
    signed char belowRight;
    signed char below;
};

constexpr std::array<Diffusion, 256> makeDiffusionTable()
{
    std::array<Diffusion, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const int level = v >= 128 ? 255 : 0;
        const int error = v - level;
        table[size_t(v)] = {uchar(level), static_cast<signed char>(error * 7 / 16),
                            static_cast<signed char>(error * 3 / 16),
                            static_cast<signed char>(error * 1 / 16),
                            static_cast<signed char>(error * 5 / 16)};
    }
    return table;
}

constexpr std::array<Diffusion, 256> diffusionTable = makeDiffusionTable();

// An array of `size` bytes to be written over in full: `storage` itself when nothing else holds
// it and it has the room. A page-sized block taken anew for every page of a job is mapped and
// faulted in afresh each time (the allocator hands such blocks back to the system between
// pages), which costs more than the conversion itself.
QByteArray pageStorage(QByteArray storage, qsizetype size)
{
    if (storage.isDetached() && storage.capacity() >= size) {
        storage.resize(size);
        return storage;
    }
    return QByteArray(size, Qt::Uninitialized);
}

} // namespace

QByteArray getRawBytesFromImage(const QImage &image, QByteArray storage)
{
    if (image.isNull()) {
        return {};
    }
    const int width = image.width();
    QByteArray bytes = pageStorage(std::move(storage),
                                   qsizetype(width) * image.height() * BytesPerPixel);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    if (image.format() == QImage::Format_Grayscale8) {
        // Grey pages (scans, converted documents) are common; they need no colour conversion.
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < width; ++x, out += BytesPerPixel) {
                setGrey(out, line[x]);
                out[3] = 255;
            }
        }
        return bytes;
    }
    // Drawn onto white: with premultiplied colour c and alpha a, the result is c + (255 - a),
    // so a transparent pixel reads white and an opaque one keeps its colour.
    // Whole pixels are written as words (R, G, B, A in memory), which the compiler vectorises.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < width; ++x, out += BytesPerPixel) {
            const QRgb pixel = line[x];
            const quint32 white = 255 - qAlpha(pixel);
            const quint32 word = 0xFF000000u | ((qBlue(pixel) + white) << 16)
                                 | ((qGreen(pixel) + white) << 8) | (qRed(pixel) + white);
            storeWord(out, word);
        }
    }
    return bytes;
}

QByteArray getBinaryBytesFromImage(const QImage &image, int threshold, QByteArray storage)
{
    if (image.isNull()) {
        return {};
    }
    const int width = image.width();
    QByteArray bytes = pageStorage(std::move(storage),
                                   qsizetype(width) * image.height() * BytesPerPixel);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    // Alpha is always 255 on white; only the red byte decides, compared as convertGrayToBinary
    // compares it (a negative threshold, as an unsigned number, is never reached).
    const quint32 limit = quint32(threshold);
    constexpr quint32 black = 0xFF000000u;
    constexpr quint32 white = 0xFFFFFFFFu;
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < width; ++x, out += BytesPerPixel) {
                storeWord(out, quint32(line[x]) >= limit ? white : black);
            }
        }
        return bytes;
    }
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < width; ++x, out += BytesPerPixel) {
            const QRgb pixel = line[x];
            // The red byte getRawBytesFromImage writes: only its low 8 bits, as there.
            const quint32 red = (quint32(qRed(pixel)) + 255 - quint32(qAlpha(pixel))) & 0xFFu;
            storeWord(out, red >= limit ? white : black);
        }
    }
    return bytes;
}

QByteArray &convertGrayToBinary(QByteArray &rgba, int width, int height, int threshold)
{
    uchar *pixel = checkedPixels(rgba, width, height);
    const qint64 count = qint64(width) * height;
    for (qint64 i = 0; i < count; ++i, pixel += BytesPerPixel) {
        const quint32 word = loadWord(pixel);
        const quint32 grey = (word & 0xFFu) >= quint32(threshold) ? 0x00FFFFFFu : 0u;
        storeWord(pixel, (word & 0xFF000000u) | grey);
    }
    return rgba;
}

QByteArray &convertGrayToErrorDiffusion(QByteArray &rgba, int width, int height)
{
    uchar *pixels = checkedPixels(rgba, width, height);
    if (width == 0) {
        return rgba;
    }
    const qsizetype stride = qsizetype(width) * BytesPerPixel;
    // Every neighbour that receives error lies to the right or below and is visited later, when
    // its green and blue are overwritten: spreading only has to update red. The red values that
    // are still changing (the pixel to the right, the two open cells of the row below) are kept
    // in registers and stored once final; each cell still receives its shares in the same order,
    // each clamped as it is added, so the result is the same as updating the bytes one by one.
    for (int y = 0; y < height; ++y) {
        uchar *row = pixels + y * stride;
        uchar *below = y + 1 < height ? row + stride : nullptr;
        int current = row[0];
        int belowLeft = 0;
        int belowHere = below ? below[0] : 0;
        for (int x = 0; x < width; ++x) {
            uchar *pixel = row + x * BytesPerPixel;
            const Diffusion &d = diffusionTable[current];
            setGrey(pixel, d.level);
            const bool hasRight = x + 1 < width;
            if (hasRight) {
                current = clampByte(pixel[BytesPerPixel] + d.right);
            }
            if (below) {
                if (x > 0) {
                    below[(x - 1) * BytesPerPixel] = clampByte(belowLeft + d.belowLeft);
                }
                const int belowRight = hasRight
                                           ? clampByte(below[(x + 1) * BytesPerPixel] + d.belowRight)
                                           : 0;
                belowLeft = clampByte(belowHere + d.below);
                belowHere = belowRight;
            }
        }
        if (below) {
            below[(width - 1) * BytesPerPixel] = uchar(belowLeft);
        }
    }
    return rgba;
}

QByteArray &convertToGrayscale(QByteArray &rgba)
{
    uchar *pixel = reinterpret_cast<uchar *>(rgba.data());
    const qsizetype count = rgba.size() / BytesPerPixel;
    for (qsizetype i = 0; i < count; ++i, pixel += BytesPerPixel) {
        const int grey = (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000;
        setGrey(pixel, uchar(grey));
    }
    return rgba;
}

QImage rotateImage(const QImage &image, RotateType type)
{
    // A whole quarter or half turn maps pixels one to one; the turned image exactly fills a
    // canvas of the swapped (or same) size with no sampling.
    return image.transformed(QTransform().rotate(rotateDegrees(type)), Qt::FastTransformation);
}

namespace {

// Pictures up to this size (a 100 x 150 mm label at 15 px/mm is 3.4 million) are scaled on the
// calling thread in bands.
constexpr qint64 singleThreadScalePixels = qint64(1) << 22;

// Qt hands the rows of one fill to its thread pool once there are more than 95 of them (and the
// caller is not a thread of that pool); for a label-sized picture waking those threads costs
// more than the scaling. A band of at most this many rows stays on the calling thread.
constexpr int unsplitRows = 95;

// The whole source drawn smoothly into width x height. With `banded` it is drawn once per band
// of rows, each clipped to its whole rows and drawn with the same target, source and hints:
// every row is filled from the same mapping as in one draw, as when Qt itself splits the rows
// of a fill among its threads, so the dots are the same.
QImage drawScaled(const QImage &image, int width, int height, bool banded)
{
    QImage scaled(width, height, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF target(0, 0, width, height);
    const QRectF source(image.rect());
    if (!banded || height <= unsplitRows) {
        painter.drawImage(target, image, source);
    } else {
        for (int top = 0; top < height; top += unsplitRows) {
            painter.setClipRect(QRect(0, top, width, std::min(unsplitRows, height - top)));
            painter.drawImage(target, image, source);
        }
    }
    painter.end();
    return scaled;
}

} // namespace

QImage scaleImage(const QImage &image, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Large pictures are worth Qt's threads.
    const bool small = qint64(image.width()) * image.height() <= singleThreadScalePixels;
    return drawScaled(image, width, height, small);
}

QImage loadImageFromPath(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return image;
}

QImage convertRawBytesToImage(const QByteArray &rgba, int width, int height)
{
    checkSize(rgba.size(), width, height);
    QImage image(width, height, QImage::Format_RGBA8888);
    const qsizetype rowBytes = qsizetype(width) * BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), rgba.constData() + y * rowBytes, size_t(rowBytes));
    }
    return image;
}

} // namespace zuno::image::ZUNOImageProcessor
