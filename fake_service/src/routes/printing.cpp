// The printer model catalogue: the models the application ships, each with a picture of the
// printer served by the fake service, so a trial run shows the refreshed catalogue and its
// pictures.
#include "fake_service/fake_service.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>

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

} // namespace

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
