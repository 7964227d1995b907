#pragma once

#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/entity/client_entity.h"

#include <zuno_editor/public/data_source.h>
#include <zuno_optional/optional.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessivane::sql {

/// The kind of a new connection made by the connect dialog.
enum class ConnectSQLType { CloudExcel, LocalExcel, MySql };

/// The state behind the two data-source dialogs of the editor: the connections shown and the
/// sheets or tables, columns and rows of the chosen one, and what the connect dialog is making
/// (its kind, the uploaded spreadsheet's address, the cloud folders and files, the databases of
/// a server, the new source). It never holds a MySQL password.
struct SqlState
{
    using DataSource = zuno::editor::DataSource;

    std::shared_ptr<const ClientEntity> clientEntity;
    QList<DataSource> sqlList;
    int sqlIndex = 0;
    ConnectSQLType connectType = ConnectSQLType::LocalExcel;
    /// Public address of the spreadsheet picked last on this computer, once its upload ended.
    QString cloudExcelPath;
    QList<FolderData> folderList;
    int folderIndex = 0;
    QList<CloudFileData> cloudDataList;
    int dataIndex = 0;
    QStringList databaseList;
    /// -1: none chosen.
    int databaseIndex = -1;
    /// The source the connect dialog has just made, until it has passed it on.
    std::optional<DataSource> addDataSource;
    QStringList tableNameList;
    int tableIndex = 0;
    QStringList columnNameList;
    QList<QStringList> dataList;
    bool isShowLogin = false;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<zuno::Optional<std::shared_ptr<const ClientEntity>>> clientEntity;
        std::optional<QList<DataSource>> sqlList;
        std::optional<int> sqlIndex;
        std::optional<ConnectSQLType> connectType;
        std::optional<QString> cloudExcelPath;
        std::optional<QList<FolderData>> folderList;
        std::optional<int> folderIndex;
        std::optional<QList<CloudFileData>> cloudDataList;
        std::optional<int> dataIndex;
        std::optional<QStringList> databaseList;
        std::optional<int> databaseIndex;
        zuno::OptionalArg<DataSource> addDataSource;
        std::optional<QStringList> tableNameList;
        std::optional<int> tableIndex;
        std::optional<QStringList> columnNameList;
        std::optional<QList<QStringList>> dataList;
        std::optional<bool> isShowLogin;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };

    SqlState copyWith(const Patch &p) const
    {
        using zuno::applyOptional;
        using zuno::applyValue;
        SqlState n = *this;
        if (p.clientEntity) {
            n.clientEntity = p.clientEntity->value.value_or(nullptr);
        }
        n.sqlList = applyValue(sqlList, p.sqlList);
        n.sqlIndex = applyValue(sqlIndex, p.sqlIndex);
        n.connectType = applyValue(connectType, p.connectType);
        n.cloudExcelPath = applyValue(cloudExcelPath, p.cloudExcelPath);
        n.folderList = applyValue(folderList, p.folderList);
        n.folderIndex = applyValue(folderIndex, p.folderIndex);
        n.cloudDataList = applyValue(cloudDataList, p.cloudDataList);
        n.dataIndex = applyValue(dataIndex, p.dataIndex);
        n.databaseList = applyValue(databaseList, p.databaseList);
        n.databaseIndex = applyValue(databaseIndex, p.databaseIndex);
        n.addDataSource = applyOptional(addDataSource, p.addDataSource);
        n.tableNameList = applyValue(tableNameList, p.tableNameList);
        n.tableIndex = applyValue(tableIndex, p.tableIndex);
        n.columnNameList = applyValue(columnNameList, p.columnNameList);
        n.dataList = applyValue(dataList, p.dataList);
        n.isShowLogin = applyValue(isShowLogin, p.isShowLogin);
        n.loadMsg = applyOptional(loadMsg, p.loadMsg);
        n.errorMsg = applyOptional(errorMsg, p.errorMsg);
        return n;
    }

    SqlState loadingMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional(text), .errorMsg = zuno::Optional<QString>()});
    }
    SqlState errorMsgState(const QString &text) const
    {
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
    }

    friend bool operator==(const SqlState &, const SqlState &) = default;
};

} // namespace tessivane::sql
