/*
 * Scales a picture down to its display size while a decoder is still handing over its rows, using
 * an area average, so only the target image and one or two rows are kept in memory. A decoder
 * fills `row()` or `bytes()` and calls `next()`, or passes a row it holds elsewhere to `add()`.
 * `across()` collapses each row into per-column sums, `down()` weights those sums into the current
 * target row, and `write()` divides the finished row by its area. `Bounds` checks the stop
 * callback and the deadline after every row, and `finished()` or `take()` hands over the image
 * once all rows are in.
 */
#include "picture_rows_p.h"

#include <algorithm>
#include <cstring>

namespace zuno::editor::PictureReader::detail {

QSize requestedSize(QSize picture, const Request &request)
{
    // An exact size wins over a box and is returned even when it is larger than the picture; a box
    // with a zero side falls through to the picture's own size.
    if (request.exact.isValid()) {
        return request.exact;
    }
    if (request.box.isValid() && !request.box.isEmpty()) {
        return drawnPixels(picture, request.box, request.aspect, false);
    }
    return picture;
}

namespace {

// Premultiplied and Rgba both reach the default case, so both have 4 channels.
constexpr int channelCount(ScaledRows::Channels channels)
{
    switch (channels) {
    case ScaledRows::Channels::Grey:
        return 1;
    case ScaledRows::Channels::GreyAlpha:
        return 2;
    case ScaledRows::Channels::Rgb:
        return 3;
    default:
        return 4;
    }
}

/// The values of one pixel's channels as summed: colours times alpha where they come with an
/// alpha of their own, else as they are.
template<ScaledRows::Channels Kind>
inline void values(const uchar *pixel, quint32 *out)
{
    constexpr int count = channelCount(Kind);
    if constexpr (Kind == ScaledRows::Channels::Premultiplied) {
        // As a word: the channels by their place in it (and read at once).
        quint32 word;
        // Copying the word with memcpy avoids assuming the row is aligned. Channel c is byte c
        // counted from the low end, and `write` puts each channel back at the same shift.
        std::memcpy(&word, pixel, sizeof word);
        for (int c = 0; c < count; ++c) {
            out[c] = (word >> (8 * c)) & 0xFF;
        }
    } else if constexpr (Kind == ScaledRows::Channels::GreyAlpha || Kind == ScaledRows::Channels::Rgba) {
        // The alpha is the last byte. A colour times alpha is at most 255 * 255 = 65025.
        const quint32 alpha = pixel[count - 1];
        for (int c = 0; c + 1 < count; ++c) {
            out[c] = pixel[c] * alpha;
        }
        out[count - 1] = alpha;
    } else {
        for (int c = 0; c < count; ++c) {
            out[c] = pixel[c];
        }
    }
}

} // namespace

bool Bounds::stillWanted()
{
    // The stop is checked before the deadline, so it wins when both apply. A fault, once set, is
    // never cleared, so every later call returns false.
    if (m_stopped && m_stopped()) {
        m_fault = PictureFault::Stopped;
    } else if (m_deadline.hasExpired()) {
        m_fault = PictureFault::TimedOut;
    }
    return m_fault == PictureFault::None;
}

QString Bounds::detail() const
{
    switch (m_fault) {
    case PictureFault::Stopped:
        return QStringLiteral("image decoding stopped");
    case PictureFault::TimedOut:
        return QStringLiteral("image decoding took longer than %1 ms").arg(m_timeoutMs);
    default:
        return {};
    }
}

QImage::Format ScaledRows::formatFor(Channels channels)
{
    switch (channels) {
    case Channels::Grey:
        return QImage::Format_Grayscale8;
    case Channels::Rgb:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_ARGB32_Premultiplied;
    }
}

ScaledRows::ScaledRows(QSize source, QSize target, bool bottomUp, Bounds bounds, Channels channels)
    : m_source(source)
    , m_size(target)
    , m_bottomUp(bottomUp)
    , m_channels(channels)
    , m_sums(channelCount(channels))
    , m_direct(source == target && channels == Channels::Premultiplied)
    , m_target(target, formatFor(channels))
    , m_bounds(std::move(bounds))
{
    // A null target means the image memory could not be allocated. Nothing else is set up, and
    // `next()` refuses every row.
    if (m_target.isNull()) {
        m_fault = PictureFault::TooLarge;
        return;
    }
    if (m_direct) {
        return;
    }
    // The row buffer is sized in words, rounding the bytes up. For example, 5 Rgb pixels take 15
    // bytes, so (15 + 3) / 4 = 4 words.
    m_row.resize((size_t(source.width()) * size_t(m_sums) + 3) / 4);
    m_across.resize(size_t(target.width()) * size_t(m_sums));
    m_down.assign(m_across.size(), 0);
    // A source pixel is `target width` units wide, a target one `source width` units: target
    // column x covers [x * W, (x + 1) * W) of them.
    const qint64 w = target.width();
    const qint64 W = source.width();
    m_spans.resize(size_t(w));
    // Worked example with W = 5 and w = 2. Column 0 covers units [0, 10) and gets firstWeight 2,
    // whole 1, lastWeight 1. Column 1 covers units [10, 20) and gets firstWeight 1, whole 1,
    // lastWeight 2. Each column's weights add up to 5 = W once a whole pixel counts as w units.
    for (qint64 x = 0; x < w; ++x) {
        const qint64 start = x * W;
        const qint64 end = start + W;
        const qint64 first = start / w;
        const qint64 last = (end - 1) / w;
        Span &span = m_spans[size_t(x)];
        span.first = int(first);
        // Because the target is never wider than the source, first == last only when the two
        // widths are equal. The single pixel then carries the whole weight W.
        if (first == last) {
            span.firstWeight = quint32(W);
            continue;
        }
        span.firstWeight = quint32((first + 1) * w - start);
        span.whole = int(last - first - 1);
        span.lastWeight = quint32(end - last * w);
    }
}

QString ScaledRows::detail() const
{
    if (m_fault == PictureFault::TooLarge) {
        return QStringLiteral("no memory for a picture of %1x%2").arg(m_size.width()).arg(m_size.height());
    }
    return m_bounds.detail();
}

bool ScaledRows::stillWanted()
{
    if (!m_bounds.stillWanted()) {
        m_fault = m_bounds.fault();
    }
    return m_fault == PictureFault::None;
}

template<ScaledRows::Channels Kind>
void ScaledRows::across(const uchar *row)
{
    // Each target column sums the source pixels it covers, weighted by how much; the pixels
    // wholly within it are added up as they are, then weighed once.
    constexpr int count = channelCount(Kind);
    const quint64 unitsAcross = quint64(m_size.width());
    quint64 *sum = m_across.data();
    quint32 value[count];
    for (const Span &span : m_spans) {
        const uchar *pixel = row + size_t(span.first) * count;
        values<Kind>(pixel, value);
        pixel += count;
        for (int c = 0; c < count; ++c) {
            // The first term is assigned rather than added, so the column sums need no clearing
            // between rows.
            sum[c] = quint64(value[c]) * span.firstWeight;
        }
        if (span.whole > 0) {
            quint64 whole[count] = {};
            for (int i = 0; i < span.whole; ++i, pixel += count) {
                values<Kind>(pixel, value);
                for (int c = 0; c < count; ++c) {
                    whole[c] += value[c];
                }
            }
            for (int c = 0; c < count; ++c) {
                sum[c] += whole[c] * unitsAcross;
            }
        }
        if (span.lastWeight > 0) {
            values<Kind>(pixel, value);
            for (int c = 0; c < count; ++c) {
                sum[c] += quint64(value[c]) * span.lastWeight;
            }
        }
        sum += count;
    }
}

void ScaledRows::add(const uchar *row)
{
    switch (m_channels) {
    case Channels::Premultiplied:
        across<Channels::Premultiplied>(row);
        break;
    case Channels::Grey:
        across<Channels::Grey>(row);
        break;
    case Channels::GreyAlpha:
        across<Channels::GreyAlpha>(row);
        break;
    case Channels::Rgb:
        across<Channels::Rgb>(row);
        break;
    case Channels::Rgba:
        across<Channels::Rgba>(row);
        break;
    }
    // `add()` does not check the bounds; only `next()` and `stillWanted()` do.
    down();
    ++m_taken;
}

// Worked example with H = 5 and h = 2. Rows 0 and 1 each add weight 2 to target row 0. Row 2 spans
// units [4, 6): it adds 1, which completes target row 0 at 2 + 2 + 1 = 5, and then carries its
// remaining 1 into target row 1.
void ScaledRows::down()
{
    // A source row is `target height` units high, a target row `source height`; this row adds
    // to the target row it begins in, and what is left of it to the next one.
    const qint64 h = m_size.height();
    const qint64 H = m_source.height();
    const qint64 start = qint64(m_taken) * h;
    const qint64 end = start + h;
    const qint64 boundary = qint64(m_targetRow + 1) * H;
    const auto add = [this](quint64 weight) {
        for (size_t i = 0; i < m_down.size(); ++i) {
            m_down[i] += m_across[i] * weight;
        }
    };
    add(quint64(std::min(end, boundary) - start));
    if (end < boundary) {
        return;
    }
    // Rows that come bottom up are written from the last scan line upwards.
    const int y = m_bottomUp ? m_size.height() - 1 - m_targetRow : m_targetRow;
    write(m_target.scanLine(y));
    std::fill(m_down.begin(), m_down.end(), 0);
    ++m_targetRow;
    // The last source row ends exactly on the last boundary, since H * h = h * H. The guard
    // therefore never adds past the last target row.
    if (end > boundary && m_targetRow < m_size.height()) {
        add(quint64(end - boundary));
    }
}

void ScaledRows::write(uchar *line) const
{
    // The target row is whole: each channel is its sum over the units it covers, the source's
    // width times its height.
    const quint64 *sum = m_down.data();
    if (m_channels == Channels::Premultiplied) {
        // (A multiplication by the inverse: a division for every channel would take longer
        // than the rest of the averaging.)
        const double perUnit = 1.0 / (double(m_source.width()) * double(m_source.height()));
        auto *out = reinterpret_cast<quint32 *>(line);
        for (int x = 0; x < m_size.width(); ++x, sum += 4) {
            quint32 pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // The sums are already premultiplied, so dividing by the area gives the average
                // directly. The clamp catches rounding above 255.
                pixel |= std::min(quint32(double(sum[c]) * perUnit + 0.5), 255u) << (8 * c);
            }
            out[x] = pixel;
        }
        return;
    }
    const quint64 area = quint64(m_source.width()) * quint64(m_source.height());
    // Rounds half up. For example, with area 4 a total of 6 gives (6 + 2) / 4 = 2.
    const auto mean = [area](quint64 total) { return int((total + area / 2) / area); };
    // Colours times alpha, back at the premultiplied value.
    const auto weighted = [area](quint64 total) { return int((total + area * 255 / 2) / (area * 255)); };
    auto *pixels = reinterpret_cast<QRgb *>(line);
    for (int x = 0; x < m_size.width(); ++x, sum += m_sums) {
        switch (m_channels) {
        case Channels::Grey:
            // A Grayscale8 line holds one byte per pixel, so this writes bytes rather than QRgb
            // words.
            line[x] = uchar(mean(sum[0]));
            break;
        case Channels::GreyAlpha: {
            const int grey = weighted(sum[0]);
            pixels[x] = qRgba(grey, grey, grey, mean(sum[1]));
            break;
        }
        case Channels::Rgb:
            pixels[x] = qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
            break;
        default:
            pixels[x] = qRgba(weighted(sum[0]), weighted(sum[1]), weighted(sum[2]), mean(sum[3]));
            break;
        }
    }
}

bool ScaledRows::next()
{
    if (m_fault != PictureFault::None || m_taken >= m_source.height()) {
        return false;
    }
    // In direct mode the caller has already filled the target scan line, so the row only needs
    // counting.
    if (m_direct) {
        ++m_taken;
    } else {
        add(bytes());
    }
    return stillWanted();
}

bool ScaledRows::nextBlank(int count, quint32 pixel)
{
    // This stops once all source rows are taken, even if `count` is not used up. The row is filled
    // as words, so it suits the word layouts.
    for (int i = 0; i < count && m_taken < m_source.height(); ++i) {
        quint32 *fill = row();
        std::fill(fill, fill + m_source.width(), pixel);
        if (!next()) {
            return false;
        }
    }
    return m_fault == PictureFault::None;
}

QImage ScaledRows::take(bool opaque)
{
    // The target is moved out, leaving it null, so only the first call returns the picture.
    // `opaque` relabels the pixels as RGB32 without converting them.
    QImage image = std::move(m_target);
    if (opaque) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return image;
}

Result finished(ScaledRows &rows, bool opaque, QSize wanted)
{
    if (rows.fault() != PictureFault::None) {
        return {QImage(), rows.fault(), rows.detail()};
    }
    QImage image = rows.take(opaque);
    // This enlarges, for example, when an exact size is larger than the source, since the rows
    // were drawn at no more than the source's size.
    if (image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), PictureFault::None, QString()};
}

QSize jpegDecoderSize(QSize declared, QSize target)
{
    // For example, 20000x16000 toward 3000x2000: one eighth gives 2500x2000, which is too narrow.
    // Two eighths give 5000x4000, which is 20 million pixels and above 4 million, so that size is
    // returned. If no eighth up to four eighths is large enough, the result is invalid.
    for (const int eighths : {1, 2, 4}) {
        const QSize scaled((declared.width() * eighths + 7) / 8, (declared.height() * eighths + 7) / 8);
        if (scaled.width() >= target.width() && scaled.height() >= target.height()) {
            // Turned into 32 bits whole, a small one costs less time than it saves memory.
            const bool worth = qint64(scaled.width()) * scaled.height() > 4 * 1024 * 1024;
            return scaled == target || !worth ? QSize() : scaled;
        }
    }
    return {};
}

Result drawnGrey(const QImage &image, QSize target, const Request &request)
{
    // Images that are not grey are scaled in one step, which the deadline and stop do not reach.
    if (image.format() != QImage::Format_Grayscale8) {
        return {image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), PictureFault::None, QString()};
    }
    // The time bound starts here, so it covers only the row loop.
    ScaledRows rows(image.size(), target.boundedTo(image.size()), false, Bounds(request.budget.timeoutMs, request.stopped));
    const int width = image.width();
    // The return value of `next()` is not used; the loop watches `fault()` instead.
    for (int y = 0; y < image.height() && rows.fault() == PictureFault::None; ++y) {
        const uchar *grey = image.constScanLine(y);
        quint32 *row = rows.row();
        for (int x = 0; x < width; ++x) {
            // Multiplying by 0x010101 copies the grey into red, green and blue, and the top byte
            // makes the pixel opaque.
            row[x] = 0xFF000000 | (quint32(grey[x]) * 0x010101);
        }
        rows.next();
    }
    return finished(rows, true, target);
}

} // namespace zuno::editor::PictureReader::detail
