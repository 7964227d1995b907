#include "printing/pdf_page_writer.h"

#include "generated/l10n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>

namespace tessivane {

namespace {

QByteArray number(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    // "12.5000" → "12.5", "3.0000" → "3": shorter, and what readers expect of a PDF number.
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) {
        text.chop(1);
    }
    return text.isEmpty() || text == "-" || text == "-0" ? QByteArray("0") : text;
}

/// A text string of the document's information, in UTF-16 with its byte-order mark, as hex: any
/// name is written without escaping.
QByteArray textString(const QString &text)
{
    QByteArray bytes("<FEFF");
    for (const QChar c : text) {
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return bytes + '>';
}

/// The rows of `image` packed without padding, Flate-compressed; empty when zlib fails.
QByteArray deflatedRows(const QImage &image, int bytesPerRow)
{
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    QByteArray out;
    // Labels are mostly white and compress to a few per cent; grown as needed.
    out.resize(std::max<qsizetype>(4096, qsizetype(bytesPerRow) * image.height() / 16));
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    bool ok = true;
    for (int y = 0; y < image.height() && ok; ++y) {
        zs.next_in = const_cast<Bytef *>(image.constScanLine(y));
        zs.avail_in = uInt(bytesPerRow);
        const int flush = y + 1 == image.height() ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            if (zs.avail_out == 0) {
                const qsizetype used = out.size();
                out.resize(used * 2);
                zs.next_out = reinterpret_cast<Bytef *>(out.data()) + used;
                zs.avail_out = uInt(out.size() - used);
            }
            const int result = deflate(&zs, flush);
            if (result == Z_STREAM_END) {
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            if (zs.avail_in == 0 && flush == Z_NO_FLUSH && zs.avail_out != 0) {
                break;
            }
        }
    }
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return ok ? out : QByteArray();
}

} // namespace

PdfPageWriter::PdfPageWriter(QIODevice *device, QSizeF pagePt, QString creator, QSizeF areaPt)
    : m_device(device)
    // A page of no size is no page to a reader: a label under a fifth of a millimetre gets one
    // point.
    , m_page(std::max(1.0, pagePt.width()), std::max(1.0, pagePt.height()))
    , m_area(areaPt.isEmpty() ? m_page : areaPt)
    , m_creator(std::move(creator))
{
    m_catalog = newObject();
    m_tree = newObject();
    // The binary comment tells transfer programs the file is not text.
    write(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

int PdfPageWriter::newObject()
{
    m_offsets.append(-1);
    return int(m_offsets.size());
}

bool PdfPageWriter::beginObject(int number)
{
    m_offsets[number - 1] = m_written;
    return write(QByteArray::number(number) + " 0 obj\n");
}

bool PdfPageWriter::fail(Failure failure)
{
    if (m_failure == Failure::None) {
        m_failure = failure;
    }
    return false;
}

bool PdfPageWriter::write(const QByteArray &bytes)
{
    if (m_failure != Failure::None) {
        return false;
    }
    if (bytes.size() > m_limit - m_written) {
        return fail(Failure::TooLarge);
    }
    if (m_device->write(bytes) != bytes.size()) {
        return fail(Failure::Device);
    }
    m_written += bytes.size();
    return true;
}

QString PdfPageWriter::errorString() const
{
    switch (m_failure) {
    case Failure::None:
        return {};
    case Failure::Device:
        return m_device->errorString();
    case Failure::NoPages:
        return S::current().print_job_no_pages();
    case Failure::TooLarge:
        return S::current().print_job_too_large();
    }
    return {};
}

bool PdfPageWriter::saveCopy(const QString &from, const QString &to, QString *reason)
{
    QFile in(from);
    QSaveFile out(to);
    // The error of the copy, read before a failed commit clears its words.
    const auto writeFailure = [&out, &to] {
        const QString noSpace = spaceFailure(out, QDir::toNativeSeparators(QFileInfo(to).absolutePath()));
        return noSpace.isEmpty() ? out.errorString() : noSpace;
    };
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *reason = in.isOpen() ? writeFailure() : in.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        // A write cut short is no error by itself: the rest is written again, and a disk that is
        // full fails that write as such.
        for (qint64 written = 0; written < block.size();) {
            const qint64 more = out.write(block.constData() + written, block.size() - written);
            if (more <= 0) {
                *reason = writeFailure();
                return false;
            }
            written += more;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *reason = in.errorString();
        return false;
    }
    if (!out.commit()) {
        *reason = writeFailure();
        return false;
    }
    return true;
}

QString PdfPageWriter::spaceFailure(const QFileDevice &file, const QString &folder)
{
    return file.error() == QFileDevice::ResourceError ? S::current().no_space_left(folder) : QString();
}

bool PdfPageWriter::writeStream(int number, const QByteArray &dictionary, const QByteArray &data)
{
    return beginObject(number)
           && write("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n")
           && write(data) && write("\nendstream\nendobj\n");
}

QImage PdfPageWriter::onWhite(const QImage &page, QImage::Format format)
{
    if (!page.hasAlphaChannel()) {
        return page.convertToFormat(format);
    }
    QImage white(page.size(), format);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, page);
    painter.end();
    return white;
}

bool PdfPageWriter::addPage(const QImage &page)
{
    if (m_failure != Failure::None) {
        return false;
    }
    QByteArray content;
    QByteArray resources;
    if (!page.isNull()) {
        QImage pixels;
        QByteArray space;
        int bytesPerRow = 0;
        if (page.format() == QImage::Format_Grayscale8) {
            pixels = page;
            space = "/DeviceGray";
            bytesPerRow = page.width();
        } else {
            pixels = onWhite(page, QImage::Format_RGB888);
            space = "/DeviceRGB";
            bytesPerRow = page.width() * 3;
        }
        const QByteArray data = deflatedRows(pixels, bytesPerRow);
        if (data.isEmpty()) {
            return fail(Failure::Device);
        }
        const int image = newObject();
        if (!writeStream(image,
                         "/Type /XObject /Subtype /Image /Width " + QByteArray::number(page.width()) + " /Height "
                             + QByteArray::number(page.height()) + " /ColorSpace " + space
                             + " /BitsPerComponent 8 /Filter /FlateDecode",
                         data)) {
            return false;
        }
        // Centred and as large as fits in the area, keeping the picture's proportions. Each edge
        // lies a fiftieth of a point inside: on the very edge of a dot, the rounding of a program
        // in the queue (a PDF printer's rewrite, the driver) can put it a hair beyond, and a driver
        // that rounds edges outwards then draws the page one dot larger and every dot half a dot
        // off.
        const double scale = std::min(m_area.width() / page.width(), m_area.height() / page.height());
        const double w = page.width() * scale;
        const double h = page.height() * scale;
        const double left = (m_area.width() - w) / 2;
        // PDF counts from the bottom; the area hangs from the top.
        const double bottom = m_page.height() - (m_area.height() - h) / 2 - h;
        constexpr double inside = 1.0 / 50;
        content = "q " + number(w - 2 * inside) + " 0 0 " + number(h - 2 * inside) + ' ' + number(left + inside) + ' '
                  + number(bottom + inside) + " cm /Im0 Do Q";
        resources = "/XObject << /Im0 " + QByteArray::number(image) + " 0 R >>";
    }
    const int contents = newObject();
    if (!writeStream(contents, QByteArray(), content)) {
        return false;
    }
    const int pageObject = newObject();
    m_pages.append(pageObject);
    return beginObject(pageObject)
           && write("<< /Type /Page /Parent " + QByteArray::number(m_tree) + " 0 R /MediaBox [0 0 "
                    + number(m_page.width()) + ' ' + number(m_page.height()) + "] /Resources << " + resources
                    + " >> /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n");
}

bool PdfPageWriter::finish()
{
    if (m_pages.isEmpty()) {
        return fail(Failure::NoPages);
    }
    QByteArray kids;
    for (const int page : std::as_const(m_pages)) {
        kids += QByteArray::number(page) + " 0 R ";
    }
    const int info = newObject();
    if (!beginObject(m_tree)
        || !write("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(m_pages.size())
                  + " >>\nendobj\n")
        || !beginObject(m_catalog)
        || !write("<< /Type /Catalog /Pages " + QByteArray::number(m_tree) + " 0 R >>\nendobj\n")
        || !beginObject(info)
        || !write("<< /Creator " + textString(m_creator) + " /Producer " + textString(m_creator) + " >>\nendobj\n")) {
        return false;
    }
    const qint64 table = m_written;
    QByteArray xref = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(m_offsets)) {
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    return write(xref)
           && write("trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root "
                    + QByteArray::number(m_catalog) + " 0 R /Info " + QByteArray::number(info)
                    + " 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
}

} // namespace tessivane
