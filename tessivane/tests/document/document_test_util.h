#pragma once

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <functional>

/// Documents and pictures the document printing tests open: PDFs written with QPdfWriter,
/// pictures encoded in memory, and the pages of a PDF as pdftoppm renders them.
namespace document_test {

/// How long the document tests wait for a conversion, a download or a page to come.
inline constexpr int kWaitMs = 60000;

/// One page of a written PDF: its size in millimetres and what is drawn on it (in the writer's
/// device units, 1200 per inch).
struct PdfPage
{
    QSizeF millimetres;
    std::function<void(QPainter &painter)> paint;
};

/// Writes `pages` to `path` and returns the path.
inline QString writePdf(const QString &path, const QList<PdfPage> &pages)
{
    QPdfWriter writer(path);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.value(0).millimetres, QPageSize::Millimeter));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pages[i].millimetres, QPageSize::Millimeter));
            writer.newPage();
        }
        if (pages[i].paint) {
            pages[i].paint(painter);
        }
    }
    painter.end();
    return path;
}

/// A page with one line of text, for documents whose content does not matter.
inline PdfPage textPage(const QString &text, QSizeF millimetres = QSizeF(100, 50))
{
    return {millimetres, [text](QPainter &painter) {
                QFont font = painter.font();
                font.setPointSize(12);
                painter.setFont(font);
                painter.drawText(QPointF(300, 600), text);
            }};
}

/// `count` pages of text.
inline QString writeTextPdf(const QString &path, int count, QSizeF millimetres = QSizeF(100, 50))
{
    QList<PdfPage> pages;
    for (int i = 0; i < count; ++i) {
        pages.append(textPage(QStringLiteral("Page %1").arg(i + 1), millimetres));
    }
    return writePdf(path, pages);
}

/// `image` encoded as `format` ("png", "jpg").
inline QByteArray encoded(const QImage &image, const char *format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

/// An opaque picture of one colour.
inline QImage filled(QSize size, QColor color = Qt::white, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

/// Every pixel of `image` is opaque white.
inline bool allWhite(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            if (line[x] != 0xFFFFFFFFu) {
                return false;
            }
        }
    }
    return true;
}

inline QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

/// Writes `bytes` to `path` and returns the path.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(bytes);
    return path;
}

/// The pages of the PDF at `path` as `pdftoppm -r <dpi> -png` renders them, in order.
inline QList<QImage> pdftoppmPages(const QString &path, const QString &folder, int dpi = 216)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path,
                   folder + QStringLiteral("/page")});
    process.waitForFinished(120000);
    QList<QImage> pages;
    QStringList names = QDir(folder).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        pages.append(QImage(folder + u'/' + name));
    }
    return pages;
}

} // namespace document_test
