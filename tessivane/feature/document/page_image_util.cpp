#include "feature/document/page_image_util.h"

#include <zuno_editor/public/picture_reader.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace tessivane::document::PageImageUtil {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kPointsPerInch = 72;

namespace PictureReader = zuno::editor::PictureReader;

/// The budget of a page or picture document: at most `kMaxPictureBytes` bytes and
/// `kMaxPagePixels` pixels, decoded within the reader's time bound.
PictureReader::Request pageRequest(std::function<bool()> stopped = {})
{
    PictureReader::Request request;
    request.autoTransform = false;
    request.budget.maxBytes = kMaxPictureBytes;
    request.budget.maxPixels = kMaxPagePixels;
    request.stopped = std::move(stopped);
    return request;
}

/// The tile of column `index` of `count` across `length` pixels: its start and its length
/// round(length / count), shifted inwards where rounding would reach past the edge.
std::pair<int, int> tile(int length, int count, int index)
{
    const int size = std::clamp(static_cast<int>(std::lround(double(length) / count)), 1, length);
    const int start = std::clamp(static_cast<int>(std::lround(double(index) * length / count)), 0,
                                 length - size);
    return {start, size};
}

/// Start and length of the part from `from` to `to` (fractions) of `length` pixels.
std::pair<int, int> span(int length, double from, double to)
{
    const int size = std::clamp(static_cast<int>(std::lround((to - from) * length)), 1, length);
    const int start = std::clamp(static_cast<int>(std::lround(from * length)), 0, length - size);
    return {start, size};
}

/// Whether every dot of `image` is an opaque grey, so that a grey picture holds it whole.
bool opaqueGrey(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.allGray();
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb dot = row[x] | (image.format() == QImage::Format_RGB32 ? 0xff000000u : 0u);
                if (qAlpha(dot) != 255 || qRed(dot) != qGreen(dot) || qGreen(dot) != qBlue(dot)) {
                    return false;
                }
            }
        }
        return true;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        for (int y = 0; y < image.height(); ++y) {
            const uchar *dot = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x, dot += 4) {
                if (dot[3] != 255 || dot[0] != dot[1] || dot[1] != dot[2]) {
                    return false;
                }
            }
        }
        return true;
    default:
        return !image.hasAlphaChannel() && image.allGray();
    }
}

/// `rendered` (the renderer's page, its paper transparent) on white: grey (8 bits a dot) when
/// every dot is grey, else RGB32. Most pages are black on white, and a grey page is a quarter of
/// the bytes to hand on and to hold. In place and in two plain passes: a page is millions of dots,
/// and painting it onto white and then converting it cost several times its rendering.
QImage onWhite(QImage rendered)
{
    const bool premultiplied = rendered.format() == QImage::Format_ARGB32_Premultiplied;
    QImage page = premultiplied || rendered.format() == QImage::Format_ARGB32
                      ? std::move(rendered)
                      : rendered.convertToFormat(QImage::Format_ARGB32);
    // Any bit set here is a dot whose channels differ.
    quint32 colour = 0;
    const int width = page.width();
    for (int y = 0; y < page.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 dot = row[x];
            const quint32 alpha = dot >> 24;
            const quint32 through = 255 - alpha;
            // Over white each channel gains what the dot lets through: c + (255 - a) for a
            // premultiplied dot, (c × a + 255 × (255 - a)) / 255 rounded for a straight one.
            const auto channel = [&](int shift) {
                const quint32 value = (dot >> shift) & 0xff;
                if (premultiplied) {
                    return value + through;
                }
                const quint32 sum = value * alpha + 255 * through + 128;
                return (sum + (sum >> 8)) >> 8;
            };
            const quint32 red = channel(16);
            const quint32 green = channel(8);
            const quint32 blue = channel(0);
            colour |= (red ^ green) | (green ^ blue);
            row[x] = 0xff000000u | (red << 16) | (green << 8) | blue;
        }
    }
    page.reinterpretAsFormat(QImage::Format_RGB32);
    if (colour != 0) {
        return page;
    }
    QImage greyPage(page.size(), QImage::Format_Grayscale8);
    if (greyPage.isNull()) {
        return page;
    }
    for (int y = 0; y < page.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(page.constScanLine(y));
        uchar *out = greyPage.scanLine(y);
        for (int x = 0; x < width; ++x) {
            out[x] = uchar(row[x]);
        }
    }
    return greyPage;
}

} // namespace

RenderSize renderSize(QSizeF points)
{
    // The page size comes from the file: anything but a finite positive size renders to nothing.
    const double pointsWide = points.width();
    const double pointsHigh = points.height();
    if (!std::isfinite(pointsWide) || !std::isfinite(pointsHigh) || pointsWide <= 0 || pointsHigh <= 0) {
        return {QSize(), kRenderScale};
    }
    // A part of a pixel at the edge counts as a pixel, so none of the page is cut off (as other
    // PDF renderers size their images). Sides are counted in doubles, at least one pixel, and
    // turned into whole numbers only once they are known to fit the limit.
    const auto whole = [](double pixels) { return std::max(1.0, std::ceil(pixels - 1e-6)); };
    const double width = whole(pointsWide * kRenderScale);
    const double height = whole(pointsHigh * kRenderScale);
    if (width * height <= double(kMaxPagePixels)) {
        if (std::max(width, height) > kMaxPageSide) {
            return {QSize(), kRenderScale};
        }
        return {QSize(int(width), int(height)), kRenderScale};
    }
    // The largest scale whose whole-pixel image stays within the limit; a side is at least one
    // pixel, so neither passes the limit. A strip whose long side is still past the side limit
    // at that scale is refused here, before the renderer spends its time on it.
    const double scale = std::min(kRenderScale, std::sqrt(double(kMaxPagePixels) / pointsWide / pointsHigh));
    if (std::max(pointsWide, pointsHigh) * scale >= kMaxPageSide + 1.0) {
        return {QSize(), scale};
    }
    const auto side = [](double pixels) { return int(std::clamp(std::floor(pixels), 1.0, double(kMaxPageSide))); };
    return {QSize(side(pointsWide * scale), side(pointsHigh * scale)), scale};
}

QImage renderPageImage(QPdfDocument &document, int index, QSize fit)
{
    const QSizeF points = document.pagePointSize(index);
    RenderSize size = renderSize(points);
    if (!size.pixels.isEmpty() && fit.isValid() && !fit.isEmpty()) {
        const double scale = std::min({size.scale, fit.width() / points.width(), fit.height() / points.height()});
        if (scale < size.scale) {
            const auto side = [scale](double length) {
                return int(std::clamp(std::ceil(length * scale - 1e-6), 1.0, double(kMaxPageSide)));
            };
            size = {QSize(side(points.width()), side(points.height())), scale};
        }
    }
    QImage rendered = size.pixels.isEmpty() ? QImage() : document.render(index, size.pixels);
    if (rendered.isNull()) {
        throw PageImageError("A page of the PDF renders to no image");
    }
    QImage page = onWhite(std::move(rendered));
    markResolution(page, kPointsPerInch * size.scale);
    return page;
}

QByteArray renderPage(QPdfDocument &document, int index)
{
    return encodePng(renderPageImage(document, index));
}

QList<QByteArray> renderPdf(const QString &path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None
        || document.status() != QPdfDocument::Status::Ready) {
        throw PageImageError("The PDF cannot be read");
    }
    QList<QByteArray> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        pages.append(renderPage(document, i));
    }
    return pages;
}

void markResolution(QImage &image, double dpi)
{
    const int dotsPerMetre = int(std::lround(dpi / kMetresPerInch));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.setText(QStringLiteral("dpi"), QString::number(dpi, 'g', 6));
}

QImage decode(const QByteArray &bytes)
{
    // Within the budget of the largest page rendered here: such a page can be decoded again for
    // a cut, a picture past it is refused, not decoded.
    PictureReader::Result decoded = PictureReader::decode(bytes, pageRequest());
    switch (decoded.fault) {
    case PictureFault::None:
        return std::move(decoded.image);
    case PictureFault::TimedOut:
        throw PageImageError("The picture takes too long to decode", PageImageError::Reason::TimedOut);
    default:
        throw PageImageError("The picture cannot be decoded");
    }
}

Picture readPicture(const QString &path, std::function<bool()> stopped)
{
    PictureReader::FileBytes file = PictureReader::readFile(path, kMaxPictureBytes);
    if (file.fault != PictureFault::None) {
        return {.fault = file.fault};
    }
    // Shown with its longest side at most `kPreviewSide` (a JPEG is decoded at that size
    // directly), never enlarged.
    PictureReader::Request request = pageRequest(std::move(stopped));
    request.box = QSize(kPreviewSide, kPreviewSide);
    PictureReader::Result decoded = PictureReader::decode(file.bytes, request);
    if (decoded.fault != PictureFault::None) {
        return {.fault = decoded.fault};
    }
    return {.bytes = std::move(file.bytes), .preview = std::move(decoded.image)};
}

QSize sizeOf(const QByteArray &bytes)
{
    const QSize size = PictureReader::sizeOf(bytes);
    if (!size.isValid()) {
        throw PageImageError("The picture has no size");
    }
    return size;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Thresholded pages are grey through and through: a grey PNG holds the same dots and gives
    // the compressor a quarter of the bytes, which is most of the time a page costs.
    const bool grey = image.format() != QImage::Format_Grayscale8 && opaqueGrey(image);
    if (!writer.write(grey ? image.convertToFormat(QImage::Format_Grayscale8) : image)) {
        throw PageImageError("The picture cannot be encoded");
    }
    return bytes;
}

QImage cropToFraction(const QImage &image, const QRectF &fractions)
{
    const auto [x, width] = span(image.width(), fractions.left(), fractions.right());
    const auto [y, height] = span(image.height(), fractions.top(), fractions.bottom());
    return image.copy(x, y, width, height);
}

QRectF trimFractions(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width();
    const int h = rgba.height();
    int minCol = w;
    int maxCol = 0;
    int minRow = h;
    int maxRow = 0;
    // Row 0, column 0 and the last two rows and columns are never examined.
    for (int row = 1; row <= h - 3; ++row) {
        const auto *line = reinterpret_cast<const quint32 *>(rgba.constScanLine(row));
        // White is R, G, B and A all 255, whatever the byte order.
        int first = 1;
        while (first <= w - 3 && line[first] == 0xFFFFFFFFu) {
            ++first;
        }
        if (first > w - 3) {
            continue;
        }
        int last = w - 3;
        while (line[last] == 0xFFFFFFFFu) {
            --last;
        }
        minCol = std::min(minCol, first);
        maxCol = std::max(maxCol, last);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    }
    const int left = minCol == w ? 0 : minCol - 1;
    const int top = minRow == h ? 0 : minRow - 1;
    return QRectF(QPointF(double(left) / w, double(top) / h),
                  QPointF(double(maxCol + 2) / w, double(maxRow + 2) / h));
}

QByteArray trimPage(const QByteArray &page)
{
    const QImage image = decode(page);
    return encodePng(cropToFraction(image, trimFractions(image)));
}

QList<QByteArray> trimPages(const QList<QByteArray> &pages)
{
    QList<QByteArray> trimmed;
    trimmed.reserve(pages.size());
    for (const QByteArray &bytes : pages) {
        trimmed.append(trimPage(bytes));
    }
    return trimmed;
}

QList<QByteArray> cropPages(const QList<QByteArray> &pages,
                            const QRectF &fractions,
                            bool allPages,
                            int pageIndex)
{
    QList<QByteArray> cropped;
    cropped.reserve(pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        cropped.append(cropPage(pages.at(i), fractions, allPages || i == pageIndex));
    }
    return cropped;
}

QByteArray cropPage(const QByteArray &page, const QRectF &fractions, bool cut)
{
    const QImage image = decode(page);
    return encodePng(cut ? cropToFraction(image, fractions) : image);
}

QList<QByteArray> splitPage(const QByteArray &page, int rows, int columns)
{
    const QImage image = decode(page);
    QList<QByteArray> tiles;
    for (int r = 0; r < rows; ++r) {
        const auto [y, height] = tile(image.height(), rows, r);
        for (int c = 0; c < columns; ++c) {
            const auto [x, width] = tile(image.width(), columns, c);
            tiles.append(encodePng(image.copy(x, y, width, height)));
        }
    }
    return tiles;
}

QList<QByteArray> splitPages(const QList<QByteArray> &pages,
                             int rows,
                             int columns,
                             bool allPages,
                             int pageIndex)
{
    QList<QByteArray> tiles;
    for (int i = 0; i < pages.size(); ++i) {
        if (!allPages && i != pageIndex) {
            tiles.append(pages.at(i));
            continue;
        }
        tiles.append(splitPage(pages.at(i), rows, columns));
    }
    return tiles;
}

QImage decodeToFit(const QByteArray &bytes, QSize box)
{
    // Through the one reader, within the budget of a page: a JPEG is decoded at the box's size
    // directly, and a PNG's compressed text never reaches the decoder.
    PictureReader::Request request = pageRequest();
    request.box = box;
    PictureReader::Result decoded = PictureReader::decode(bytes, request);
    switch (decoded.fault) {
    case PictureFault::None:
        return std::move(decoded.image);
    case PictureFault::TimedOut:
        throw PageImageError("The picture takes too long to decode", PageImageError::Reason::TimedOut);
    case PictureFault::TooLarge:
        throw PageImageError("The picture is too large to decode");
    default:
        throw PageImageError("The picture cannot be decoded");
    }
}

} // namespace tessivane::document::PageImageUtil
