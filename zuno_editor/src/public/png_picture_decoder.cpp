#include "png_picture_decoder_p.h"
#include "picture_rows_p.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

namespace zuno::editor::PictureReader {

namespace PngRows {

namespace {

/// The library's reading of the bytes in memory, and how it went. It reports an error by a
/// jump back to the last `guarded` call: no frame between holds an object with a destructor.
struct Reading
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar *data = nullptr;
    size_t size = 0;
    size_t at = 0;
    /// Whether the library asked for bytes past the end: the picture ends before its pixels.
    bool endedEarly = false;
    char message[160] = {};

    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readBytes(png_structp png, png_bytep out, size_t count)
{
    auto *reading = static_cast<Reading *>(png_get_io_ptr(png));
    if (count > reading->size - reading->at) {
        reading->endedEarly = true;
        png_error(png, "image ends before its pixels");
    }
    std::memcpy(out, reading->data + reading->at, count);
    reading->at += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto *reading = static_cast<Reading *>(png_get_error_ptr(png));
    std::snprintf(reading->message, sizeof reading->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

/// Runs `work` (calls of the library, and plain code between them); false when the library
/// found an error on the way.
bool guarded(Reading &reading, const std::function<void()> &work)
{
    if (setjmp(png_jmpbuf(reading.png)) != 0) {
        return false;
    }
    work();
    return true;
}

/// How the library hands the rows over.
enum class Layout {
    /// As the picture's own channels at 8 bits each: grey, grey and alpha, RGB or RGBA.
    Own,
    /// As the target image's pixels: Grayscale8 for opaque grey, else RGB32 or ARGB32.
    Image,
};

/// Sets the library's conversions for `layout`: palette and grey of fewer than 8 bits
/// expanded, a tRNS chunk made alpha, 16 bits a channel rounded to 8. Then the picture's own
/// channels at 8 bits (the library takes its conversions once, before the first row).
int convert(png_structp png, png_infop info, Layout layout, int colourType, int depth)
{
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool alpha = transparent || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = ((colourType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1) + (alpha ? 1 : 0);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (transparent) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (layout == Layout::Image && channels > 1) {
        if (channels == 2) {
            png_set_gray_to_rgb(png);
        }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        if (channels == 3) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
#else
        if (channels == 3) {
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        } else {
            png_set_swap_alpha(png);
        }
#endif
    }
    png_read_update_info(png, info);
    return channels;
}

/// The resolution and texts the picture carries, as the image reader would have set them.
void takeMetadata(png_structp png, png_infop info, QImage &image)
{
    png_uint_32 xDots = 0;
    png_uint_32 yDots = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xDots, &yDots, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        image.setDotsPerMeterX(int(std::min<png_uint_32>(xDots, INT_MAX)));
        image.setDotsPerMeterY(int(std::min<png_uint_32>(yDots, INT_MAX)));
    }
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text &text = texts[i];
        const QString value = text.compression >= PNG_ITXT_COMPRESSION_NONE
                                  ? QString::fromUtf8(text.text, qsizetype(text.itxt_length))
                                  : QString::fromLatin1(text.text, qsizetype(text.text_length));
        image.setText(QString::fromLatin1(text.key), value);
    }
}

Result refusedPng(PictureFault fault, const QString &detail)
{
    return {QImage(), fault, detail};
}

QString pixelsText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

qint64 imageBytes(QSize size, QImage::Format format)
{
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
}

enum class Header { NoMemory, Unreadable, Read };

/// Sets `reading` on `bytes`, which outlive it, and reads the picture's header.
Header readHeader(Reading &reading, const QByteArray &bytes)
{
    reading.data = reinterpret_cast<const uchar *>(bytes.constData());
    reading.size = size_t(bytes.size());
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, onError, onWarning);
    reading.info = reading.png ? png_create_info_struct(reading.png) : nullptr;
    if (!reading.info) {
        return Header::NoMemory;
    }
    const bool read = guarded(reading, [&reading] {
        png_set_read_fn(reading.png, &reading, readBytes);
        // The library refuses a side past a million pixels as an error of the file; the budget
        // judges the size instead, so that a picture past it is too large.
        png_set_user_limits(reading.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_read_info(reading.png, reading.info);
    });
    return read ? Header::Read : Header::Unreadable;
}

} // namespace

} // namespace PngRows

QSize pngSize(const QByteArray &encoded)
{
    using namespace PngRows;
    const QByteArray bytes = withoutCompressedText(encoded);
    Reading reading;
    if (readHeader(reading, bytes) != Header::Read) {
        return {};
    }
    return QSize(int(std::min<png_uint_32>(png_get_image_width(reading.png, reading.info), INT_MAX)),
                 int(std::min<png_uint_32>(png_get_image_height(reading.png, reading.info), INT_MAX)));
}

Result decodePng(const QByteArray &encoded, const Request &request)
{
    using namespace PngRows;
    const Budget &budget = request.budget;
    const auto fits = [&budget](QSize size) {
        return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= budget.maxPixels;
    };
    const QByteArray bytes = withoutCompressedText(encoded);
    Reading reading;
    const Header header = readHeader(reading, bytes);
    if (header == Header::NoMemory) {
        return refusedPng(PictureFault::TooLarge, QStringLiteral("no memory for the PNG decoder"));
    }
    const auto failed = [&reading] {
        return reading.endedEarly
                   ? refusedPng(PictureFault::Unreadable, QStringLiteral("image ends before its pixels"))
                   : refusedPng(PictureFault::Unreadable,
                             QStringLiteral("cannot decode image: ") + QString::fromLatin1(reading.message));
    };

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    if (header != Header::Read || !guarded(reading, [&] {
            png_get_IHDR(reading.png, reading.info, &width, &height, &depth, &colourType, &interlace, nullptr,
                         nullptr);
        })) {
        return failed();
    }
    const QSize own(int(std::min<png_uint_32>(width, INT_MAX)), int(std::min<png_uint_32>(height, INT_MAX)));
    if (!fits(own)) {
        return refusedPng(PictureFault::TooLarge, QStringLiteral("image size out of range: ") + pixelsText(own));
    }
    QSize target = own;
    if (request.exact.isValid()) {
        if (!fits(request.exact)) {
            return refusedPng(PictureFault::TooLarge, QStringLiteral("image size out of range: ") + pixelsText(request.exact));
        }
        // Decoded at most at its own size along each side; enlarged after.
        target = request.exact.boundedTo(own);
    } else if (request.box.isValid() && !request.box.isEmpty()) {
        target = drawnPixels(own, request.box, request.aspect, false);
    }
    const bool scaled = target != own;
    const bool interlaced = interlace != PNG_INTERLACE_NONE;

    int channels = 0;
    int passes = 1;
    if (!guarded(reading, [&] {
            if (interlaced) {
                passes = png_set_interlace_handling(reading.png);
            }
            channels = convert(reading.png, reading.info, scaled ? Layout::Own : Layout::Image, colourType, depth);
        })) {
        return failed();
    }
    using Channels = detail::ScaledRows::Channels;
    const Channels layout = channels == 1 ? Channels::Grey
                                          : (channels == 2 ? Channels::GreyAlpha : (channels == 3 ? Channels::Rgb : Channels::Rgba));
    const QImage::Format format = scaled ? detail::ScaledRows::formatFor(layout)
                                         : (channels == 1 ? QImage::Format_Grayscale8
                                                          : (channels == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32));
    // What is held while decoding: the target picture, and an interlaced picture to be scaled
    // whole in its own channels first (its rows come in seven passes over the whole of it).
    const qint64 limit = qint64(kAllocationLimitMb) << 20;
    const qint64 rowBytes = qint64(own.width()) * channels;
    const qint64 whole = scaled && interlaced ? rowBytes * own.height() : 0;
    const qint64 held = std::max({imageBytes(target, format), whole,
                                  request.exact.isValid() ? imageBytes(request.exact, format) : 0});
    if (held > limit) {
        return refusedPng(PictureFault::TooLarge,
                       QStringLiteral("image of %1 decodes to %2 bytes").arg(pixelsText(own)).arg(held));
    }
    // Scaled, the rows are averaged as they come; the reading looks at its own bounds.
    std::optional<detail::ScaledRows> scaler;
    QImage image;
    if (scaled) {
        scaler.emplace(own, target, false, detail::Bounds(-1, {}), layout);
    } else {
        image = QImage(target, format);
    }
    std::unique_ptr<uchar[]> interlacedRows(whole > 0 ? new (std::nothrow) uchar[size_t(whole)] : nullptr);
    if ((scaled ? scaler->fault() != PictureFault::None : image.isNull()) || (whole > 0 && !interlacedRows)) {
        return refusedPng(PictureFault::TooLarge, QStringLiteral("no memory for an image of %1").arg(pixelsText(own)));
    }
    const auto rowAt = [&](int y) -> uchar * {
        if (!scaled) {
            return image.scanLine(y);
        }
        return whole > 0 ? interlacedRows.get() + rowBytes * y : scaler->bytes();
    };
    detail::Bounds bounds(budget.timeoutMs, request.stopped);
    const bool read = guarded(reading, [&] {
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < own.height(); ++y) {
                if (!bounds.stillWanted()) {
                    return;
                }
                png_read_row(reading.png, rowAt(y), nullptr);
                if (scaled && whole == 0) {
                    scaler->add(rowAt(y));
                }
            }
        }
        if (whole > 0) {
            for (int y = 0; y < own.height(); ++y) {
                if (!bounds.stillWanted()) {
                    return;
                }
                scaler->add(rowAt(y));
            }
        }
        // Text chunks after the pixels, and the end of the picture.
        png_read_end(reading.png, reading.info);
    });
    if (bounds.fault() != PictureFault::None) {
        return refusedPng(bounds.fault(), bounds.detail());
    }
    if (!read) {
        return failed();
    }
    interlacedRows.reset();
    if (scaled) {
        image = scaler->take(false);
    }
    takeMetadata(reading.png, reading.info, image);
    if (request.exact.isValid() && image.size() != request.exact) {
        image = image.scaled(request.exact, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), PictureFault::None, QString()};
}

} // namespace zuno::editor::PictureReader
