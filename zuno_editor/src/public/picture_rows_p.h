#pragma once

#include "zuno_editor/public/picture_reader.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QSize>

#include <functional>
#include <utility>
#include <vector>

namespace zuno::editor::PictureReader {

/// Where a picture of `picture` pixels drawn into `box` with `aspect` (the box turned when the
/// picture is) is decoded to: as the box asks, never larger than the picture itself (stretched,
/// each side at most the box's and at most the picture's; keeping its proportions, the whole
/// picture once either side would be enlarged).
QSize drawnPixels(const QSize &picture, QSize box, Qt::AspectRatioMode aspect, bool turned);

namespace detail {

/// The size `request` has a picture of `picture` pixels decoded at (its exact size, the size it
/// is drawn at in its box, or its own).
QSize requestedSize(QSize picture, const Request &request);

/// The time bound and the stop of one reading.
class Bounds
{
public:
    Bounds(int timeoutMs, std::function<bool()> stopped)
        : m_deadline(timeoutMs)
        , m_timeoutMs(timeoutMs)
        , m_stopped(std::move(stopped))
    {}

    /// Whether the decoding goes on (neither stopped nor past its time bound); once false,
    /// `fault` says why.
    bool stillWanted();
    PictureFault fault() const { return m_fault; }
    /// The developer's text for `fault` once the decoding ended.
    QString detail() const;

private:
    const QDeadlineTimer m_deadline;
    const int m_timeoutMs;
    const std::function<bool()> m_stopped;
    PictureFault m_fault = PictureFault::None;
};

/// The rows of a picture, as its own decoder gives them one by one, drawn at once into the size
/// the picture is shown at: each row is averaged into the rows of the target it covers (an
/// area average, so every source pixel counts as much as it covers), and only the target
/// and a row or two are ever held. A premultiplied target as large as the picture takes the
/// rows as they are. Each row taken is a step that the deadline and the stop reach.
class ScaledRows
{
public:
    /// How the rows come. Colours with an alpha of their own are weighed by it (premultiplied)
    /// as they are summed, so that a half transparent picture is as transparent at every size.
    enum class Channels {
        /// Premultiplied ARGB32 words; the target is premultiplied too.
        Premultiplied,
        /// Bytes of grey; the target is Grayscale8.
        Grey,
        /// Bytes of grey and alpha; the target is premultiplied ARGB32.
        GreyAlpha,
        /// Bytes of red, green and blue; the target is RGB32.
        Rgb,
        /// Bytes of red, green, blue and alpha; the target is premultiplied ARGB32.
        Rgba,
    };

    /// A picture of `source` pixels given from its top row down, or from its bottom row up,
    /// drawn at `target` (no larger than `source` either way), within `bounds` (those of the
    /// whole decoding, which may have begun before the first row).
    ScaledRows(QSize source, QSize target, bool bottomUp, Bounds bounds, Channels channels = Channels::Premultiplied);

    /// The format of the target for `channels`.
    static QImage::Format formatFor(Channels channels);

    /// Why there is no picture: `TooLarge` when the target could not be had, `Stopped` or
    /// `TimedOut` once a row found the decoding ended; `None` while all is well.
    PictureFault fault() const { return m_fault; }
    /// The developer's text for `fault`.
    QString detail() const;

    /// The next row to fill: as many pixels as the picture is wide.
    quint32 *row() { return m_direct ? directRow() : m_row.data(); }
    /// The same row as bytes, for rows of byte channels.
    uchar *bytes() { return reinterpret_cast<uchar *>(row()); }
    /// Takes the row filled; false when the decoding is to end (its fault says why).
    bool next();
    /// Takes `count` rows of `pixel` alone (rows a bitmap skips); false as `next`.
    bool nextBlank(int count, quint32 pixel);
    /// Averages `row`, a row held elsewhere, as the next one; the caller looks at the bounds.
    void add(const uchar *row);
    /// How many rows were taken.
    int taken() const { return m_taken; }
    /// Whether the decoding goes on (neither stopped nor past its time bound), for decoders
    /// that work long between rows; once false, `fault` says why.
    bool stillWanted();

    /// The picture drawn, once every row is taken: RGB32 when `opaque`.
    QImage take(bool opaque);

private:
    quint32 *directRow() { return reinterpret_cast<quint32 *>(m_target.scanLine(m_bottomUp ? m_source.height() - 1 - m_taken : m_taken)); }
    template<Channels Kind>
    void across(const uchar *row);
    void down();
    void write(uchar *line) const;

    /// One target column: the source pixel it begins in and how much of it it covers, the
    /// pixels wholly within it, and how much it covers of the one after those.
    struct Span
    {
        int first = 0;
        quint32 firstWeight = 0;
        int whole = 0;
        quint32 lastWeight = 0;
    };

    const QSize m_source;
    const QSize m_size;
    const bool m_bottomUp;
    const Channels m_channels;
    const int m_sums;
    const bool m_direct;
    QImage m_target;
    PictureFault m_fault = PictureFault::None;
    int m_taken = 0;
    int m_targetRow = 0;
    /// The source row, in words whatever its channels.
    std::vector<quint32> m_row;
    std::vector<Span> m_spans;
    /// The current row summed across (a sum per channel and column), and the target row
    /// summed down.
    std::vector<quint64> m_across;
    std::vector<quint64> m_down;
    Bounds m_bounds;
};

/// A grey JPEG drawn smaller than itself: the image reader would scale it by its own decoder to
/// the nearest eighth at least as large, then turn that into 32 bits a pixel before scaling it
/// on (four times the bytes of the grey picture). The size its decoder scales `declared` to on
/// the way to `target` (invalid when none, or when that is at most 4 million pixels, which the
/// image reader's own way turns into 16 MB at most), so that the reader reads it at that size,
/// in grey.
QSize jpegDecoderSize(QSize declared, QSize target);

/// The grey `image` drawn at `target` row by row, or at `target` turned when the image is
/// turned (as its orientation had it); the deadline and the stop of `request` reach each row.
Result drawnGrey(const QImage &image, QSize target, const Request &request);

/// The picture `rows` drew, brought to `wanted` when that is larger than the picture either
/// way (an exact size may enlarge), as the outcome of a reading.
Result finished(ScaledRows &rows, bool opaque, QSize wanted);

} // namespace detail

} // namespace zuno::editor::PictureReader
