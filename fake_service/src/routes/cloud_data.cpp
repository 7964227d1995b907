// The signed-in user's cloud data: the folders of files kept in the cloud and the files of one
// folder. The editor's cloud picture picker lists the folders and then the pictures of one of
// them; every picture is served as a PNG of its own proportions.
#include "fake_service/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace tessivane::fake {

namespace {

/// The kind code of pictures in the file list call ("0" all kinds, "2" spreadsheets).
const QString imageKind = QStringLiteral("1");

struct CloudPicture
{
    qint64 id;
    QString name;
    QSize size;
    QColor colour;
};

struct CloudFolder
{
    qint64 id;
    QString name;
    QList<CloudPicture> pictures;
};

/// A picture that shows its own proportions: a coloured ground, a frame and a sun over hills.
QByteArray pictureBytes(const CloudPicture &picture)
{
    QImage image(picture.size, QImage::Format_ARGB32);
    image.fill(picture.colour.lighter(170));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = picture.size.width();
    const double h = picture.size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 90));
    const double sun = std::min(w, h) * 0.18;
    painter.drawEllipse(QPointF(w * 0.72, h * 0.3), sun, sun);
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.7);
    hills.quadTo(w * 0.25, h * 0.4, w * 0.5, h * 0.68);
    hills.quadTo(w * 0.75, h * 0.5, w, h * 0.72);
    hills.lineTo(w, h);
    hills.closeSubpath();
    painter.setBrush(picture.colour);
    painter.drawPath(hills);
    painter.setPen(QPen(picture.colour.darker(150), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(2, 2, w - 4, h - 4));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

namespace routes {

void cloud_data(FakeService &service)
{
    const QList<CloudFolder> library{
        {41, QStringLiteral("Product photos"),
         {{4101, QStringLiteral("Landscape"), QSize(240, 120), QColor(40, 120, 200)},
          {4102, QStringLiteral("Portrait"), QSize(90, 180), QColor(200, 90, 60)},
          {4103, QStringLiteral("Square"), QSize(150, 150), QColor(60, 150, 90)}}},
        {42, QStringLiteral("Logos and marks of the spring range"),
         {{4201, QStringLiteral("Banner"), QSize(300, 80), QColor(130, 70, 170)}}},
        {43, QStringLiteral("Empty"), {}},
    };
    auto files = std::make_shared<QHash<QString, QJsonArray>>();
    QJsonArray folders;
    for (const CloudFolder &folder : library) {
        QJsonArray list;
        for (const CloudPicture &picture : folder.pictures) {
            const QString path = QStringLiteral("files/cloud/%1.png").arg(picture.id);
            const QByteArray bytes = pictureBytes(picture);
            service.addFile(path, bytes, "image/png");
            list.append(QJsonObject{{"id", picture.id},
                                    {"name", picture.name + QStringLiteral(".png")},
                                    {"url", service.url(path).toString()},
                                    {"add_time", QStringLiteral("2024-05-01 08:00:00")},
                                    {"size", QString::number(bytes.size())}});
        }
        files->insert(QString::number(folder.id), list);
        folders.append(QJsonObject{{"id", folder.id}, {"name", folder.name}});
    }

    service.route(QStringLiteral("api/tem.app_public/getCloudClassList"),
                  [folders](const RecordedRequest &request) {
                      if (request.json.value("user_id").toVariant().toString().isEmpty()) {
                          return FakeReply::envelope(400, "user_id missing");
                      }
                      return FakeReply::envelope(200, "success", folders);
                  });
    service.route(QStringLiteral("api/tem.app_public/getCloudList"), [files](const RecordedRequest &request) {
        const QJsonObject &json = request.json;
        if (json.value("user_id").toVariant().toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        const QString kind = json.value("type").toVariant().toString();
        // Only pictures are kept here; other kinds list nothing.
        const QJsonArray list = kind == imageKind || kind == u"0"
                                    ? files->value(json.value("id").toVariant().toString())
                                    : QJsonArray();
        return FakeReply::envelope(200, "success", QJsonObject{{"count", list.size()}, {"list", list}});
    });
}

} // namespace routes

} // namespace tessivane::fake
