// The printer model catalogue: the models the application ships, each with a picture of the
// printer served by the fake service, so a trial run shows the refreshed catalogue and its
// pictures; and the template files the sample templates print from.
#include "fake_service/fake_service.h"
#include "routes/print_templates.h"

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
    return pngBytes(image);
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
