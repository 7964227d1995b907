#include "png_picture_decoder_p.h"

#include <QDeadlineTimer>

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
#include <vector>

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

/// Why the rows stopped before the last one.
enum class Ending { None, Stopped, TimedOut };

/// The time bound and the stop of one reading, looked at before each row.
class Bounds
{
public:
    Bounds(int timeoutMs, const std::function<bool()> &stopped)
        : m_deadline(timeoutMs)
        , m_stopped(stopped)
    {}

    /// Whether the reading is to end here (and why, in `ending`).
    bool reached()
    {
        if (m_stopped && m_stopped()) {
            m_ending = Ending::Stopped;
        } else if (m_deadline.hasExpired()) {
            m_ending = Ending::TimedOut;
        }
        return m_ending != Ending::None;
    }
    Ending ending() const { return m_ending; }

private:
    const QDeadlineTimer m_deadline;
    const std::function<bool()> &m_stopped;
    Ending m_ending = Ending::None;
};

/// Rows of a picture at 8 bits a channel (grey, grey and alpha, RGB or RGBA, in that order)
/// averaged into a smaller picture: each target pixel is the mean of the source pixels under
/// it, each weighed by the part of it that lies there (an exact area average, in integers), and
/// colours weighed by their alpha (premultiplied), so that a half transparent picture is as
/// transparent at every size. Grey becomes Grayscale8, RGB RGB32, anything with alpha
/// ARGB32_Premultiplied.
///
/// Lengths are counted in units that make every pixel a whole number of them: a source column
/// is `to` width units wide, a target column `from` width units, and rows alike. A source pixel
/// lies in at most two target columns and two target rows.
class BoxScaler
{
public:
    BoxScaler(QSize from, QImage *to, int channels)
        : m_to(to)
        , m_channels(channels)
        , m_width(from.width())
        , m_height(from.height())
        , m_column(size_t(from.width()))
        , m_share(size_t(from.width()))
        , m_wholeEnd(size_t(to->width()), 0)
        , m_row(size_t(to->width()) * size_t(channels))
        , m_current(m_row.size())
        , m_next(m_row.size())
    {
        const qint64 unitsWide = to->width();
        for (int x = 0; x < m_width; ++x) {
            const qint64 start = x * unitsWide;
            const qint64 target = start / m_width;
            m_column[size_t(x)] = int(target);
            m_share[size_t(x)] = quint32(std::min(start + unitsWide, (target + 1) * m_width) - start);
            if (m_share[size_t(x)] == unitsWide) {
                m_wholeEnd[size_t(target)] = x + 1;
            }
        }
        // A column without a whole pixel starts after the one that reaches into it.
        for (int target = 1; target < to->width(); ++target) {
            m_wholeEnd[size_t(target)] = std::max(m_wholeEnd[size_t(target)], m_wholeEnd[size_t(target) - 1]);
        }
    }

    static QImage::Format formatFor(int channels)
    {
        return channels == 1 ? QImage::Format_Grayscale8
                             : (channels == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    }

    /// Adds source row `y` (rows come in order, each once).
    void take(const uchar *row, int y)
    {
        switch (m_channels) {
        case 1:
            addRow<1>(row);
            break;
        case 2:
            addRow<2>(row);
            break;
        case 3:
            addRow<3>(row);
            break;
        default:
            addRow<4>(row);
            break;
        }
        const qint64 unitsHigh = m_to->height();
        const qint64 end = (y + 1) * unitsHigh;
        const qint64 targetEnd = (m_targetRow + 1) * qint64(m_height);
        const quint64 here = quint64(std::min(end, targetEnd) - y * unitsHigh);
        const quint64 below = quint64(unitsHigh) - here;
        for (size_t i = 0; i < m_row.size(); ++i) {
            m_current[i] += m_row[i] * here;
            m_next[i] += m_row[i] * below;
        }
        if (end >= targetEnd) {
            write();
            m_current.swap(m_next);
            std::fill(m_next.begin(), m_next.end(), 0);
            ++m_targetRow;
        }
    }

private:
    /// The values of one pixel's channels as summed: colours times alpha where there is alpha.
    template<int Channels>
    static void values(const uchar *pixel, quint32 *out)
    {
        if constexpr (Channels == 1 || Channels == 3) {
            for (int c = 0; c < Channels; ++c) {
                out[c] = pixel[c];
            }
        } else {
            const quint32 alpha = pixel[Channels - 1];
            for (int c = 0; c + 1 < Channels; ++c) {
                out[c] = pixel[c] * alpha;
            }
            out[Channels - 1] = alpha;
        }
    }

    template<int Channels>
    void addRow(const uchar *row)
    {
        const quint64 whole = quint64(m_to->width());
        quint64 *sums = m_row.data();
        quint32 value[Channels];
        quint64 carried[Channels] = {}; // the part of the last pixel that lies in this column
        int x = 0;
        for (int target = 0; target < m_to->width(); ++target, sums += Channels) {
            // The pixels wholly in this column, added up as they are, then weighed once.
            quint64 inside[Channels] = {};
            for (const int end = m_wholeEnd[size_t(target)]; x < end; ++x) {
                values<Channels>(row + size_t(x) * Channels, value);
                for (int c = 0; c < Channels; ++c) {
                    inside[c] += value[c];
                }
            }
            for (int c = 0; c < Channels; ++c) {
                sums[c] = inside[c] * whole + carried[c];
                carried[c] = 0;
            }
            // A pixel that lies partly in the next column too.
            if (x < m_width && m_column[size_t(x)] == target) {
                const quint64 here = m_share[size_t(x)];
                values<Channels>(row + size_t(x) * Channels, value);
                for (int c = 0; c < Channels; ++c) {
                    sums[c] += value[c] * here;
                    carried[c] = value[c] * (whole - here);
                }
                ++x;
            }
        }
    }

    /// The target row now complete.
    void write()
    {
        // Every target pixel's weights add up to the source's width times its height.
        const quint64 area = quint64(m_width) * quint64(m_height);
        const auto mean = [area](quint64 total) { return int((total + area / 2) / area); };
        // Colours times alpha, back at the premultiplied value.
        const auto weighted = [area](quint64 total) { return int((total + area * 255 / 2) / (area * 255)); };
        uchar *line = m_to->scanLine(m_targetRow);
        auto *pixels = reinterpret_cast<QRgb *>(line);
        const quint64 *sum = m_current.data();
        for (int x = 0; x < m_to->width(); ++x, sum += m_channels) {
            switch (m_channels) {
            case 1:
                line[x] = uchar(mean(sum[0]));
                break;
            case 2: {
                const int grey = weighted(sum[0]);
                pixels[x] = qRgba(grey, grey, grey, mean(sum[1]));
                break;
            }
            case 3:
                pixels[x] = qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
                break;
            default:
                pixels[x] = qRgba(weighted(sum[0]), weighted(sum[1]), weighted(sum[2]), mean(sum[3]));
                break;
            }
        }
    }

    QImage *const m_to;
    const int m_channels;
    const int m_width;
    const int m_height;
    std::vector<int> m_column;      // the target column of each source column
    std::vector<quint32> m_share;   // the units of each source column in that target column
    std::vector<int> m_wholeEnd;    // the end of the source columns wholly in each target column
    std::vector<quint64> m_row;     // the source row being added, per target column and channel
    std::vector<quint64> m_current; // the target row being made
    std::vector<quint64> m_next;    // the share of the rows so far in the target row after it
    int m_targetRow = 0;
};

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

} // namespace

} // namespace PngRows

Result decodePng(const QByteArray &encoded, const Request &request)
{
    using namespace PngRows;
    const Budget &budget = request.budget;
    const auto fits = [&budget](QSize size) {
        return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= budget.maxPixels;
    };
    const QByteArray bytes = withoutCompressedText(encoded);
    Reading reading;
    reading.data = reinterpret_cast<const uchar *>(bytes.constData());
    reading.size = size_t(bytes.size());
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, onError, onWarning);
    reading.info = reading.png ? png_create_info_struct(reading.png) : nullptr;
    if (!reading.info) {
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
    if (!guarded(reading, [&] {
            png_set_read_fn(reading.png, &reading, readBytes);
            png_read_info(reading.png, reading.info);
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
    const QImage::Format format = scaled ? BoxScaler::formatFor(channels)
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
    QImage image(target, format);
    std::unique_ptr<uchar[]> rows(new (std::nothrow) uchar[size_t(scaled ? (whole > 0 ? whole : rowBytes) : 1)]);
    if (image.isNull() || !rows) {
        return refusedPng(PictureFault::TooLarge, QStringLiteral("no memory for an image of %1").arg(pixelsText(own)));
    }
    std::optional<BoxScaler> scaler;
    if (scaled) {
        scaler.emplace(own, &image, channels);
    }
    const auto rowAt = [&](int y) -> uchar * {
        if (!scaled) {
            return image.scanLine(y);
        }
        return rows.get() + (whole > 0 ? rowBytes * y : 0);
    };
    Bounds bounds(budget.timeoutMs, request.stopped);
    const bool read = guarded(reading, [&] {
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < own.height(); ++y) {
                if (bounds.reached()) {
                    return;
                }
                png_read_row(reading.png, rowAt(y), nullptr);
                if (scaled && whole == 0) {
                    scaler->take(rowAt(y), y);
                }
            }
        }
        if (whole > 0) {
            for (int y = 0; y < own.height(); ++y) {
                if (bounds.reached()) {
                    return;
                }
                scaler->take(rowAt(y), y);
            }
        }
        // Text chunks after the pixels, and the end of the picture.
        png_read_end(reading.png, reading.info);
    });
    if (bounds.ending() == Ending::Stopped) {
        return refusedPng(PictureFault::Stopped, QStringLiteral("image decoding stopped"));
    }
    if (bounds.ending() == Ending::TimedOut) {
        return refusedPng(PictureFault::TimedOut,
                       QStringLiteral("image decoding took longer than %1 ms").arg(budget.timeoutMs));
    }
    if (!read) {
        return failed();
    }
    rows.reset();
    takeMetadata(reading.png, reading.info, image);
    if (request.exact.isValid() && image.size() != request.exact) {
        image = image.scaled(request.exact, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), PictureFault::None, QString()};
}

} // namespace zuno::editor::PictureReader
