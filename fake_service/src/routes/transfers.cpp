// Files to download, the document conversion and the analytics collection.
#include "fake_service/fake_service.h"

#include <QJsonObject>

namespace tessivane::fake {

namespace {

/// A one-page PDF (a label-sized page with one line of text), enough for a PDF reader.
QByteArray samplePdf(const QByteArray &line)
{
    const QByteArray text = "BT /F1 14 Tf 20 60 Td (" + line + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 283 142] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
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
            const QString path = QStringLiteral("files/converted/%1.pdf").arg(++*converted);
            service.addFile(path,
                            samplePdf(request.files.first().fileName.toUtf8()),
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
