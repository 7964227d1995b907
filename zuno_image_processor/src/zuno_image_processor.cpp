#include "zuno_image_processor/zuno_image_processor.h"

#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

inline void setGrey(uchar *pixel, uchar value)
{
    pixel[0] = value;
    pixel[1] = value;
    pixel[2] = value;
}

} // namespace

QByteArray getRawBytesFromImage(const QImage &image)
{
    if (image.isNull()) {
        return {};
    }
    QImage rgba;
    if (image.hasAlphaChannel()) {
        rgba = QImage(image.size(), QImage::Format_RGBA8888);
        rgba.fill(Qt::white);
        QPainter painter(&rgba);
        painter.drawImage(0, 0, image);
    } else {
        // Opaque pixels drawn onto white stay what they are: a plain conversion gives the same bytes.
        rgba = image.convertToFormat(QImage::Format_RGBA8888);
    }
    const qsizetype rowBytes = qsizetype(rgba.width()) * BytesPerPixel;
    QByteArray bytes(rowBytes * rgba.height(), Qt::Uninitialized);
    if (rgba.bytesPerLine() == rowBytes) {
        std::memcpy(bytes.data(), rgba.constBits(), size_t(bytes.size()));
    } else {
        for (int y = 0; y < rgba.height(); ++y) {
            std::memcpy(bytes.data() + y * rowBytes, rgba.constScanLine(y), size_t(rowBytes));
        }
    }
    return bytes;
}

QByteArray &convertGrayToBinary(QByteArray &rgba, int width, int height, int threshold)
{
    uchar *pixel = checkedPixels(rgba, width, height);
    const qint64 count = qint64(width) * height;
    for (qint64 i = 0; i < count; ++i, pixel += BytesPerPixel) {
        setGrey(pixel, pixel[0] >= threshold ? 255 : 0);
    }
    return rgba;
}

QByteArray &convertGrayToErrorDiffusion(QByteArray &rgba, int width, int height)
{
    uchar *pixels = checkedPixels(rgba, width, height);
    const qsizetype stride = qsizetype(width) * BytesPerPixel;
    // Every neighbour that receives error lies to the right or below, so it is visited later and
    // its green and blue are overwritten then: spreading only has to update red.
    for (int y = 0; y < height; ++y) {
        uchar *row = pixels + y * stride;
        uchar *below = y + 1 < height ? row + stride : nullptr;
        for (int x = 0; x < width; ++x) {
            uchar *pixel = row + x * BytesPerPixel;
            const int value = pixel[0];
            int error;
            if (value >= 128) {
                setGrey(pixel, 255);
                error = value - 255;
            } else {
                setGrey(pixel, 0);
                error = value;
            }
            if (error == 0) {
                continue;
            }
            const bool hasRight = x + 1 < width;
            if (hasRight) {
                pixel[BytesPerPixel] = clampByte(pixel[BytesPerPixel] + error * 7 / 16);
            }
            if (below) {
                uchar *under = below + x * BytesPerPixel;
                if (x > 0) {
                    under[-BytesPerPixel] = clampByte(under[-BytesPerPixel] + error * 3 / 16);
                }
                if (hasRight) {
                    under[BytesPerPixel] = clampByte(under[BytesPerPixel] + error / 16);
                }
                under[0] = clampByte(under[0] + error * 5 / 16);
            }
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

QImage scaleImage(const QImage &image, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage scaled(width, height, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), image, QRectF(image.rect()));
    painter.end();
    return scaled;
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
