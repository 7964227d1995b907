#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace zuno::editor {

/// Why a picture was not taken.
enum class PictureFault {
    None,
    /// Not a regular file: a pipe, a device or a folder, refused before anything is read.
    NotAFile,
    /// More bytes or pixels than its budget allows.
    TooLarge,
    /// Missing, unreadable, cut short, or not a picture the image reader decodes.
    Unreadable,
    /// Its decoding takes (or would take) longer than its time bound.
    TimedOut,
    /// Its reader was told to stop: nobody waits for it any more.
    Stopped,
};

/// A stop for a picture being read, set from any thread; the reading ends at its next step.
using PictureStop = std::shared_ptr<std::atomic_bool>;

/// The one reader of pictures, for the label editor's pictures, the templates' stored pictures,
/// the pictures downloaded for templates and avatars and document printing: local files are
/// read only when they are regular files, opened without waiting (a pipe or a device is refused
/// at once), into a buffer of the file's own size. Pictures from outside are decoded only as the
/// raster format their first bytes say (PNG, JPEG, GIF, BMP), whatever their name: a
/// drawing, compressed or not, is refused before it is parsed. Every picture is checked against
/// its own budget of bytes and pixels from its header before it is decoded, decoded at the size
/// it is drawn at, and within a time bound.
///
/// A PNG, of any pixel type (palette, grey of 1 to 16 bits, 16 bits a channel, transparency by
/// a tRNS chunk), is decoded by the PNG library from the bytes in memory at 8 bits a channel,
/// row by row straight into the size it is drawn at (each pixel the area average of the pixels
/// under it, on premultiplied values: the same colours and alpha at every size). Only that
/// picture is held, and an interlaced picture whole first at 8 bits in its own channels; a PNG
/// that would hold more than the image reader's allocation limit is too large. Its sides are
/// judged by its budget alone, past the million pixels the PNG library allows. It comes as
/// Grayscale8 when grey and opaque, RGB32 when opaque, else ARGB32 at its own size and
/// ARGB32_Premultiplied drawn smaller, with its resolution (pHYs) and plain texts. A PNG whose
/// chunk claims more bytes than follow is refused before the decoder allocates them, and its
/// compressed text chunks never reach the decoder (they would be inflated without bound).
///
/// A BMP and a GIF are decoded by the reader itself, from the bytes as they are, row by row
/// straight into the size they are drawn at (an area average), so that a palette or 1-bit
/// picture costs no more than its drawn size: a BMP's height is the rows it has, whichever way
/// they run, and the pixels a run-length BMP skips are transparent, never what memory held; a
/// GIF is its first frame on its screen, its background around it and where its codes end. A
/// large grey JPEG drawn smaller is read grey at the size its decoder scales it to and drawn on
/// the same way, never turned into 32 bits a pixel whole. Any other JPEG is decoded by the
/// image reader at the size its decoder scales it to: past the allocation limit it is too
/// large. A picture that ends before its pixels is refused, not taken with the rows never read.
///
/// The time bound and the stop are looked at before every row of a PNG (every row of each pass
/// of an interlaced one, and every row as it is scaled), of a BMP and of a GIF, and each time
/// the JPEG decoder reads (a progressive one scan by scan). Work that gives no row is bounded
/// too: every few thousand codes of a run-length BMP, whose codes may never end a row, and of a
/// GIF, a GIF's blocks before its frame and every frame row outside its screen. Every function
/// is pure and runs on any thread.
namespace PictureReader {

/// Qt's image reader keeps one allocation limit for the whole process; it is set once, to the
/// largest budget of any picture (each picture's own budget is checked before decoding).
constexpr int kAllocationLimitMb = 256;

/// Sets the process-wide allocation limit of the image reader (`kAllocationLimitMb`). Called
/// at start; every reading calls it too, so that it holds before any picture is decoded.
void setUpDecoding();

/// The bounds one picture is read within.
struct Budget
{
    /// The most bytes of its encoded form.
    qint64 maxBytes = qint64(128) << 20;
    /// The most pixels its header may declare (and the most pixels it is decoded to).
    qint64 maxPixels = 64 * 1024 * 1024;
    /// The longest its decoding may take; negative: no bound (for a reading measured for its
    /// memory or its pixels, not its time).
    int timeoutMs = 20000;
};

/// What a picture is decoded to, and within which bounds.
struct Request
{
    /// Valid: decoded to exactly this size (aspect not kept, enlarging allowed).
    QSize exact = {};
    /// Else, when valid: decoded at the size it is drawn into this box with `aspect` (fitted,
    /// covering or stretched), never larger than the picture itself (stretched, each side on
    /// its own). Else at its own size.
    QSize box = {};
    Qt::AspectRatioMode aspect = Qt::KeepAspectRatio;
    /// Whether the picture's own orientation (as a JPEG's EXIF tells it) is applied.
    bool autoTransform = true;
    Budget budget = {};
    /// Polled while decoding (from the decoding thread): true stops it (none: never stopped
    /// from outside).
    std::function<bool()> stopped = {};
    /// Whether the bytes are one of the application's own packaged pictures, decoded in any
    /// format the image reader knows (a drawing too); else only raster formats are.
    bool packaged = false;
};

/// The outcome of a reading: the picture, or why there is none with a developer's text.
struct Result
{
    QImage image;
    PictureFault fault = PictureFault::None;
    QString detail;
};

/// The bytes of the file at `path` as they are: only a regular file (a link is followed), of
/// at most `maxBytes` bytes, opened without waiting and judged by what was opened, so that no
/// link or rename between a check and the opening reaches a pipe or a device. The bytes take
/// the file's size, not the budget's; a file that grew while read is read on to its end, or
/// refused once past `maxBytes`.
struct FileBytes
{
    QByteArray bytes;
    PictureFault fault = PictureFault::None;
    QString detail;
};
FileBytes readFile(const QString &path, qint64 maxBytes);

/// The encoded picture `bytes` decoded as `request` asks.
Result decode(const QByteArray &bytes, const Request &request);

/// The picture file at `path` (`readFile` within the request's byte budget, then `decode`).
Result read(const QString &path, const Request &request);

/// The pixel size of an encoded raster picture from its header; invalid when unknown or when
/// the picture would be refused before decoding (no raster format, a PNG chunk past the end).
QSize sizeOf(const QByteArray &bytes);

/// `bytes` of a PNG without its compressed text chunks (zTXt, compressed iTXt), whose text the
/// decoder would inflate however large it says it is; plain text (a page's resolution) stays.
/// Any other bytes as they are.
QByteArray withoutCompressedText(const QByteArray &bytes);

/// The number of scans of a JPEG, read from its markers; 0 for other bytes.
int jpegScanCount(const QByteArray &bytes);

} // namespace PictureReader

} // namespace zuno::editor
