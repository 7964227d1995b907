#pragma once

#include <await_task.h>
#include <feature/document/pdf_renderer.h>

#include <QByteArray>
#include <QFile>
#include <QList>

#include <zlib.h>

#include <memory>

/// Hostile PDFs written byte by byte, for the tests that open them through the renderer: pages
/// told apart by coloured squares, and a content stream that inflates past a renderer's memory
/// budget.
namespace hostile_pdf {

/// A content stream that inflates to this many megabytes passes `kSmallBudget` in any renderer.
constexpr int kBombMb = 600;
constexpr qint64 kSmallBudget = qint64(300) << 20;

/// A PDF of `objects` (object 1 is the catalogue), with its cross-reference table.
inline QByteArray pdfOf(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline const QByteArray catalogue = "<< /Type /Catalog /Pages 2 0 R >>";

/// A content stream of `inflatedMb` megabytes of spaces, deflated.
inline QByteArray packedSpaces(int inflatedMb)
{
    const QByteArray chunk(1 << 20, ' ');
    QByteArray packed;
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int i = 0; i <= inflatedMb; ++i) {
        const bool last = i == inflatedMb;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        stream.avail_in = last ? 0 : uInt(chunk.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed
           + "\nendstream";
}

/// 100 × 100 pt pages, page i drawing the content stream `streams[pages[i]]` (a stream object,
/// shared by the pages that draw it).
inline QByteArray pagesDrawing(const QList<QByteArray> &streams, const QList<int> &pages)
{
    QByteArray kids;
    QList<QByteArray> objects{catalogue, {}};
    const auto firstPage = int(streams.size()) + 3;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        kids += QByteArray::number(firstPage + i) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    objects.append(streams);
    for (const int stream : pages) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents "
                       + QByteArray::number(stream + 3) + " 0 R >>");
    }
    return pdfOf(objects);
}

/// A content stream that fills a square of `side` points in colour `rgb` (three numbers from
/// 0 to 1): a page told apart from the others by its pixels.
inline QByteArray squareStream(const QByteArray &rgb, int side)
{
    const QByteArray content = rgb + " rg 10 10 " + QByteArray::number(side) + " " + QByteArray::number(side) + " re f";
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

/// Three pages, the first past `kSmallBudget` in any renderer (a content stream of `kBombMb`
/// megabytes), the second a red square of 30 points, the third a blue one of 50.
inline QByteArray firstPageThatCannotBeRendered()
{
    return pagesDrawing({packedSpaces(kBombMb), squareStream("1 0 0", 30), squareStream("0 0 1", 50)}, {0, 1, 2});
}

/// `pdf` written to `path` and opened in a renderer held to `kSmallBudget`; none when it could
/// not be written or opened.
inline std::shared_ptr<tessivane::document::PdfRenderer> openWithSmallBudget(const QString &path, const QByteArray &pdf)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        return nullptr;
    }
    file.close();
    auto renderer = std::make_shared<tessivane::document::PdfRenderer>(
        tessivane::document::PdfRenderer::Limits{.memoryBytes = kSmallBudget});
    try {
        tessivane::test::await(renderer->open(path));
    } catch (const tessivane::document::PageImageError &) {
        return nullptr;
    }
    return renderer;
}

} // namespace hostile_pdf
