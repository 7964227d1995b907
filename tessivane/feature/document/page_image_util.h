#pragma once

#include "tessivane_export.h"

#include <zuno_editor/public/picture_reader.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

class QPdfDocument;

namespace tessivane::document {

/// A page image or a PDF that cannot be read: not decodable, too large for the image reader's
/// memory limit, or a PDF the renderer refuses. Raised off the user-interface thread, so it
/// carries no user text; the state machines show their own.
class PageImageError : public std::runtime_error
{
public:
    /// What went wrong, as far as the user is told apart.
    enum class Reason {
        /// The file or page cannot be read (or passed its memory bound).
        Unreadable,
        /// A page took longer than its bound.
        TimedOut,
        /// The renderer was ended before it answered (cancelled, or killed from outside).
        Interrupted,
        /// The renderer program cannot be started.
        RendererMissing,
        /// The document is encrypted with a password.
        NeedsPassword,
        /// The path is no ordinary file (a pipe, a device, a folder).
        NotAFile,
        /// A page cannot be written: the disk holding `where` is full.
        NoSpace,
    };

    explicit PageImageError(const std::string &what, Reason reason = Reason::Unreadable, QString where = {})
        : std::runtime_error(what)
        , m_reason(reason)
        , m_where(std::move(where))
    {}

    Reason reason() const { return m_reason; }
    /// The folder a page could not be written to (`NoSpace`); empty otherwise.
    const QString &where() const { return m_where; }

private:
    Reason m_reason;
    QString m_where;
};

/// The page images of document printing: rendering a PDF's pages, decoding and encoding the
/// images, and the trim, crop and split of pages. Every function is pure and runs on any thread.
///
/// Rendered pages are PNGs of three times the page's size in points on white, marked with their
/// resolution (216 dpi: dots per metre, and the text "dpi"), which trim, crop and split keep.
namespace PageImageUtil {

/// How many times its size in points a page is rendered.
constexpr double kRenderScale = 3;
/// The largest page image rendered; a larger page is rendered at the largest scale below it.
constexpr qint64 kMaxPagePixels = 64'000'000;

/// The longest side of a page image; a page whose image would be longer at the scale that
/// fits `kMaxPagePixels` is refused before it is rendered.
constexpr int kMaxPageSide = 32767;

/// The pixel size of a page of `points`, and the scale it is rendered at; an empty size when the
/// page cannot be rendered (no finite positive size, or a side past `kMaxPageSide`).
struct RenderSize
{
    QSize pixels;
    double scale = kRenderScale;
};
TESSIVANE_EXPORT RenderSize renderSize(QSizeF points);

/// Page `index` of a loaded document on white, marked with its resolution: grey (8 bits a dot)
/// when every dot of it is grey, else RGB32. With a valid `fit`, no larger than needed to fill
/// that box (a page shown on the screen), never larger than without it. Raises `PageImageError`
/// when it renders to no image.
TESSIVANE_EXPORT QImage renderPageImage(QPdfDocument &document, int index, QSize fit = QSize());
/// Page `index` of a loaded document as a marked PNG (`renderPageImage`, encoded); raises
/// `PageImageError` when it renders to no image.
TESSIVANE_EXPORT QByteArray renderPage(QPdfDocument &document, int index);
/// Every page of the PDF at `path`, in order, as marked PNGs, rendered in this process: for files
/// of our own (tests, benchmarks); a document a user opens goes to `PdfRenderer`, which can be
/// stopped. Raises `PageImageError` when the file is no readable PDF or a page renders to no
/// image.
TESSIVANE_EXPORT QList<QByteArray> renderPdf(const QString &path);

/// Marks `image` with a resolution of `dpi` dots per inch.
TESSIVANE_EXPORT void markResolution(QImage &image, double dpi);

/// The first frame of an encoded image, within the budget of the largest page rendered here
/// (`kMaxPagePixels`, checked from its header) and the picture reader's time bound. Raises
/// `PageImageError` when it cannot be decoded, is larger than that, or takes too long
/// (`Reason::TimedOut`).
TESSIVANE_EXPORT QImage decode(const QByteArray &bytes);
/// The pixel size of an encoded image from its header; raises `PageImageError` when unknown.
TESSIVANE_EXPORT QSize sizeOf(const QByteArray &bytes);
/// The most bytes a picture document may hold.
constexpr qint64 kMaxPictureBytes = qint64(128) << 20;
/// The longest side of the picture an image document is shown with.
constexpr int kPreviewSide = 2048;

/// Why a picture document was not taken (the picture reader's reasons).
using PictureFault = zuno::editor::PictureFault;
/// A picture document as read: its bytes as they are and the picture it is shown with (at most
/// `kPreviewSide` a side), or why it was not taken.
struct Picture
{
    QByteArray bytes;
    QImage preview;
    PictureFault fault = PictureFault::None;
};
/// Reads the picture document at `path` with the picture reader: only a regular file (a link is
/// followed; a pipe or a device is refused before anything is read from it), of at most
/// `kMaxPictureBytes` bytes and `kMaxPagePixels` pixels, that the image reader decodes within
/// its time bound. Decodes it once, at the size it is shown at (a JPEG is decoded at that size
/// directly). `stopped`, polled while it decodes, ends the reading early (`Stopped`).
TESSIVANE_EXPORT Picture readPicture(const QString &path, std::function<bool()> stopped = {});

/// PNG bytes of `image`, with its resolution and texts; a grey PNG when every dot is an opaque
/// grey.
TESSIVANE_EXPORT QByteArray encodePng(const QImage &image);

/// The part of `image` inside `fractions` (left, top, right, bottom as fractions of its width
/// and height), unscaled: round((right − left) × W) × round((bottom − top) × H) pixels, at least
/// one, shifted inwards where rounding would reach past the image's edge.
TESSIVANE_EXPORT QImage cropToFraction(const QImage &image, const QRectF &fractions);

/// The trim rectangle of `image` as fractions: the box of the pixels that are not opaque white
/// in rows and columns 1 to size − 3, grown by one pixel to the left and top and two to the
/// right and bottom; (0, 0)–(2, 2) pixels when every examined pixel is white.
TESSIVANE_EXPORT QRectF trimFractions(const QImage &image);

/// An encoded page trimmed to its `trimFractions`, encoded again.
TESSIVANE_EXPORT QByteArray trimPage(const QByteArray &page);
/// Each page trimmed to its `trimFractions`.
TESSIVANE_EXPORT QList<QByteArray> trimPages(const QList<QByteArray> &pages);
/// An encoded page cut to `fractions` (`cut`) or as it was, encoded again.
TESSIVANE_EXPORT QByteArray cropPage(const QByteArray &page, const QRectF &fractions, bool cut);
/// An encoded page's `rows` × `columns` tiles, row by row, left to right.
TESSIVANE_EXPORT QList<QByteArray> splitPage(const QByteArray &page, int rows, int columns);
/// The pages with every page (`allPages`) or only the page at `pageIndex` cut to `fractions`.
TESSIVANE_EXPORT QList<QByteArray> cropPages(const QList<QByteArray> &pages,
                                             const QRectF &fractions,
                                             bool allPages,
                                             int pageIndex);
/// The pages with every page (`allPages`) or only the page at `pageIndex` replaced by its
/// `rows` × `columns` tiles, row by row, left to right; the other pages as they were.
TESSIVANE_EXPORT QList<QByteArray> splitPages(const QList<QByteArray> &pages,
                                              int rows,
                                              int columns,
                                              bool allPages,
                                              int pageIndex);

/// The first frame of an encoded image to show it: no larger than `box`, its proportions kept,
/// never enlarged (a JPEG is decoded at that size directly, other kinds are decoded and scaled).
/// A picture past `kMaxPagePixels` by its header is refused before it is decoded. Raises
/// `PageImageError` when it cannot be decoded.
TESSIVANE_EXPORT QImage decodeToFit(const QByteArray &bytes, QSize box);

} // namespace PageImageUtil

} // namespace tessivane::document
