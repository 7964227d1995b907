#pragma once

#include "common/bloc.h"
#include "feature/cloud/template/cloud_template_main_event.h"
#include "feature/cloud/template/cloud_template_main_state.h"
#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class ResourceRepository;

/// The short notices the cloud template manager shows (`standard()` uses the window's notices;
/// tests record them). `plain` is the unstyled one of a finished download.
struct TESSIVANE_EXPORT CloudTemplateNotices
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> success;
    std::function<void(const QString &text)> plain;

    static CloudTemplateNotices standard();
};

/// The logic of the cloud template manager: the signed-in user's template folders (create,
/// rename, delete), one page of ten templates of the selected folder in the server's sort
/// order, a search over all of the user's cloud templates, rename / move / copy / delete of a
/// template, the download of its file to a place the user picks, and the upload of a template
/// file from disk into the selected folder (asking before it replaces a template of that name).
///
/// Handlers run concurrently; each kind of load (folders, page, search) counts its starts, and
/// a result that a later load of its kind has superseded is dropped.
class TESSIVANE_EXPORT CloudTemplateMainBloc final
    : public Bloc<CloudTemplateMainBloc,
                  cloud_template::CloudTemplateMainEvent,
                  cloud_template::CloudTemplateMainState>
{
public:
    explicit CloudTemplateMainBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                                   CloudTemplateNotices notices = CloudTemplateNotices::standard());

    static constexpr int kPageSize = 10;
    /// The refusal of a load or upload with nobody signed in or no folder to use.
    static QString noUserOrFolderText() { return QStringLiteral("userId or folderId is null"); }
    /// A label size as sent to the service: the shortest text that reads back as the same
    /// number, always with a fraction ("100.0", "62.5").
    static QString sizeText(double value);
    /// The file name a download suggests: the template's name made safe for the file system,
    /// with the extension of its file's address ("tkvq" when it has none); the address's name
    /// stands in for an empty one.
    static QString suggestedFileName(const TemplateData &templateData);
    /// Where the save dialog of a download opens: the user's downloads folder, else the
    /// documents folder, else the home folder.
    static QString downloadFolder();

    /// The window the file dialogs belong to (none in tests).
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    QCoro::Task<> on(const cloud_template::ClientEntityChangeEvent &event);
    QCoro::Task<> on(const cloud_template::GetFolderListEvent &event);
    QCoro::Task<> on(const cloud_template::CreateFolderSaveEvent &event);
    QCoro::Task<> on(const cloud_template::FolderRenameSaveEvent &event);
    QCoro::Task<> on(const cloud_template::FolderDeleteEvent &event);
    QCoro::Task<> on(const cloud_template::SelectFolderEvent &event);
    QCoro::Task<> on(const cloud_template::SelectSortModelEvent &event);
    QCoro::Task<> on(const cloud_template::SearchChangeEvent &event);
    QCoro::Task<> on(const cloud_template::SearchClickEvent &event);
    QCoro::Task<> on(const cloud_template::GetUserTemplateListEvent &event);
    QCoro::Task<> on(const cloud_template::PageChangeEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateRenameSaveEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateMoveEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateCopyEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateDeleteEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateDownloadEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateUploadEvent &event);
    QCoro::Task<> on(const cloud_template::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const cloud_template::UploadImageQiNiuEvent &event);
    QCoro::Task<> on(const cloud_template::UploadTemplateQiNiuEvent &event);
    QCoro::Task<> on(const cloud_template::UploadTemplateSaveEvent &event);
    QCoro::Task<> on(const cloud_template::TemplateCoverDialogEvent &event);
    QCoro::Task<> on(const cloud_template::UploadTemplateCoverEvent &event);

private:
    /// Emits the error text of the error being handled (none for an expired sign-in).
    void failed();
    /// Shows the busy note and runs one call to the service; false once its failure has been shown.
    QCoro::Task<bool> settled(std::function<QCoro::Task<>()> call);
    /// The search again while a search text is set, else the page of the selected folder.
    void refresh();
    /// The user and the folder an upload goes to, or none after showing the refusal.
    std::optional<std::pair<QString, QString>> uploadTarget();
    QString userId() const;

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    CloudTemplateNotices m_notices;
    QPointer<QWidget> m_dialogParent;
    quint64 m_folderLoads = 0;
    quint64 m_pageLoads = 0;
    quint64 m_searches = 0;
};

} // namespace tessivane
