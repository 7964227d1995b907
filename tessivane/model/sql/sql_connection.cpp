#include "sql_connection.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <mariadb/mysql.h>

namespace tessivane::sql {

namespace {

QAtomicInteger<quint64> s_connectionCount;

/// The driver's own handle of an open connection, or null when the driver is not the MySQL one.
MYSQL *mysqlHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Compared by name: the driver plugin and this library each register the pointer type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL *>().name()) != 0) {
        return nullptr;
    }
    return *static_cast<MYSQL *const *>(handle.constData());
}

} // namespace

SqlConnection::SqlConnection(const DataBaseModel &model, const QString &password)
    : m_name(QStringLiteral("tessivane-sql-%1").arg(s_connectionCount.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    if (!m_db.isValid()) {
        m_error = QStringLiteral("the MySQL driver is not available");
        return;
    }
    bool ok = false;
    const int port = model.port.toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535) {
        m_error = QStringLiteral("the port is not a number from 1 to 65535");
        return;
    }
    m_db.setHostName(model.host);
    m_db.setPort(port);
    m_db.setUserName(model.userId);
    m_db.setPassword(password);
    if (model.database) {
        m_db.setDatabaseName(*model.database);
    }
    if (model.connectTimeout > 0) {
        m_db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(model.connectTimeout));
    }
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return;
    }
    // The driver of Qt 6.4 turns LOCAL INFILE on and refuses the connect option that would turn
    // it off, so it is cleared on the open handle. Without the handle nothing runs.
    MYSQL *handle = mysqlHandle(m_db);
    unsigned int off = 0;
    if (!handle || mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &off) != 0) {
        m_db.close();
        m_error = QStringLiteral("the connection cannot be made safe (LOCAL INFILE)");
        return;
    }
    m_open = true;
}

SqlConnection::~SqlConnection()
{
    if (m_db.isOpen()) {
        m_db.close();
    }
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace tessivane::sql
