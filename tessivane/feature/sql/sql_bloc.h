#pragma once

#include "common/bloc.h"
#include "common/server_consent.h"
#include "feature/sql/sql_event.h"
#include "feature/sql/sql_state.h"
#include "tessivane_export.h"

#include <QHash>
#include <QStringList>

#include <optional>

#include <functional>
#include <memory>

namespace tessivane {

class ResourceRepository;

/// What the data-source state machine reaches besides its repository: the question asked
/// before a MySQL server named only by the open label is contacted (true when the user agrees)
/// and the object-storage upload of a picked spreadsheet. `standard()` asks with the window's
/// confirmation dialog and uploads with the application's storage client; tests give their own.
struct TESSIVANE_EXPORT SqlHooks
{
    std::function<QCoro::Task<bool>(QString text)> confirm;
    /// (file path, key, token) → the key the storage reports; throws when the upload fails.
    std::function<QCoro::Task<QString>(QString, QString, QString)> putObject;

    static SqlHooks standard();
};

/// The state machine of the editor's data-source dialog and connect dialog: lists the label's
/// and the user's connections and reads the sheets or tables, columns and rows of the chosen
/// one; makes new connections from a spreadsheet on this computer (copied, then uploaded to
/// the object storage), a cloud spreadsheet (downloaded) or a MySQL server (its password only
/// in the credential store); keeps the saved connections of the current user. "/editor"
/// provides one for as long as the editor is open.
class TESSIVANE_EXPORT SqlBloc final : public Bloc<SqlBloc, SqlEvent, sql::SqlState>, public ServerConsent
{
public:
    explicit SqlBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                     SqlHooks hooks = SqlHooks::standard());

    QCoro::Task<> on(const sql::events::GetCurrentUserEvent &event);
    QCoro::Task<> on(const sql::events::GetSqlAddressEvent &event);
    QCoro::Task<> on(const sql::events::ChangeSqlIndexEvent &event);
    QCoro::Task<> on(const sql::events::ChangeConnectSqlTypeEvent &event);
    QCoro::Task<> on(const sql::events::GetCloudDataFolderListEvent &event);
    QCoro::Task<> on(const sql::events::GetCloudDataListEvent &event);
    QCoro::Task<> on(const sql::events::ChangeFolderIndexEvent &event);
    QCoro::Task<> on(const sql::events::ChangeDataIndexEvent &event);
    QCoro::Task<> on(const sql::events::ConnectLocalExcelEvent &event);
    QCoro::Task<> on(const sql::events::ConnectCloudExcelEvent &event);
    QCoro::Task<> on(const sql::events::ConnectMySqlEvent &event);
    QCoro::Task<> on(const sql::events::GetMySqlDatabaseEvent &event);
    QCoro::Task<> on(const sql::events::ChangeDatabaseIndexEvent &event);
    QCoro::Task<> on(const sql::events::AddSqlConnectEvent &event);
    QCoro::Task<> on(const sql::events::RemoveAddDataSourceEvent &event);
    QCoro::Task<> on(const sql::events::ChangeTableIndexEvent &event);
    QCoro::Task<> on(const sql::events::RefreshEvent &event);
    QCoro::Task<> on(const sql::events::DeleteDatabaseEvent &event);
    QCoro::Task<> on(const sql::events::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const sql::events::UploadQiNiuEvent &event);
    QCoro::Task<> on(const sql::events::InitDatabaseListEvent &event);

    /// Whether the server of a MySQL source may be contacted: it is among the saved
    /// connections, the user agreed to it before, or agrees now. Spreadsheets need no
    /// question. The element panels ask it too before they read a label's server.
    QCoro::Task<bool> agreeToServer(zuno::editor::DataSource source) override;

    /// The address a spreadsheet on this computer was uploaded to while the editor is open, as
    /// long as the file at that path still has the uploaded contents; none for a file that has
    /// not left the computer (the connect dialog asks before it does).
    std::optional<QString> uploadedAddress(const QString &file) const;

private:
    struct Contents
    {
        QStringList tables;
        QStringList columns;
        QList<QStringList> rows;
    };

    /// The sheets or tables of a source with the columns and rows of the first; a MySQL server
    /// the user has not agreed to yet is asked about first (declined: nothing is read).
    QCoro::Task<Contents> readSource(zuno::editor::DataSource source);
    /// The columns and rows of one sheet or table.
    QCoro::Task<Contents> readTable(zuno::editor::DataSource source, QString table, bool withColumns);

    /// A new choice or connection starts: the last error text goes, so that a failure of this
    /// one is said again even when its text is the same.
    void forgetError();
    /// Emits the error text of the error being handled, a workbook's after the notice that the
    /// file may be damaged (none for an expired sign-in: the loading text is only cleared).
    void failed();

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    SqlHooks m_hooks;
    /// "host:port" of the servers the user agreed to while the editor is open.
    QStringList m_agreedServers;
    /// Counts the choices of a connection or a sheet or table: only the latest one's read is
    /// shown, and a refresh's rows only while no choice came after it.
    quint64 m_readCount = 0;
    /// Counts the spreadsheet picks: only the latest pick's upload sets its address.
    quint64 m_pickCount = 0;
    /// The addresses of the uploaded spreadsheets by path and contents: a file picked again is
    /// not uploaded again.
    QHash<QByteArray, QString> m_uploads;
};

} // namespace tessivane
