#pragma once

// What the data-source screen tests share: the openpyxl workbooks, the private MariaDB server of
// the fixture, the sample user and plain fetches from the fake service.

#include "xlsx_builder.h"

#include <await_task.h>
#include <fake_backend.h>
#include <local_store_fixture.h>

#include <util/one_shot_gate.h>
#include <model/sql/data_base_model.h>
#include <model/sql/database_excel_utils.h>
#include <model/sql/database_util.h>
#include <model/sql/sql_notice.h>
#include <generated/l10n.h>
#include <model/entity/client_entity.h>
#include <model/local/cache_util.h>
#include <model/local/credential_store.h>
#include <model/repository/resource_repository.h>

#include <zuno_editor/public/data_source.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>

// The tests of this folder are compiled together, and a `using namespace` of one reaches the
// files after it: so all of them open the same namespaces. Declared here, so that a file that
// has nothing of one of them compiles alone too.
namespace tessivane::editor {}
namespace tessivane::sql::events {}
namespace tessivane::test {}
namespace zuno::editor {}

namespace sql_test {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A data source bound to a database or spreadsheet: its connection text, the workbook's copy on
/// this computer and the value it last read.
inline zuno::editor::DataSource bound(const QString &connection, const QString &local = {},
                                      const QString &cell = {})
{
    zuno::editor::DataSource s;
    s.type = zuno::editor::TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.excelLocalPath = local;
    s.cellValue = cell;
    return s;
}

/// A plain GET on 127.0.0.1; the body, or nothing on a failure.
inline QByteArray fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return body;
}

/// The signed-in user of the tests.
inline std::shared_ptr<const tessivane::ClientEntity> sampleUser()
{
    auto user = std::make_shared<tessivane::ClientEntity>();
    user->clientId = 5;
    user->userId = QStringLiteral("5");
    user->username = QStringLiteral("Label Fan");
    return user;
}

/// The reader tests' workbooks, written by openpyxl into a folder of the test.
class Workbooks
{
public:
    bool make()
    {
        if (!m_dir.isValid()) {
            return false;
        }
        QProcess python;
        python.start(qEnvironmentVariable("OPENPYXL_PYTHON", QStringLiteral("/usr/bin/python3")),
                     {qEnvironmentVariable("SQL_TEST_SCRIPTS") + QStringLiteral("/make_workbooks.py"), m_dir.path()});
        if (!python.waitForFinished(60'000) || python.exitCode() != 0) {
            qWarning("make_workbooks: %s", python.readAllStandardError().constData());
            return false;
        }
        return true;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    /// A new copy of a workbook, for a test that changes or removes it.
    QString copyOf(const QString &name) const
    {
        const QString copy = m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx"));
        QFile::copy(path(name), copy);
        return copy;
    }
    /// A new copy of a workbook whose archive records another CRC-32 for `part`, so that the
    /// reader refuses that part as damaged: with "xl/worksheets/sheet1.xml" the sheets are listed
    /// but none is read; with "xl/workbook.xml" not even the sheets are.
    QString damagedCopyOf(const QString &name, const QString &part) const
    {
        const QByteArray archive = readFile(path(name));
        XlsxBuilder::Record record = XlsxBuilder::recordOf(archive, part);
        record.crc ^= 1;
        const QString copy = m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx"));
        return XlsxBuilder::write(copy, XlsxBuilder::recording(archive, part, record)) ? copy : QString();
    }
    /// A spreadsheet binding of the workbook, as an upload would have made it.
    zuno::editor::DataSource source(const QString &name) const
    {
        zuno::editor::DataSource source;
        source.type = zuno::editor::TextDataSourceType::Sql;
        source.connectionStr = QStringLiteral("http://files.example/") + name;
        source.querySql = path(name);
        source.excelLocalPath = path(name);
        return source;
    }

private:
    QTemporaryDir m_dir;
};

/// The private MariaDB server of the ctest fixture, with a database of the test's own.
class MariaDb
{
public:
    QString host = QStringLiteral("127.0.0.1");
    QString port;
    QString user;
    QString password;
    QString database;

    bool start(const QString &name)
    {
        port = fixtureFile(QStringLiteral("port"));
        user = fixtureFile(QStringLiteral("user"));
        password = fixtureFile(QStringLiteral("password"));
        database = name;
        if (port.isEmpty()) {
            return false;
        }
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4;").arg(name),
            false);
        return true;
    }

    /// Runs statements in the test's database through the mariadb client.
    QString run(const QString &statements, bool inDatabase = true) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), password);
        p.setProcessEnvironment(env);
        QStringList arguments{"--no-defaults", "-h", host, "-P", port, "-u", user, "--default-character-set=utf8mb4"};
        if (inDatabase) {
            arguments << database;
        }
        p.start(QStringLiteral("mariadb"), arguments);
        p.write(statements.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30'000);
        if (p.exitCode() != 0) {
            qWarning("mariadb: %s", p.readAllStandardError().constData());
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    tessivane::sql::DataBaseModel model() const
    {
        tessivane::sql::DataBaseModel m;
        m.host = host;
        m.port = port;
        m.userId = user;
        m.password = password;
        m.database = database;
        return m;
    }

    /// A MySQL binding of the test's database (its text without the password).
    zuno::editor::DataSource source() const
    {
        zuno::editor::DataSource source;
        source.type = zuno::editor::TextDataSourceType::Sql;
        source.connectionStr = model().toConnectionString();
        return source;
    }

private:
    static QString fixtureFile(const QString &name)
    {
        QFile f(qEnvironmentVariable("MARIADB_DIR") + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
};

} // namespace sql_test
