#include "picture_rows_p.h"

#include <algorithm>
#include <cstring>

namespace zuno::editor::PictureReader::detail {

QSize requestedSize(QSize picture, const Request &request)
{
    if (request.exact.isValid()) {
        return request.exact;
    }
    if (request.box.isValid() && !request.box.isEmpty()) {
        return drawnPixels(picture, request.box, request.aspect, false);
    }
    return picture;
}

ScaledRows::ScaledRows(QSize source, QSize target, bool bottomUp, int timeoutMs, std::function<bool()> stopped)
    : m_source(source)
    , m_size(target)
    , m_bottomUp(bottomUp)
    , m_direct(source == target)
    , m_deadline(timeoutMs)
    , m_timeoutMs(timeoutMs)
    , m_stopped(std::move(stopped))
    , m_target(target, QImage::Format_ARGB32_Premultiplied)
{
    if (m_target.isNull()) {
        m_fault = PictureFault::TooLarge;
        return;
    }
    if (m_direct) {
        return;
    }
    m_row.resize(size_t(source.width()));
    m_across.resize(size_t(target.width()) * 4);
    m_down.assign(size_t(target.width()) * 4, 0);
    // A source pixel is `target width` units wide, a target one `source width` units: target
    // column x covers [x * W, (x + 1) * W) of them.
    const qint64 w = target.width();
    const qint64 W = source.width();
    m_spans.resize(size_t(w));
    for (qint64 x = 0; x < w; ++x) {
        const qint64 start = x * W;
        const qint64 end = start + W;
        const qint64 first = start / w;
        const qint64 last = (end - 1) / w;
        Span &span = m_spans[size_t(x)];
        span.first = int(first);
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
    switch (m_fault) {
    case PictureFault::TooLarge:
        return QStringLiteral("no memory for a picture of %1x%2").arg(m_size.width()).arg(m_size.height());
    case PictureFault::Stopped:
        return QStringLiteral("image decoding stopped");
    case PictureFault::TimedOut:
        return QStringLiteral("image decoding took longer than %1 ms").arg(m_timeoutMs);
    default:
        return {};
    }
}

bool ScaledRows::stillWanted()
{
    if (m_stopped && m_stopped()) {
        m_fault = PictureFault::Stopped;
    } else if (m_deadline.hasExpired()) {
        m_fault = PictureFault::TimedOut;
    }
    return m_fault == PictureFault::None;
}

namespace {

inline void addPixel(quint64 *sum, quint32 pixel, quint64 weight)
{
    sum[0] += quint64(pixel & 0xFF) * weight;
    sum[1] += quint64((pixel >> 8) & 0xFF) * weight;
    sum[2] += quint64((pixel >> 16) & 0xFF) * weight;
    sum[3] += quint64(pixel >> 24) * weight;
}

} // namespace

void ScaledRows::average()
{
    // Across: each target column sums the source pixels it covers, weighted by how much.
    const quint64 unitsAcross = quint64(m_size.width());
    const quint32 *source = m_row.data();
    quint64 *across = m_across.data();
    for (const Span &span : m_spans) {
        quint64 sum[4] = {0, 0, 0, 0};
        const quint32 *pixel = source + span.first;
        addPixel(sum, *pixel++, span.firstWeight);
        if (span.whole > 0) {
            quint64 whole[4] = {0, 0, 0, 0};
            for (int i = 0; i < span.whole; ++i) {
                const quint32 p = *pixel++;
                whole[0] += p & 0xFF;
                whole[1] += (p >> 8) & 0xFF;
                whole[2] += (p >> 16) & 0xFF;
                whole[3] += p >> 24;
            }
            for (int c = 0; c < 4; ++c) {
                sum[c] += whole[c] * unitsAcross;
            }
        }
        if (span.lastWeight > 0) {
            addPixel(sum, *pixel, span.lastWeight);
        }
        std::memcpy(across, sum, sizeof sum);
        across += 4;
    }

    // Down: a source row is `target height` units high, a target row `source height`; this
    // row adds to the target row it begins in, and what is left of it to the next one.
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
    // The target row is whole: each channel is its sum over the units it covers.
    // (A multiplication by the inverse: a division for every channel would take longer than
    // the rest of the averaging.)
    const double perUnit = 1.0 / (double(m_source.width()) * double(H));
    const int y = m_bottomUp ? m_size.height() - 1 - m_targetRow : m_targetRow;
    auto *out = reinterpret_cast<quint32 *>(m_target.scanLine(y));
    for (int x = 0; x < m_size.width(); ++x) {
        const quint64 *sum = m_down.data() + size_t(x) * 4;
        quint32 pixel = 0;
        for (int c = 0; c < 4; ++c) {
            pixel |= std::min(quint32(double(sum[c]) * perUnit + 0.5), 255u) << (8 * c);
        }
        out[x] = pixel;
    }
    std::fill(m_down.begin(), m_down.end(), 0);
    ++m_targetRow;
    if (end > boundary && m_targetRow < m_size.height()) {
        add(quint64(end - boundary));
    }
}

bool ScaledRows::next()
{
    if (m_fault != PictureFault::None || m_taken >= m_source.height()) {
        return false;
    }
    if (!m_direct) {
        average();
    }
    ++m_taken;
    return stillWanted();
}

bool ScaledRows::nextBlank(int count, quint32 pixel)
{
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
    if (image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), PictureFault::None, QString()};
}

QSize jpegDecoderSize(QSize declared, QSize target)
{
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
    if (image.format() != QImage::Format_Grayscale8) {
        return {image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), PictureFault::None, QString()};
    }
    ScaledRows rows(image.size(), target.boundedTo(image.size()), false, request.budget.timeoutMs, request.stopped);
    const int width = image.width();
    for (int y = 0; y < image.height() && rows.fault() == PictureFault::None; ++y) {
        const uchar *grey = image.constScanLine(y);
        quint32 *row = rows.row();
        for (int x = 0; x < width; ++x) {
            row[x] = 0xFF000000 | (quint32(grey[x]) * 0x010101);
        }
        rows.next();
    }
    return finished(rows, true, target);
}

} // namespace zuno::editor::PictureReader::detail
