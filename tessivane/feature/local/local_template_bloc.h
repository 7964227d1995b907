#pragma once

#include "common/bloc.h"
#include "model/repository/cloud_template_upload.h"
#include "feature/local/local_template_event.h"
#include "feature/local/local_template_state.h"
#include "tessivane_export.h"

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class LocalTemplateRepository;
class ResourceRepository;

/// The short notices the local templates state machine shows (`standard()` uses the window's
/// notices; tests record them).
struct TESSIVANE_EXPORT LocalTemplateNotices
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> success;

    static LocalTemplateNotices standard();
};

/// The logic of the local templates page: the records kept on this computer ten to a page, the
/// newest first, searched by name; copies under a new name (asking before one replaces a record
/// of that name), renames and deletes; and the upload of a record's preview and template file
/// into the signed-in user's first cloud folder (asking before it replaces a cloud template of
/// that name).
class TESSIVANE_EXPORT LocalTemplateBloc final
    : public Bloc<LocalTemplateBloc, local::LocalTemplateEvent, local::LocalTemplateState>
{
public:
    LocalTemplateBloc(std::shared_ptr<LocalTemplateRepository> localTemplateRepository,
                      std::shared_ptr<ResourceRepository> resourceRepository,
                      LocalTemplateNotices notices = LocalTemplateNotices::standard());

    static constexpr int kPageSize = 10;
    /// The refusal of an upload with nobody signed in or no cloud folder to put it in.
    static QString noUserOrFolderText() { return QStringLiteral("userId or folderId is null"); }

    QCoro::Task<> on(const local::GetLocalTemplateEvent &event);
    QCoro::Task<> on(const local::PageChangeEvent &event);
    QCoro::Task<> on(const local::SearchKeywordChangeEvent &event);
    QCoro::Task<> on(const local::SearchLocalTemplateEvent &event);
    QCoro::Task<> on(const local::DeleteLocalTemplateEvent &event);
    QCoro::Task<> on(const local::RenameLocalTemplateEvent &event);
    QCoro::Task<> on(const local::CopyLocalTemplateEvent &event);
    QCoro::Task<> on(const local::CoverLocalTemplate &event);
    QCoro::Task<> on(const local::GetMyFolderListEvent &event);
    QCoro::Task<> on(const local::UploadLocalTemplateEvent &event);
    QCoro::Task<> on(const local::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const local::UploadQiNiuImageEvent &event);
    QCoro::Task<> on(const local::UploadQiNiuTemplateEvent &event);
    QCoro::Task<> on(const local::UploadSaveEvent &event);
    QCoro::Task<> on(const local::UploadTemplateCoverEvent &event);
    QCoro::Task<> on(const local::TemplateCoverDialogEvent &event);

private:
    /// Loads the current page; store failures leave the state as it is.
    QCoro::Task<> load();
    /// A new record for a copy of `source` named `name`, with fresh copies of its files.
    QCoro::Task<TemplateData> createTemplate(TemplateData source, QString name);
    /// Puts a file of the running upload into the object storage; none after a failure (shown).
    QCoro::Task<std::optional<QString>> put(QString filePath, QString key);
    /// The user and first folder an upload goes to: the folders are loaded when none are known.
    QCoro::Task<std::optional<std::pair<QString, QString>>> uploadTarget();
    /// Makes the cloud template of the uploaded record in the upload's folder: a new one (asking
    /// before one replaces a template of that name) or over the folder's one of that name.
    QCoro::Task<> writeCloudTemplate(CloudTemplateUpload::Write write);
    /// Emits the error text of the error being handled (none for an expired sign-in).
    void failed();

    std::shared_ptr<LocalTemplateRepository> m_localTemplateRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
    LocalTemplateNotices m_notices;
    /// The `localTemplateId` given to the last copy.
    qint64 m_lastLocalTemplateId = 0;
};

} // namespace tessivane
