// The printer model catalogue: the models the application ships, each with a picture of the
// printer served by the fake service, so a trial run shows the refreshed catalogue and its
// pictures; a small label to print, as a plain and as an enciphered template file; and the
// template files the sample templates print from.
#include "fake_service/fake_service.h"
#include "routes/print_templates.h"

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace tessivane::fake {

namespace {

/// A small label printer seen from the front: a body, a paper slot with a label coming out and
/// a status light (shapes only, so no fonts are needed where the service runs).
QByteArray printerPicture(int seed)
{
    return drawnPng(QStringLiteral("printer %1").arg(seed), [&] {
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor bodies[] = {QColor(52, 58, 70), QColor(236, 238, 242), QColor(0, 53, 145)};
        const QColor body = bodies[seed % 3];
        painter.setBrush(body.darker(130));
        painter.drawRoundedRect(QRectF(34, 96, 172, 112), 22, 22);
        painter.setBrush(body);
        painter.drawRoundedRect(QRectF(34, 84, 172, 112), 22, 22);
        painter.setBrush(QColor(20, 20, 24));
        painter.drawRoundedRect(QRectF(62, 96, 116, 10), 4, 4);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(70, 40 + seed % 3 * 6, 100, 60));
        painter.setBrush(QColor(40, 40, 40));
        for (int bar = 0; bar < 12; ++bar) {
            painter.drawRect(QRectF(80 + bar * 7, 52 + seed % 3 * 6, 2 + (bar + seed) % 3, 26));
        }
        painter.setBrush(QColor(46, 204, 113));
        painter.drawEllipse(QPointF(186, 178), 6, 6);
        painter.end();
        return image;
    });
}

/// The catalogue the application ships (embedded from its assets).
QJsonArray shippedModels()
{
    QFile file(QStringLiteral(":/fake_service/printer_models_detail.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).array();
}

/// A 40 × 30 mm label: a CODE 128 barcode with its number under it, counting from 0001 in
/// three labels, and a fixed caption above it. Lengths are in millimetres.
QByteArray serialLabel()
{
    return QByteArrayLiteral(
        "<KvqLable><FileInfo><Creator Platform=\"Windows\" Version=\"1.0.0\"/>"
        "<Type>personal</Type><Height>30.0</Height><Width>40.0</Width>"
        "<LabelName>Serial label</LabelName><Rows>1</Rows><Columns>1</Columns>"
        "<RowSpacing>0</RowSpacing><ColumnSpacing>0</ColumnSpacing>"
        "<Orientation>0</Orientation><PrintBackground>no</PrintBackground>"
        "<Background></Background></FileInfo><ObjectList>"
        "<DrawObject><Type>Text</Type><ID>1001</ID><Rotate>0</Rotate>"
        "<StartX>2.00</StartX><StartY>1.50</StartY><Width>36.00</Width><Height>5.00</Height>"
        "<Data>PARCEL</Data><TextAlign>0</TextAlign>"
        "<Font FontSize=\"3.50\" FontFamily=\"DejaVu Sans\"/></DrawObject>"
        "<DrawObject><Type>Barcode</Type><ID>1002</ID><Rotate>0</Rotate>"
        "<StartX>2.00</StartX><StartY>8.00</StartY><Width>36.00</Width><Height>19.00</Height>"
        "<BarCodeType>1</BarCodeType><Data>0001</Data><BarcodeTextAlign>0</BarcodeTextAlign>"
        "<BarcodeNumPosition>1</BarcodeNumPosition>"
        "<Font FontSize=\"3.00\" FontFamily=\"DejaVu Sans\"/>"
        "<DataSourceList><value Type=\"2\" FirstValue=\"0001\" AddedValue=\"1\" Quantity=\"3\""
        " SequenceType=\"0\"/></DataSourceList></DrawObject>"
        "</ObjectList></KvqLable>");
}

/// The enciphered container of a template file, written here with OpenSSL on its own so that
/// the application's reader meets a container it did not write itself: a marker byte, the seed's
/// length and the seed, then the file under AES-256-CBC (PKCS#7) whose key is the MD5 hex text
/// of the seed's hex text and whose IV is that key's first and last 8 characters.
QByteArray enciphered(const QByteArray &plain)
{
    const QByteArray seed = QCryptographicHash::hash("fake service label", QCryptographicHash::Sha1);
    const QByteArray key = QCryptographicHash::hash(seed.toHex(), QCryptographicHash::Md5).toHex();
    const QByteArray iv = key.left(8) + key.right(8);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    const bool done
        = context != nullptr
          && EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                                reinterpret_cast<const unsigned char *>(key.constData()),
                                reinterpret_cast<const unsigned char *>(iv.constData()))
                 == 1
          && EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &written,
                               reinterpret_cast<const unsigned char *>(plain.constData()),
                               int(plain.size()))
                 == 1
          && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(out.data()) + written, &last)
                 == 1;
    EVP_CIPHER_CTX_free(context);
    if (!done) {
        return {};
    }
    out.truncate(written + last);
    return QByteArray(1, '\x1a') + char(seed.size()) + seed + out;
}

/// A label of `width` × `height` mm holding a CODE 128 barcode that counts 0001, 0002, 0003
/// (three labels to print), its number under it.
QByteArray countingTemplate(const QString &name, int width, int height)
{
    const double margin = 2;
    const double barWidth = width - 2 * margin;
    const double barHeight = std::max(6.0, height * 0.55);
    return QStringLiteral(
               "<KvqLable><FileInfo><Creator Platform=\"iOS\" Version=\"0.0.1\"/>"
               "<Type>personal</Type><Height>%2</Height><Width>%1</Width>"
               "<LabelName>%3</LabelName><Rows>1</Rows><Columns>1</Columns>"
               "<RowSpacing>0</RowSpacing><ColumnSpacing>0</ColumnSpacing>"
               "<Orientation>1</Orientation><PrintBackground>no</PrintBackground>"
               "<Background></Background><Canvas></Canvas></FileInfo><ObjectList>"
               "<DrawObject><Type>Barcode</Type><ID>2001</ID><Rotate>0</Rotate>"
               "<DoubleColor>0</DoubleColor><ColorAlpha>1.00</ColorAlpha><Lock>no</Lock>"
               "<StartX>%4</StartX><StartY>%4</StartY><Width>%5</Width><Height>%6</Height>"
               "<BarCodeType>1</BarCodeType><Data>0001</Data><BarcodeTextAlign>0</BarcodeTextAlign>"
               "<BarcodeNumPosition>1</BarcodeNumPosition><Font FontSize=\"3\" FontFamily=\"\"/>"
               "<DataSourceList><value Type=\"2\" FirstValue=\"0001\" AddedValue=\"1\" Quantity=\"3\""
               " SequenceType=\"0\"/></DataSourceList></DrawObject></ObjectList></KvqLable>")
        .arg(width)
        .arg(height)
        .arg(name.toHtmlEscaped())
        .arg(margin)
        .arg(barWidth)
        .arg(barHeight)
        .toUtf8();
}

} // namespace

QString printTemplate(FakeService &service, const QString &name, int width, int height)
{
    const QString path = QStringLiteral("files/templates/counting_%1x%2.xml").arg(width).arg(height);
    service.addFile(path, countingTemplate(name, width, height), "application/xml");
    return path;
}

namespace routes {

void printing(FakeService &service)
{
    // The same label as a plain and as an enciphered file; the extension tells which.
    service.addFile(QStringLiteral("files/printing/serial_label.tkvq"), serialLabel(), "application/xml");
    service.addFile(QStringLiteral("files/printing/serial_label.tkvqs"), enciphered(serialLabel()),
                    "application/octet-stream");

    const QJsonArray models = shippedModels();
    QStringList pictures;
    for (qsizetype i = 0; i < models.size(); ++i) {
        const qint64 id = models.at(i).toObject().value(QStringLiteral("model_id")).toInteger();
        pictures.append(QStringLiteral("files/printers/%1.png").arg(id));
        service.addFile(pictures.last(), printerPicture(int(i)), "image/png");
    }
    service.route(QStringLiteral("api/tem.app_models/getNweModel"),
                  [&service, models, pictures](const RecordedRequest &) {
                      // The picture addresses hold the port, known once the service listens.
                      QJsonArray list;
                      for (qsizetype i = 0; i < models.size(); ++i) {
                          QJsonObject model = models.at(i).toObject();
                          model.insert(QStringLiteral("printer_preview"),
                                       service.url(pictures.at(i)).toString());
                          list.append(model);
                      }
                      return FakeReply::envelope(200, QStringLiteral("success"), list, list.size());
                  });
}

} // namespace routes

} // namespace tessivane::fake
