/*
 * Runs the data-source picker: the current user's saved connections (MySQL servers and
 * spreadsheets), the sheets or tables, columns and rows of the chosen one, cloud folders and
 * files, and uploads of a picked spreadsheet. Each flow ends by setting addDataSource, which the
 * caller takes and then clears with RemoveAddDataSourceEvent. m_readCount lets only the latest
 * source or table read reach the state, and m_pickCount does the same for uploads. m_agreedServers
 * remembers the MySQL hosts the user allowed during this bloc's life. m_uploads maps a file's path
 * and content hash to its uploaded address. Every error goes through failed(), which must run
 * inside a catch handler.
 */
#include "feature/sql/sql_bloc.h"

#include "util/one_shot_gate.h"
#include "ext/error_ext.h"
#include "model/remote/object_upload.h"
#include "model/sql/data_base_model.h"
#include "model/sql/database_excel_utils.h"
#include "model/sql/database_sql_util.h"
#include "model/sql/database_util.h"
#include "model/sql/download_util.h"
#include "model/sql/sql_password.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "model/repository/resource_repository.h"
#include "util/string_util.h"
#include "widget/hint_confirm_dialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace tessivane {

namespace {

using zuno::editor::TextDataSourceType;

/// "host:port" of a MySQL connection text.
QString serverOfSource(const zuno::editor::DataSource &source)
{
    // Host and port form the key under which a server is agreed to, so two databases on one server
    // share one answer.
    const sql::DataBaseModel model = sql::DataBaseModel::fromConnectionString(source.connectionStr);
    return model.host + u':' + model.port;
}

/// A new data-source binding of the kind that reads a sheet or table column.
zuno::editor::DataSource newSqlSource(QString querySql,
                                      QString connectionStr,
                                      QString excelLocalPath)
{
    // Each caller fills the three fields differently. A local spreadsheet gets the picked file,
    // the uploaded address and the local copy. A cloud file gets its address twice plus the local
    // copy. MySQL gets only the connection text.
    zuno::editor::DataSource source;
    source.type = TextDataSourceType::Sql;
    source.querySql = std::move(querySql);
    source.connectionStr = std::move(connectionStr);
    source.excelLocalPath = std::move(excelLocalPath);
    return source;
}

} // namespace

namespace {

/// A spreadsheet's path with a hash of its contents; empty when it cannot be read.
QByteArray uploadKey(const QString &file)
{
    // The key is the absolute path, a NUL byte, then the raw SHA-256 of the contents. Editing the
    // same file changes the key, so it is uploaded again.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        // An empty key means "not known": uploadedAddress finds nothing and the upload result is
        // not cached.
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) {
        return {};
    }
    return QFileInfo(file).absoluteFilePath().toUtf8() + '\0' + hash.result();
}

} // namespace

SqlHooks SqlHooks::standard()
{
    return SqlHooks{
        .confirm = [](QString text) -> QCoro::Task<bool> {
            // Either button opens the gate; only the second callback sets the flag, so closing the
            // question any other way counts as a refusal.
            auto gate = std::make_shared<OneShotGate>();
            auto agreed = std::make_shared<bool>(false);
            const HintConfirmDialog question(
                QUuid::createUuid().toString(QUuid::WithoutBraces), text, std::nullopt,
                [gate] { gate->open(); },
                [gate, agreed] {
                    *agreed = true;
                    gate->open();
                });
            question.show();
            // The dialog is a local of the coroutine frame and stays alive until an answer comes.
            co_await gate->wait();
            co_return *agreed;
        },
        .putObject = applicationPutObject(),
    };
}

SqlBloc::SqlBloc(std::shared_ptr<ResourceRepository> resourceRepository, SqlHooks hooks)
    : Bloc(sql::SqlState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_hooks(std::move(hooks))
{}

void SqlBloc::forgetError()
{
    // Emits only when there is an error to drop, so no state is sent for nothing.
    if (state().errorMsg) {
        emitState(state().copyWith({.errorMsg = zuno::Optional<QString>()}));
    }
}

void SqlBloc::failed()
{
    // `throw;` below rethrows the exception being handled, which is why this must be called from a
    // catch block. With no message, only the loading overlay is cleared.
    if (std::optional<QString> text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        try {
            throw;
        } catch (const sql::ExcelDataException &) {
            // The reader's cause is in English only: the user's own language comes first.
            text = S::current().excel_error() + u'\n' + *text;
        } catch (...) {
        }
        emitState(state().errorMsgState(*text));
    } else {
        emitState(state().copyWith({.loadMsg = zuno::Optional<QString>()}));
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::GetCurrentUserEvent &event)
{
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.user), .isShowLogin = false}));
    co_return;
}

QCoro::Task<> SqlBloc::on(const sql::events::InitDatabaseListEvent &)
{
    emitState(state().copyWith({.databaseList = QStringList(), .isShowLogin = false}));
    co_return;
}

QCoro::Task<> SqlBloc::on(const sql::events::GetSqlAddressEvent &event)
{
    emitState(state().copyWith({.sqlList = event.list}));
    // Always selects the first entry; for an empty list that clears the shown contents.
    add(sql::events::ChangeSqlIndexEvent{0});
    co_return;
}

// Allows a MySQL read in three ways: the server was already agreed to here, the user has a saved
// MySQL connection to the same host:port, or the user confirms the question. Without a confirm
// hook the answer is no.
QCoro::Task<bool> SqlBloc::agreeToServer(zuno::editor::DataSource source)
{
    const QString server = serverOfSource(source);
    if (m_agreedServers.contains(server)) {
        co_return true;
    }
    QList<zuno::editor::DataSource> saved;
    try {
        saved = CacheUtil::getCurrentUserConnectSql();
    } catch (...) {
        // Nothing readable is saved: the question decides.
    }
    for (const zuno::editor::DataSource &known : saved) {
        if (sql::DatabaseUtil::getSqlType(known) == sql::SQLType::Sql && serverOfSource(known) == server) {
            co_return true;
        }
    }
    if (!m_hooks.confirm) {
        co_return false;
    }
    auto asking = m_hooks.confirm(S::current().print_sql_host_confirm(server));
    const bool agreed = co_await asking;
    // Checked again because another question for the same server may have been answered while this
    // one waited.
    if (agreed && !m_agreedServers.contains(server)) {
        m_agreedServers.append(server);
    }
    co_return agreed;
}

// Reads one sheet or table; withColumns false skips the column query (used by refresh). An Unknown
// source gives empty contents without error.
QCoro::Task<SqlBloc::Contents> SqlBloc::readTable(zuno::editor::DataSource source, QString table, bool withColumns)
{
    Contents contents;
    switch (sql::DatabaseUtil::getSqlType(source)) {
    case sql::SQLType::Sql: {
        const sql::DataBaseModel model = sql::DataBaseModel::fromConnectionString(source.connectionStr);
        if (withColumns) {
            auto columns = sql::DatabaseSqlUtil::queryAllColumnName(model, table);
            contents.columns = co_await columns;
        }
        auto rows = sql::DatabaseSqlUtil::queryTableAllData(model, table);
        contents.rows = co_await rows;
        break;
    }
    case sql::SQLType::Excel: {
        if (withColumns) {
            auto columns = sql::DatabaseExcelUtils::getExcelColumnNameList(source.excelLocalPath, table);
            contents.columns = co_await columns;
        }
        auto rows = sql::DatabaseExcelUtils::getExcelAllData(source.excelLocalPath, table);
        contents.rows = co_await rows;
        break;
    }
    case sql::SQLType::Unknown:
        break;
    }
    co_return contents;
}

QCoro::Task<SqlBloc::Contents> SqlBloc::readSource(zuno::editor::DataSource source)
{
    Contents contents;
    // Every type other than Sql, Unknown included, is read as a workbook at excelLocalPath.
    if (sql::DatabaseUtil::getSqlType(source) == sql::SQLType::Sql) {
        auto asking = agreeToServer(source);
        const bool agreed = co_await asking;
        // A refused server yields no tables, so the picker shows empty lists rather than an error.
        if (!agreed) {
            co_return contents;
        }
        auto tables = sql::DatabaseSqlUtil::queryAllTables(sql::DataBaseModel::fromConnectionString(source.connectionStr));
        contents.tables = co_await tables;
    } else {
        // Read in a worker thread; a workbook that cannot be read says why.
        auto sheets = sql::DatabaseExcelUtils::readExcelSheetNames(source.excelLocalPath);
        contents.tables = co_await sheets;
    }
    if (contents.tables.isEmpty()) {
        co_return contents;
    }
    // The first sheet or table is opened at once, with its columns.
    auto reading = readTable(source, contents.tables.first(), true);
    Contents first = co_await reading;
    contents.columns = std::move(first.columns);
    contents.rows = std::move(first.rows);
    co_return contents;
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeSqlIndexEvent &event)
{
    const QList<zuno::editor::DataSource> list = state().sqlList;
    // An out-of-range index is ignored, unless the list is empty: then any index just clears the
    // contents. For example, with 3 entries index 3 does nothing; with none, index 0 clears.
    if (!list.isEmpty() && (event.index < 0 || event.index >= list.size())) {
        co_return;
    }
    // Incrementing makes any earlier source, table or refresh read that is still pending drop its
    // result.
    const quint64 read = ++m_readCount;
    forgetError();
    if (list.isEmpty()) {
        emitState(state().copyWith({.sqlIndex = 0,
                                    .tableNameList = QStringList(),
                                    .tableIndex = 0,
                                    .columnNameList = QStringList(),
                                    .dataList = QList<QStringList>(),
                                    .loadMsg = zuno::Optional<QString>()}));
        co_return;
    }
    try {
        auto reading = readSource(list.at(event.index));
        Contents contents = co_await reading;
        if (read != m_readCount) {
            co_return;
        }
        emitState(state().copyWith({.sqlIndex = event.index,
                                    .tableNameList = std::move(contents.tables),
                                    .tableIndex = 0,
                                    .columnNameList = std::move(contents.columns),
                                    .dataList = std::move(contents.rows),
                                    .loadMsg = zuno::Optional<QString>()}));
    } catch (...) {
        if (read != m_readCount) {
            co_return;
        }
        // The failed entry stays selected with empty lists; RefreshEvent relies on the empty table
        // list to choose it again.
        emitState(state().copyWith({.sqlIndex = event.index,
                                    .tableNameList = QStringList(),
                                    .tableIndex = 0,
                                    .columnNameList = QStringList(),
                                    .dataList = QList<QStringList>()}));
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeTableIndexEvent &event)
{
    const sql::SqlState current = state();
    // Needs both a valid chosen source and a valid table of it; otherwise nothing happens and no
    // overlay is shown.
    if (current.sqlIndex < 0 || current.sqlIndex >= current.sqlList.size() || event.index < 0
        || event.index >= current.tableNameList.size()) {
        co_return;
    }
    const quint64 read = ++m_readCount;
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto reading = readTable(current.sqlList.at(current.sqlIndex), current.tableNameList.at(event.index), true);
        Contents contents = co_await reading;
        if (read != m_readCount) {
            co_return;
        }
        emitState(state().copyWith({.tableIndex = event.index,
                                    .columnNameList = std::move(contents.columns),
                                    .dataList = std::move(contents.rows),
                                    .loadMsg = zuno::Optional<QString>()}));
    } catch (...) {
        // The lists keep the previous table's contents; only the error or the overlay changes.
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::RefreshEvent &)
{
    const sql::SqlState current = state();
    if (current.sqlIndex < 0 || current.sqlIndex >= current.sqlList.size()) {
        co_return;
    }
    const zuno::editor::DataSource source = current.sqlList.at(current.sqlIndex);
    if (current.tableNameList.isEmpty()) {
        // A workbook that could not be read has no sheet to refresh: it is chosen again, so that
        // its failure is said again, or its sheets shown once it has been mended. A MySQL server
        // is asked again only when it is chosen.
        if (sql::DatabaseUtil::getSqlType(source) != sql::SQLType::Sql) {
            emitState(state().loadingMsgState(S::current().processing()));
            // Called directly and awaited, so it increments the read counter like a user's choice.
            co_await on(sql::events::ChangeSqlIndexEvent{.index = current.sqlIndex});
        }
        co_return;
    }
    if (current.tableIndex < 0 || current.tableIndex >= current.tableNameList.size()) {
        co_return;
    }
    // A refresh does not hold back a choice made meanwhile: what it read is dropped then.
    const quint64 read = m_readCount;
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        // Columns are kept; only the rows are read again.
        auto reading = readTable(source, current.tableNameList.at(current.tableIndex), false);
        Contents contents = co_await reading;
        if (read != m_readCount) {
            co_return;
        }
        emitState(state().copyWith({.dataList = std::move(contents.rows), .loadMsg = zuno::Optional<QString>()}));
    } catch (...) {
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeConnectSqlTypeEvent &event)
{
    // The sign-in flag is lowered first, so that choosing cloud data again while still signed
    // out offers the sign-in again.
    emitState(state().copyWith({.connectType = event.type, .isShowLogin = false}));
    if (event.type != sql::ConnectSQLType::CloudExcel) {
        co_return;
    }
    if (!state().clientEntity) {
        // When no one is signed in, the choice falls back to local spreadsheets and asks for
        // sign-in.
        emitState(state().copyWith({.connectType = sql::ConnectSQLType::LocalExcel, .isShowLogin = true}));
        co_return;
    }
    const sql::SqlState current = state();
    // When the folders have not arrived yet, GetCloudDataFolderListEvent loads the files once they
    // come.
    if (current.folderIndex >= 0 && current.folderIndex < current.folderList.size()) {
        add(sql::events::GetCloudDataListEvent{current.folderList.at(current.folderIndex).folderId});
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::GetCloudDataFolderListEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto loading = m_resourceRepository->getCloudClassList(user->userId);
        QList<FolderData> folders = co_await loading;
        // The previous folder choice is kept when it still fits the new list, otherwise it becomes
        // 0. For example, with index 4 and 3 folders it becomes 0.
        const int folderIndex = state().folderIndex >= 0 && state().folderIndex < folders.size() ? state().folderIndex : 0;
        emitState(state().copyWith({.folderList = folders,
                                    .folderIndex = folderIndex,
                                    .loadMsg = zuno::Optional<QString>()}));
        // Cloud data chosen before the folders arrived shows the chosen folder's files now.
        if (state().connectType == sql::ConnectSQLType::CloudExcel && folderIndex < folders.size()) {
            add(sql::events::GetCloudDataListEvent{folders.at(folderIndex).folderId});
        }
    } catch (...) {
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::GetCloudDataListEvent &event)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        auto loading = m_resourceRepository->getCloudList(event.folderId, QString(), QStringLiteral("2"),
                                                          user->userId);
        CloudData page = co_await loading;
        const sql::SqlState current = state();
        // A reply for a folder that is no longer chosen only closes the overlay.
        const bool stillChosen = current.folderIndex >= 0 && current.folderIndex < current.folderList.size()
                                 && current.folderList.at(current.folderIndex).folderId == event.folderId;
        if (stillChosen) {
            // `current` is taken after the await, so changes made meanwhile are kept.
            emitState(current.copyWith({.cloudDataList = std::move(page.list), .loadMsg = zuno::Optional<QString>()}));
        } else {
            emitState(current.copyWith({.loadMsg = zuno::Optional<QString>()}));
        }
    } catch (...) {
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeFolderIndexEvent &event)
{
    const QList<FolderData> folders = state().folderList;
    if (event.index < 0 || event.index >= folders.size()) {
        co_return;
    }
    // The file list is replaced only when the reply comes, and only if this folder is still
    // chosen.
    emitState(state().copyWith({.folderIndex = event.index}));
    add(sql::events::GetCloudDataListEvent{folders.at(event.index).folderId});
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeDataIndexEvent &event)
{
    emitState(state().copyWith({.dataIndex = event.index}));
    co_return;
}

std::optional<QString> SqlBloc::uploadedAddress(const QString &file) const
{
    const QByteArray key = uploadKey(file);
    // Unreadable file or no earlier upload of exactly this content: not known.
    if (key.isEmpty() || !m_uploads.contains(key)) {
        return std::nullopt;
    }
    return m_uploads.value(key);
}

QCoro::Task<> SqlBloc::on(const sql::events::GetQiNiuTokenEvent &event)
{
    // A new pick forgets the address of the one before: connecting now waits for this upload.
    const quint64 pick = ++m_pickCount;
    forgetError();
    if (const std::optional<QString> known = uploadedAddress(event.pickedFile)) {
        // The same file, unchanged, is in the cloud already.
        emitState(state().copyWith({.cloudExcelPath = *known}));
        co_return;
    }
    emitState(state().copyWith({.cloudExcelPath = QString()}));
    try {
        auto granting = m_resourceRepository->getQiNiuToken();
        const QiNiuData grant = co_await granting;
        // A newer pick during the token request drops this one silently.
        if (pick != m_pickCount) {
            co_return;
        }
        // The pick number travels with the event, so the upload can tell whether it is still
        // current.
        add(sql::events::UploadQiNiuEvent{event.pickedFile, grant.data, grant.url, pick});
    } catch (...) {
        if (pick == m_pickCount) {
            failed();
        }
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::UploadQiNiuEvent &event)
{
    if (event.pick != m_pickCount) {
        co_return;
    }
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    // The storage key is built from the file name, and the user id when someone is signed in.
    const QString key = StringUtil::getQiNiuCloudPath(
        QFileInfo(event.pickedFile).fileName(), user ? std::optional<QString>(user->userId) : std::nullopt);
    try {
        if (!m_hooks.putObject) {
            throw std::runtime_error("no object storage");
        }
        // Hashed before the upload, so the cache maps the content that was actually sent.
        const QByteArray uploaded = uploadKey(event.pickedFile);
        auto putting = m_hooks.putObject(event.pickedFile, key, event.token);
        const QString stored = co_await putting;
        if (event.pick == m_pickCount) {
            if (!uploaded.isEmpty()) {
                m_uploads.insert(uploaded, event.urlPrefix + stored);
            }
            emitState(state().copyWith({.cloudExcelPath = event.urlPrefix + stored}));
        }
    } catch (...) {
        if (event.pick == m_pickCount) {
            // Any upload failure shows the same fixed message; the exception's own text is not
            // shown.
            emitState(state().errorMsgState(S::current().upload_fail()));
        }
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::ConnectLocalExcelEvent &event)
{
    const QString address = state().cloudExcelPath;
    // An empty address also covers a pick whose upload failed.
    if (address.isEmpty()) {
        // The upload has not given the file's address yet.
        co_return;
    }
    emitState(state().copyWith({.addDataSource = zuno::Optional(newSqlSource(event.pickedFile, address, event.localPath))}));
    co_return;
}

QCoro::Task<> SqlBloc::on(const sql::events::ConnectCloudExcelEvent &)
{
    const sql::SqlState current = state();
    if (current.dataIndex < 0 || current.dataIndex >= current.cloudDataList.size()) {
        co_return;
    }
    const QString url = current.cloudDataList.at(current.dataIndex).url;
    // Each connection gets a newly named file, so earlier downloads are not overwritten.
    const QString localPath = DownloadUtil::excelSavePath(url);
    emitState(state().loadingMsgState(S::current().preparing()));
    try {
        // The source is made once the file is complete, whether or not the server told its
        // length (only then is progress reported).
        auto downloading = m_resourceRepository->download(url, localPath, {});
        co_await downloading;
        // The cloud address serves as both the query text and the connection text.
        emitState(state().copyWith({.addDataSource = zuno::Optional(newSqlSource(url, url, localPath)),
                                    .loadMsg = zuno::Optional<QString>()}));
    } catch (...) {
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::GetMySqlDatabaseEvent &event)
{
    emitState(state().loadingMsgState(S::current().sql_connecting()));
    // No database is set: only the list of databases on the server is asked for.
    sql::DataBaseModel model;
    model.host = event.host;
    model.port = event.port;
    model.userId = event.userId;
    model.password = event.password;
    try {
        auto listing = sql::DatabaseSqlUtil::queryAllDatabase(model);
        QStringList names = co_await listing;
        // Index -1 means no database is chosen yet from the new list.
        emitState(state().copyWith({.databaseList = std::move(names),
                                    .databaseIndex = -1,
                                    .loadMsg = zuno::Optional<QString>()}));
    } catch (...) {
        // A failed listing also clears the previous server's databases.
        emitState(state().copyWith({.databaseList = QStringList(), .databaseIndex = -1}));
        failed();
    }
}

QCoro::Task<> SqlBloc::on(const sql::events::ChangeDatabaseIndexEvent &event)
{
    emitState(state().copyWith({.databaseIndex = event.index}));
    co_return;
}

QCoro::Task<> SqlBloc::on(const sql::events::ConnectMySqlEvent &event)
{
    sql::DataBaseModel model;
    model.host = event.host;
    model.port = event.port;
    model.userId = event.userId;
    model.password = event.password;
    model.database = event.database;
    forgetError();
    try {
        // The password goes to the credential store only; the connection text never holds it.
        auto saving = sql::savePassword(model);
        co_await saving;
    } catch (...) {
        // When the password cannot be stored, no source is made.
        failed();
        co_return;
    }
    emitState(state().copyWith({.addDataSource = zuno::Optional(newSqlSource(QString(), model.toConnectionString(), QString()))}));
}

QCoro::Task<> SqlBloc::on(const sql::events::RemoveAddDataSourceEvent &)
{
    // Clears the finished source so the same value is not taken twice.
    emitState(state().copyWith({.addDataSource = zuno::Optional<zuno::editor::DataSource>()}));
    co_return;
}

QCoro::Task<> SqlBloc::on(const sql::events::AddSqlConnectEvent &event)
{
    QList<zuno::editor::DataSource> list = state().sqlList;
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        // A connection already in the list is not saved again; that entry is only chosen.
        if (sql::DatabaseUtil::checkIfExists(event.source, {list.at(i)})) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // The new source is saved to the user's list before it is shown. If reading or writing
        // that list fails, nothing changes and no error is shown.
        try {
            QList<zuno::editor::DataSource> saved = CacheUtil::getCurrentUserConnectSql();
            saved.append(event.source);
            CacheUtil::setCurrentUserConnectSql(saved);
        } catch (...) {
            co_return;
        }
        list.append(event.source);
        index = int(list.size()) - 1;
    }
    emitState(state().copyWith({.sqlList = list}));
    // The new entry, or the one that already held this connection, becomes the chosen one.
    add(sql::events::ChangeSqlIndexEvent{index});
}

QCoro::Task<> SqlBloc::on(const sql::events::DeleteDatabaseEvent &event)
{
    QList<zuno::editor::DataSource> list = state().sqlList;
    if (event.index < 0 || event.index >= list.size()) {
        co_return;
    }
    const QString connection = list.at(event.index).connectionStr;
    try {
        QList<zuno::editor::DataSource> saved = CacheUtil::getCurrentUserConnectSql();
        // Only the first saved entry with the same connection text is removed.
        const auto found = std::find_if(saved.begin(), saved.end(), [&connection](const zuno::editor::DataSource &s) {
            return s.connectionStr == connection;
        });
        if (found != saved.end()) {
            saved.erase(found);
            CacheUtil::setCurrentUserConnectSql(saved);
        }
    } catch (...) {
        failed();
        co_return;
    }
    list.removeAt(event.index);
    // The entry before the removed one becomes the chosen one, or the new first one. For example,
    // removing index 2 chooses 1 and removing 0 chooses 0; an emptied list then just clears the
    // contents.
    const int index = event.index == 0 ? 0 : event.index - 1;
    emitState(state().copyWith({.sqlList = list, .sqlIndex = index}));
    add(sql::events::ChangeSqlIndexEvent{index});
}

} // namespace tessivane
