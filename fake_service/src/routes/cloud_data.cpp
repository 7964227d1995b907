// The user's cloud data: the folders of cloud files and the files of a folder by kind. The
// spreadsheets (kind "2") are real .xlsx workbooks written by openpyxl (Debian's python3, as the
// reader tests use it) the first time one is asked for, and served below "files/cloud_data/";
// their listing carries the full address and the size of each.
//
// Each kind keeps its sample files in a function of its own (`spreadsheetFiles`); the listing
// route asks the function of the kind it is asked for.
#include "fake_service/fake_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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
    service.route(QStringLiteral("api/tem.app_public/getCloudClassList"), [](const RecordedRequest &request) {
        if (request.json.value("user_id").toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        return FakeReply::envelope(200, "success", dataFolders());
    });
    service.route(QStringLiteral("api/tem.app_public/getCloudList"), [&service, shelf](const RecordedRequest &request) {
        if (request.json.value("user_id").toString().isEmpty()) {
            return FakeReply::envelope(400, "user_id missing");
        }
        const QString folderId = request.json.value("id").toVariant().toString();
        const QString type = request.json.value("type").toVariant().toString();
        QJsonArray list;
        if (type == u"2" || type == u"0") {
            list = spreadsheetFiles(service, *shelf, folderId);
        }
        return FakeReply::envelope(200, "success", QJsonObject{{"count", list.size()}, {"list", list}});
    });
}

} // namespace routes

} // namespace tessivane::fake
