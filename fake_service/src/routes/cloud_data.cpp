// The user's cloud data: the folders of cloud files and the files of a folder by kind. The
// spreadsheets (kind "2") are real .xlsx workbooks written by openpyxl (Debian's python3, as the
// reader tests use it) the first time one is asked for, and served below "files/cloud_data/";
// their listing carries the full address and the size of each.
//
// Every call works on one store (`DataShelf`), seeded with the sample workbooks and two sample
// pictures (kind "1"); a listing of kind "0" gives every kind. The folders can be
// created, renamed and deleted, files registered, renamed, moved and deleted, listed in the
// order asked for, a page at a time, and searched by name. A file registered with a bare storage
// key is kept with its full address (the storage's public prefix followed by the key), as the
// service must give every record an address the file can be downloaded from.
#include "fake_service/fake_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>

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


// ---- the cloud data page's store

/// One registered data file. `kind`: 1 a picture, 2 a spreadsheet, 0 anything else.
struct DataRecord
{
    qint64 id = 0;
    QString name;
    /// The full address; empty for the samples, which are served below the service's own base
    /// (known only once it listens) at `path`.
    QString url;
    QString addTime;
    qint64 size = 0;
    QString folderId;
    int kind = 0;
    /// The sample workbook behind a spreadsheet record (its size is known once it is written).
    std::optional<SampleWorkbook> workbook;
    QString path;
};

/// A sample picture of the data folders: a small drawn badge, served as PNG.
QByteArray samplePicture(const QColor &colour)
{
    return drawnPng(QStringLiteral("data %1").arg(colour.name(QColor::HexArgb)), [&] {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(6, 6, 52, 52), 10, 10);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(32, 32), 12, 12);
        painter.end();
        return image;
    });
}

int kindOf(const QString &name)
{
    const QString extension = name.mid(name.lastIndexOf(u'.') + 1).toLower();
    if (extension == u"xls" || extension == u"xlsx") {
        return 2;
    }
    if (extension == u"png" || extension == u"jpg" || extension == u"jpeg") {
        return 1;
    }
    return 0;
}

/// The data folders and files every user starts with, changed by the page's calls.
class DataShelf
{
public:
    DataShelf(FakeService &service, std::shared_ptr<WorkbookShelf> workbooks)
        : m_service(service)
        , m_workbooks(std::move(workbooks))
    {
        for (const QJsonValue &folder : dataFolders()) {
            const QJsonObject json = folder.toObject();
            m_folders.append({QString::number(json.value("id").toInt()), json.value("name").toString()});
        }
        m_nextFolder = m_folders.size() + 1;
        // The spreadsheets keep the ids and addresses the connect dialog lists them under.
        qint64 id = 200;
        for (const SampleWorkbook &book : sampleWorkbooks()) {
            m_records.append({++id, book.name, QString(), book.addTime, 0, book.folderId, 2, book,
                              QStringLiteral("files/cloud_data/") + book.file});
        }
        const struct
        {
            const char *file;
            const char *name;
            const char *addTime;
            QColor colour;
        } pictures[] = {{"shop_logo.png", "Shop logo.png", "2024-05-03 10:00:00", QColor(0x2F, 0x6B, 0xFF)},
                        {"tea_badge.png", "Tea badge.png", "2024-05-08 16:45:00", QColor(0x1D, 0x8A, 0x4E)}};
        for (const auto &picture : pictures) {
            const QByteArray bytes = samplePicture(picture.colour);
            const QString path = QStringLiteral("files/cloud_data/") + QLatin1String(picture.file);
            service.addFile(path, bytes, "image/png");
            m_records.append({m_nextRecord++, QLatin1String(picture.name), QString(), QLatin1String(picture.addTime),
                              bytes.size(), QStringLiteral("1"), 1, {}, path});
        }
    }

    QJsonArray folders() const
    {
        QJsonArray list;
        for (const auto &[id, name] : m_folders) {
            list.append(QJsonObject{{"id", id.toLongLong()}, {"name", name}});
        }
        return list;
    }

    bool hasFolder(const QString &id) const
    {
        return std::any_of(m_folders.cbegin(), m_folders.cend(), [&id](const auto &f) { return f.first == id; });
    }

    FakeReply addFolder(const QString &name)
    {
        if (name.trimmed().isEmpty()) {
            return FakeReply::envelope(400, "name missing");
        }
        m_folders.append({QString::number(m_nextFolder++), name});
        return FakeReply::envelope(200, "success");
    }

    FakeReply renameFolder(const QString &id, const QString &name)
    {
        for (auto &folder : m_folders) {
            if (folder.first == id) {
                if (name.trimmed().isEmpty()) {
                    return FakeReply::envelope(400, "name missing");
                }
                folder.second = name;
                return FakeReply::envelope(200, "success");
            }
        }
        return FakeReply::envelope(404, "folder not found");
    }

    /// A folder goes with its files.
    FakeReply deleteFolder(const QString &id)
    {
        if (!hasFolder(id)) {
            return FakeReply::envelope(404, "folder not found");
        }
        m_folders.removeIf([&id](const auto &f) { return f.first == id; });
        m_records.removeIf([&id](const DataRecord &r) { return r.folderId == id; });
        return FakeReply::envelope(200, "success");
    }

    /// The files of a folder of `kind` ("0" every kind) in `order`, page `page` of `size`.
    QJsonObject listing(const QString &folderId, const QString &kind, const QString &order, int page, int size) const
    {
        QList<DataRecord> found;
        for (const DataRecord &record : m_records) {
            if (record.folderId == folderId && (kind == u"0" || QString::number(record.kind) == kind)) {
                found.append(record);
            }
        }
        sortRecords(found, order);
        QJsonArray list;
        const qsizetype first = qsizetype(std::max(page - 1, 0)) * size;
        for (qsizetype i = first; i < found.size() && i < first + size; ++i) {
            list.append(json(found.at(i)));
        }
        return QJsonObject{{"count", found.size()}, {"list", list}};
    }

    QJsonArray search(const QString &text) const
    {
        QJsonArray list;
        for (const DataRecord &record : m_records) {
            if (record.name.contains(text, Qt::CaseInsensitive)) {
                list.append(json(record));
            }
        }
        return list;
    }

    /// Registers an uploaded file; a bare key becomes the storage's full address.
    FakeReply addFile(const QString &name, const QString &url, const QString &folderId)
    {
        if (name.isEmpty() || url.isEmpty()) {
            return FakeReply::envelope(400, "name or url missing");
        }
        if (!hasFolder(folderId)) {
            return FakeReply::envelope(404, "folder not found");
        }
        const bool address = url.startsWith(u"http://") || url.startsWith(u"https://");
        const QString full = address ? url : m_service.url(QStringLiteral("storage/files/") + url).toString();
        m_records.append({m_nextRecord++, name, full,
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 0,
                          folderId, kindOf(url), {}, QString()});
        return FakeReply::envelope(200, "success");
    }

    /// Renames (`name`) or moves (`tid`) a file.
    FakeReply editFile(const QJsonObject &request)
    {
        const qint64 id = request.value("id").toVariant().toLongLong();
        for (DataRecord &record : m_records) {
            if (record.id != id) {
                continue;
            }
            if (request.contains("tid")) {
                const QString target = request.value("tid").toVariant().toString();
                if (!hasFolder(target)) {
                    return FakeReply::envelope(404, "folder not found");
                }
                record.folderId = target;
            }
            if (request.contains("name")) {
                const QString name = request.value("name").toString();
                if (name.trimmed().isEmpty()) {
                    return FakeReply::envelope(400, "name missing");
                }
                record.name = name;
            }
            return FakeReply::envelope(200, "success");
        }
        return FakeReply::envelope(404, "file not found");
    }

    FakeReply deleteFile(qint64 id)
    {
        if (m_records.removeIf([id](const DataRecord &r) { return r.id == id; }) == 0) {
            return FakeReply::envelope(404, "file not found");
        }
        return FakeReply::envelope(200, "success");
    }

private:
    QJsonObject json(const DataRecord &record) const
    {
        const qint64 size = record.workbook ? m_workbooks->bytes(*record.workbook).size() : record.size;
        return QJsonObject{{"id", record.id},
                           {"name", record.name},
                           {"url", record.url.isEmpty() ? m_service.url(record.path).toString() : record.url},
                           {"add_time", record.addTime},
                           {"size", QString::number(size)},
                           {"type", record.kind}};
    }

    /// The orders the page offers; anything else (and "") keeps the order of registration.
    static void sortRecords(QList<DataRecord> &records, const QString &order)
    {
        const auto by = [&records](auto key, bool descending) {
            std::stable_sort(records.begin(), records.end(), [&](const DataRecord &a, const DataRecord &b) {
                return descending ? key(b) < key(a) : key(a) < key(b);
            });
        };
        const auto name = [](const DataRecord &r) { return r.name.toLower(); };
        const auto added = [](const DataRecord &r) { return r.addTime; };
        if (order == u"name asc") {
            by(name, false);
        } else if (order == u"name desc") {
            by(name, true);
        } else if (order == u"add_time asc") {
            by(added, false);
        } else if (order == u"add_time desc") {
            by(added, true);
        }
    }

    FakeService &m_service;
    std::shared_ptr<WorkbookShelf> m_workbooks;
    QList<std::pair<QString, QString>> m_folders;
    QList<DataRecord> m_records;
    int m_nextFolder = 1;
    qint64 m_nextRecord = 301;
};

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
    auto data = std::make_shared<DataShelf>(service, shelf);
    const auto refuse = [](const RecordedRequest &request) -> std::optional<FakeReply> {
        if (request.json.value("user_id").toVariant().toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        return std::nullopt;
    };
    service.route(QStringLiteral("api/tem.app_public/getCloudClassList"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return FakeReply::envelope(200, "success", data->folders());
    });
    service.route(QStringLiteral("api/tem.app_public/getCloudList"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        const QJsonObject &json = request.json;
        const QString folderId = json.value("id").toVariant().toString();
        const QString type = json.value("type").toVariant().toString();
        const int page = json.value("page").toVariant().toInt();
        const int size = json.value("size").toVariant().toInt();
        if (page < 1 || size < 1) {
            return FakeReply::envelope(400, "page or size missing");
        }
        return FakeReply::envelope(200, "success", data->listing(folderId, type, json.value("order").toString(), page, size));
    });
    service.route(QStringLiteral("api/tem.app_public/getCloudSearchList"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return FakeReply::envelope(200, "success", data->search(request.json.value("search").toString()));
    });
    service.route(QStringLiteral("api/tem.app_public/addCloudClass"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return data->addFolder(request.json.value("name").toString());
    });
    service.route(QStringLiteral("api/tem.app_public/editCloudClass"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return data->renameFolder(request.json.value("id").toVariant().toString(), request.json.value("name").toString());
    });
    service.route(QStringLiteral("api/tem.app_public/delCloudClass"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return data->deleteFolder(request.json.value("id").toVariant().toString());
    });
    service.route(QStringLiteral("api/tem.app_public/addCloudFile"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        const QJsonObject &json = request.json;
        return data->addFile(json.value("name").toString(), json.value("url").toString(),
                             json.value("tid").toVariant().toString());
    });
    service.route(QStringLiteral("api/tem.app_public/editCloudFile"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return data->editFile(request.json);
    });
    service.route(QStringLiteral("api/tem.app_public/delCloudFile"), [data, refuse](const RecordedRequest &request) {
        if (auto refused = refuse(request)) {
            return *refused;
        }
        return data->deleteFile(request.json.value("id").toVariant().toLongLong());
    });
}

} // namespace routes

} // namespace tessivane::fake
