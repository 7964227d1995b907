// The user's cloud data: the folders of cloud files and the files of a folder by kind. The
// spreadsheets (kind "2") are real .xlsx workbooks written by openpyxl (Debian's python3, as the
// reader tests use it) the first time one is asked for, and served below "files/cloud_data/";
// their listing carries the full address and the size of each.
//
// The pictures (kind "1"), which the editor's cloud picture picker lists, are drawn in code: each
// a PNG of its own proportions, served below "files/cloud/".
//
// Each kind keeps its sample files in a function of its own (`spreadsheetFiles`,
// `pictureFiles`); the listing route asks the function of the kind it is asked for.
#include "fake_service/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace tessivane::fake {

namespace {

/// One sample workbook: its file name, the name it is listed under, when it was added, and the
/// openpyxl statements that fill the workbook `wb`.
struct SampleWorkbook
{
    QString file;
    QString name;
    QString addTime;
    QString folderId;
    QString body;
};

const QList<SampleWorkbook> &sampleWorkbooks()
{
    static const QList<SampleWorkbook> books{
        {QStringLiteral("price_list.xlsx"), QStringLiteral("Price list"), QStringLiteral("2024-05-02 09:30:00"),
         QStringLiteral("1"),
         QStringLiteral("ws = wb.active\n"
                        "ws.title = 'Prices'\n"
                        "ws.append(['Item', 'Price', 'Barcode', 'Origin'])\n"
                        "items = ['Green tea', 'Oolong', 'Jasmine', 'Black tea', 'Puer', 'Chamomile', 'Mint', "
                        "'Rooibos', 'Earl Grey', 'Sencha', 'Matcha', 'Ginger']\n"
                        "for i, item in enumerate(items):\n"
                        "    ws.append([item, round(3.5 + i * 1.25, 2), '69012345%05d' % (i + 1), "
                        "['Fujian', 'Yunnan', 'Zhejiang'][i % 3]])\n"
                        "notes = wb.create_sheet('Notes')\n"
                        "notes.append(['Note'])\n"
                        "notes.append(['Prices include tax'])\n")},
        {QStringLiteral("shelf_labels.xlsx"), QStringLiteral("Shelf labels"), QStringLiteral("2024-05-06 14:12:00"),
         QStringLiteral("1"),
         QStringLiteral("ws = wb.active\n"
                        "ws.title = 'Shelves'\n"
                        "ws.append(['Shelf', 'Row', 'Product'])\n"
                        "for i in range(40):\n"
                        "    ws.append(['S%02d' % (i // 8 + 1), i % 8 + 1, 'Product %d' % (i + 1)])\n")},
        {QStringLiteral("stock_2024.xlsx"), QStringLiteral("Stock 2024"), QStringLiteral("2024-06-11 08:05:00"),
         QStringLiteral("2"),
         QStringLiteral("ws = wb.active\n"
                        "ws.title = 'Stock'\n"
                        "ws.append(['SKU', 'Name', 'Quantity', 'Updated'])\n"
                        "import datetime\n"
                        "for i in range(120):\n"
                        "    ws.append(['SKU-%04d' % (i + 1), 'Item %d' % (i + 1), (i * 7) % 50, "
                        "datetime.date(2024, 6, 1) + datetime.timedelta(days=i % 30)])\n")},
    };
    return books;
}

/// The spreadsheet folders of every user.
QJsonArray dataFolders()
{
    return QJsonArray{QJsonObject{{"id", 1}, {"name", "Price tags"}},
                      QJsonObject{{"id", 2}, {"name", "Warehouse"}},
                      QJsonObject{{"id", 3}, {"name", "Archive"}}};
}

/// Writes a workbook with openpyxl and gives its bytes (empty when python or openpyxl fails).
QByteArray openpyxlWorkbook(const SampleWorkbook &book)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return {};
    }
    const QString path = dir.filePath(book.file);
    const QString script = QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\n") + book.body
                           + QStringLiteral("wb.save(sys.argv[1])\n");
    QString python = qEnvironmentVariable("OPENPYXL_PYTHON");
    if (python.isEmpty()) {
        python = QStringLiteral("/usr/bin/python3");
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The workbooks, each written once on first use and kept.
class WorkbookShelf
{
public:
    QByteArray bytes(const SampleWorkbook &book)
    {
        auto found = m_made.find(book.file);
        if (found == m_made.end()) {
            found = m_made.insert(book.file, openpyxlWorkbook(book));
        }
        return *found;
    }

private:
    QHash<QString, QByteArray> m_made;
};

/// The spreadsheet files (kind "2") of a folder, each with its address and size.
QJsonArray spreadsheetFiles(FakeService &service, WorkbookShelf &shelf, const QString &folderId)
{
    QJsonArray list;
    int id = 200;
    for (const SampleWorkbook &book : sampleWorkbooks()) {
        ++id;
        if (book.folderId != folderId) {
            continue;
        }
        list.append(QJsonObject{{"id", id},
                                {"name", book.name},
                                {"url", service.url(QStringLiteral("files/cloud_data/") + book.file).toString()},
                                {"add_time", book.addTime},
                                {"size", QString::number(shelf.bytes(book).size())},
                                {"type", 2}});
    }
    return list;
}

struct CloudPicture
{
    qint64 id;
    QString folderId;
    QString name;
    QSize size;
    QColor colour;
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

const QList<CloudPicture> &samplePictures()
{
    static const QList<CloudPicture> pictures{
        {4101, QStringLiteral("1"), QStringLiteral("Landscape"), QSize(240, 120), QColor(40, 120, 200)},
        {4102, QStringLiteral("1"), QStringLiteral("Portrait"), QSize(90, 180), QColor(200, 90, 60)},
        {4103, QStringLiteral("1"), QStringLiteral("Square"), QSize(150, 150), QColor(60, 150, 90)},
        {4201, QStringLiteral("2"), QStringLiteral("Banner"), QSize(300, 80), QColor(130, 70, 170)},
    };
    return pictures;
}

QString picturePath(const CloudPicture &picture)
{
    return QStringLiteral("files/cloud/%1.png").arg(picture.id);
}

/// The pictures (kind "1") of a folder, each with its address and size.
QJsonArray pictureFiles(FakeService &service, const QString &folderId)
{
    QJsonArray list;
    for (const CloudPicture &picture : samplePictures()) {
        if (picture.folderId != folderId) {
            continue;
        }
        list.append(QJsonObject{{"id", picture.id},
                                {"name", picture.name + QStringLiteral(".png")},
                                {"url", service.url(picturePath(picture)).toString()},
                                {"add_time", QStringLiteral("2024-05-01 08:00:00")},
                                {"size", QString::number(pictureBytes(picture).size())},
                                {"type", 1}});
    }
    return list;
}

} // namespace

namespace routes {

void cloud_data(FakeService &service)
{
    auto shelf = std::make_shared<WorkbookShelf>();
    for (const SampleWorkbook &book : sampleWorkbooks()) {
        service.route(QStringLiteral("files/cloud_data/") + book.file, [shelf, book](const RecordedRequest &) {
            const QByteArray bytes = shelf->bytes(book);
            if (bytes.isEmpty()) {
                return FakeReply::statusOnly(500);
            }
            return FakeReply::bytes(bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        });
    }
    for (const CloudPicture &picture : samplePictures()) {
        service.addFile(picturePath(picture), pictureBytes(picture), "image/png");
    }
    service.route(QStringLiteral("api/tem.app_public/getCloudClassList"), [](const RecordedRequest &request) {
        if (request.json.value("user_id").toVariant().toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        return FakeReply::envelope(200, "success", dataFolders());
    });
    service.route(QStringLiteral("api/tem.app_public/getCloudList"), [&service, shelf](const RecordedRequest &request) {
        if (request.json.value("user_id").toVariant().toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        const QString folderId = request.json.value("id").toVariant().toString();
        const QString type = request.json.value("type").toVariant().toString();
        QJsonArray list;
        if (type == u"1" || type == u"0") {
            list = pictureFiles(service, folderId);
        }
        if (type == u"2" || type == u"0") {
            for (const QJsonValue &file : spreadsheetFiles(service, *shelf, folderId)) {
                list.append(file);
            }
        }
        return FakeReply::envelope(200, "success", QJsonObject{{"count", list.size()}, {"list", list}});
    });
}

} // namespace routes

} // namespace tessivane::fake
