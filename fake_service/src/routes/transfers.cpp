// Files to download, the document conversion and the analytics collection.
#include "fake_service/fake_service.h"

#include <QJsonObject>
#include <QSize>

namespace tessivane::fake {

namespace {

/// A PDF of the given pages, each a page size in points and its content stream, with the
/// Helvetica font as /F1: enough for a PDF reader.
QByteArray pdfOf(const QList<std::pair<QSize, QByteArray>> &pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        QByteArray(),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray kids;
    for (const auto &[size, content] : pages) {
        const qsizetype page = objects.size() + 1;
        kids += QByteArray::number(page) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width())
                       + ' ' + QByteArray::number(size.height()) + "] /Contents "
                       + QByteArray::number(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                       + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
                 + QByteArray::number(pages.size()) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
           + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

/// Text in a PDF string: the characters that end or escape a string are escaped, and only
/// printable ASCII is kept (the font is Helvetica).
QByteArray pdfText(const QByteArray &text)
{
    QByteArray escaped;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
        }
        if (c >= 0x20 && c < 0x7F) {
            escaped += c;
        }
    }
    return escaped;
}

/// A one-page PDF (a label-sized page with one line of text).
QByteArray samplePdf(const QByteArray &line)
{
    return pdfOf({{QSize(283, 142), "BT /F1 14 Tf 20 60 Td (" + pdfText(line) + ") Tj ET"}});
}

/// What a converted document looks like: an A4 title page naming the file, a sheet of 2 x 2
/// shipping labels (to try the label split on) and a page of text with wide margins (to try the
/// automatic trim on).
QByteArray convertedPdf(const QByteArray &fileName)
{
    QByteArray labels = "0.2 w ";
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const int x = 40 + column * 262;
            const int y = 440 - row * 380;
            labels += QByteArray::number(x) + ' ' + QByteArray::number(y) + " 252 350 re S ";
            labels += "BT /F1 16 Tf " + QByteArray::number(x + 16) + ' ' + QByteArray::number(y + 310)
                      + " Td (Label " + QByteArray::number(row * 2 + column + 1) + ") Tj ET ";
            for (int bar = 0; bar < 24; ++bar) {
                labels += QByteArray::number(x + 20 + bar * 8) + ' ' + QByteArray::number(y + 30) + ' '
                          + QByteArray::number(1 + bar % 3) + " 60 re f ";
            }
        }
    }
    QByteArray text = "BT /F1 12 Tf 150 600 Td 16 TL";
    for (int line = 1; line <= 12; ++line) {
        text += " (Line " + QByteArray::number(line) + " of the converted text) '";
    }
    text += " ET";
    return pdfOf({{QSize(595, 842), "BT /F1 20 Tf 60 760 Td (" + pdfText(fileName) + ") Tj ET"},
                  {QSize(595, 842), labels},
                  {QSize(595, 842), text}});
}

} // namespace

namespace routes {

void transfers(FakeService &service)
{
    service.addFile(QStringLiteral("files/sample.pdf"),
                    samplePdf("Sample document"),
                    "application/pdf");

    // The conversion answers with its own form: {code, message, data.url}.
    auto converted = std::make_shared<int>(0);
    service.route(
        QStringLiteral("api/tem.app_public/fileToPdf"),
        [&service, converted](const RecordedRequest &request) {
            if (request.files.isEmpty() || request.files.first().field != "file") {
                return FakeReply::json(QJsonObject{{"code", 400}, {"message", "no file received"}});
            }
            // The service converts nothing out of an empty file.
            if (request.files.first().content.isEmpty()) {
                return FakeReply::json(
                    QJsonObject{{"code", 500}, {"message", "The file is empty and cannot be converted"}});
            }
            const QString path = QStringLiteral("files/converted/%1.pdf").arg(++*converted);
            service.addFile(path,
                            convertedPdf(request.files.first().fileName.toUtf8()),
                            "application/pdf");
            return FakeReply::json(
                QJsonObject{{"code", 200},
                            {"message", "success"},
                            {"data", QJsonObject{{"url", service.url(path).toString()}}}});
        });

    // The analytics collection takes anything and answers without content.
    service.route(QStringLiteral("mp/collect"),
                  [](const RecordedRequest &) { return FakeReply::statusOnly(204); });
}

} // namespace routes

} // namespace tessivane::fake
