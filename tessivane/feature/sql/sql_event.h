#pragma once

#include "common/base_bloc_event.h"
#include "feature/sql/sql_state.h"
#include "model/entity/client_entity.h"

#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace tessivane {

class SqlBloc;

/// The events of the data-source state machine; their names stand apart from the readers' and
/// the other screens' in a namespace of their own.
namespace sql::events {

using zuno::editor::DataSource;

/// The signed-in user (after the connect dialog opened or a sign-in).
struct GetCurrentUserEvent
{
    std::shared_ptr<const ClientEntity> user;
};
/// The data-source dialog opened with these connections.
struct GetSqlAddressEvent
{
    QList<DataSource> list;
};
/// Choose the connection at `index` and read its sheets or tables.
struct ChangeSqlIndexEvent
{
    int index = 0;
};
struct ChangeConnectSqlTypeEvent
{
    ConnectSQLType type = ConnectSQLType::LocalExcel;
};
struct GetCloudDataFolderListEvent
{};
/// The spreadsheets of a cloud folder.
struct GetCloudDataListEvent
{
    QString folderId;
};
struct ChangeFolderIndexEvent
{
    int index = 0;
};
struct ChangeDataIndexEvent
{
    int index = 0;
};
/// Make the source of the spreadsheet picked on this computer.
struct ConnectLocalExcelEvent
{
    QString pickedFile;
    QString localPath;
};
/// Download the chosen cloud spreadsheet and make its source.
struct ConnectCloudExcelEvent
{};
/// Make a MySQL source; the password goes to the credential store only.
struct ConnectMySqlEvent
{
    QString host;
    QString port;
    QString userId;
    QString password;
    QString database;
};
/// List the databases of a MySQL server.
struct GetMySqlDatabaseEvent
{
    QString host;
    QString port;
    QString userId;
    QString password;
};
struct ChangeDatabaseIndexEvent
{
    int index = -1;
};
/// The connect dialog made `source`: list it (and save it) unless it is listed already.
struct AddSqlConnectEvent
{
    DataSource source;
};
struct RemoveAddDataSourceEvent
{};
struct ChangeTableIndexEvent
{
    int index = 0;
};
/// Read the rows of the chosen sheet or table again.
struct RefreshEvent
{};
/// Remove the connection at `index` from the list and from the saved connections.
struct DeleteDatabaseEvent
{
    int index = 0;
};
/// A spreadsheet was picked on this computer: fetch an upload grant for it.
struct GetQiNiuTokenEvent
{
    QString pickedFile;
};
/// Upload the picked spreadsheet with a grant; `pick` tells which pick it belongs to.
struct UploadQiNiuEvent
{
    QString pickedFile;
    QString token;
    QString urlPrefix;
    quint64 pick = 0;
};
/// The connect dialog opened.
struct InitDatabaseListEvent
{};

} // namespace sql::events

/// One event of `SqlBloc`, sent with `send` from a view under "/editor".
struct SqlEvent
    : std::variant<sql::events::GetCurrentUserEvent,
                   sql::events::GetSqlAddressEvent,
                   sql::events::ChangeSqlIndexEvent,
                   sql::events::ChangeConnectSqlTypeEvent,
                   sql::events::GetCloudDataFolderListEvent,
                   sql::events::GetCloudDataListEvent,
                   sql::events::ChangeFolderIndexEvent,
                   sql::events::ChangeDataIndexEvent,
                   sql::events::ConnectLocalExcelEvent,
                   sql::events::ConnectCloudExcelEvent,
                   sql::events::ConnectMySqlEvent,
                   sql::events::GetMySqlDatabaseEvent,
                   sql::events::ChangeDatabaseIndexEvent,
                   sql::events::AddSqlConnectEvent,
                   sql::events::RemoveAddDataSourceEvent,
                   sql::events::ChangeTableIndexEvent,
                   sql::events::RefreshEvent,
                   sql::events::DeleteDatabaseEvent,
                   sql::events::GetQiNiuTokenEvent,
                   sql::events::UploadQiNiuEvent,
                   sql::events::InitDatabaseListEvent>
    , BaseBlocEvent<SqlBloc, SqlEvent>
{
    using variant::variant;
};

} // namespace tessivane
