/*
 * Drives the cloud template screen: each event handler reads the current state, calls the resource
 * repository or the object storage client, and emits new states built with copyWith, progress and
 * error. Folder loads, page loads and searches each take a number from their own counter, and an
 * answer whose number is no longer the latest is dropped, so only the last request of a kind
 * reaches the screen. Uploading is a chain of events: picking and reading the file, the storage
 * grant, the preview image, the template file, then saving the record, with a cover step when the
 * save is answered with 405. Short notices go through injected callbacks.
 */
#include "feature/cloud/template/cloud_template_main_bloc.h"

#include "exception/api_response_exception.h"
#include "exception/app_exception.h"
#include "model/remote/http_client_exception.h"
#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/remote/object_storage_client.h"
#include "model/repository/resource_repository.h"
#include "util/file_utils.h"
#include "util/string_util.h"
#include "widget/toast_holder.h"

#include <log_util/log_util.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/encrypt_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace tessivane {

namespace EncryptUtils = zuno::editor::EncryptUtils;
namespace StringExt = zuno::editor::StringExt;

namespace {

/// The call with its answer dropped, for a step that only needs it to succeed.
template<typename T>
QCoro::Task<> answered(QCoro::Task<T> call)
{
    // Any exception from the call comes out here and so reaches whoever awaits this task, which
    // settled's catch relies on.
    co_await call;
}

// Callable only inside a catch handler: the bare throw rethrows the exception being handled, and
// with none being handled the program ends. Logs at debug level as "where -> message".
void logFailure(const char *where)
{
    try {
        throw;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(),
                   QStringLiteral("%1 -> %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
    } catch (...) {
        LogUtil::d(lcApp(), QStringLiteral("%1 -> unknown error").arg(QLatin1String(where)));
    }
}

/// The text of the error being handled, as a download failure shows it.
QString currentErrorText()
{
    // Same precondition as logFailure; handlers are tried in order, so the application and HTTP
    // errors are matched before the generic std::exception.
    try {
        throw;
    } catch (const AppException &e) {
        return e.message();
    } catch (const HttpClientException &e) {
        // A refusal by the server reads as its status, as for a non-200 success.
        if (e.kind() == HttpErrorKind::BadResponse && e.response()) {
            // For example a 403 answer gives "Code: 403".
            return QStringLiteral("Code: %1").arg(e.response()->statusCode);
        }
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

/// A clearable field's new value: `value`, or cleared for none.
template<typename T>
zuno::Optional<T> clearable(const std::optional<T> &value)
{
    // A std::nullopt leaves the Optional empty, which clears the field, as selectFolderId needs
    // when there is no folder to choose.
    zuno::Optional<T> out;
    out.value = value;
    return out;
}

} // namespace

// The plain notice also uses the success toast.
CloudTemplateNotices CloudTemplateNotices::standard()
{
    return CloudTemplateNotices{
        .warn = [](const QString &text) { ToastHolder::warn(text); },
        .success = [](const QString &text) { ToastHolder::success(text); },
        .plain = [](const QString &text) { ToastHolder::success(text); },
    };
}

CloudTemplateMainBloc::CloudTemplateMainBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                                             CloudTemplateNotices notices)
    : Bloc(cloud_template::CloudTemplateMainState{})
    , m_resourceRepository(std::move(resourceRepository))
    , m_notices(std::move(notices))
{}

// Formats with the shortest text that reads back as the same double and adds ".0" to whole
// numbers: 40.0 gives "40", then "40.0"; 12.5 stays "12.5". Texts with an exponent, and nan or inf
// (found by their 'e', 'n' or 'i'), are left alone.
QString CloudTemplateMainBloc::sizeText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString CloudTemplateMainBloc::suggestedFileName(const TemplateData &templateData)
{
    const QString fileWeb = templateData.fileWeb;
    // The storage key stands in only for a template without a usable name.
    QString key = QFileInfo(QUrl(fileWeb).path()).completeBaseName();
    // When the parsed URL path yields no base name, the text after the last '/' of the raw string
    // is tried; for "a/b/label.x" either way gives "label".
    if (key.isEmpty()) {
        key = QFileInfo(fileWeb.mid(fileWeb.lastIndexOf(QLatin1Char('/')) + 1)).completeBaseName();
    }
    // The key, or "template" if it too is unusable, becomes the fallback name; the final call
    // pairs the template's own name with the URL's extension, "tkvq" being given to urlExtension
    // as its default.
    const QString fallback = StringUtil::safeFileName(key, QString(), QStringLiteral("template"));
    return StringUtil::safeFileName(templateData.name, StringUtil::urlExtension(fileWeb, QStringLiteral("tkvq")),
                                    fallback);
}

// Returns the first of the download and documents locations that exists as a directory, else the
// home directory.
QString CloudTemplateMainBloc::downloadFolder()
{
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::homePath();
}

QString CloudTemplateMainBloc::userId() const
{
    // Empty when no client entity is set; the repository calls then receive the empty text.
    return state().clientEntity ? state().clientEntity->userId : QString();
}

void CloudTemplateMainBloc::failed()
{
    // Must run inside a catch handler, as std::current_exception is read; when no text can be made
    // from the exception the error state gets none.
    if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        emitState(state().error(*text));
    } else {
        emitState(state().error(std::nullopt));
    }
}

// Called after a template is renamed or deleted, when the shown list may have changed.
void CloudTemplateMainBloc::refresh()
{
    // What is on screen comes again: search results, or the folder's page.
    if (state().showsSearch()) {
        add(cloud_template::SearchClickEvent{});
    } else {
        add(cloud_template::GetUserTemplateListEvent{});
    }
}

// Shows the processing text, runs the call and reports any failure through failed, yielding false.
// On success the progress text stays, and the caller's next step, usually a reload, ends it.
QCoro::Task<bool> CloudTemplateMainBloc::settled(std::function<QCoro::Task<>()> call)
{
    emitState(state().progress(S::current().processing()));
    try {
        // The call is made inside the try so a throw while starting it is caught as well as one
        // while awaiting it.
        QCoro::Task<> pending = call();
        co_await pending;
    } catch (...) {
        failed();
        co_return false;
    }
    co_return true;
}

// ---- folders

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::ClientEntityChangeEvent &event)
{
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    co_return;
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::GetFolderListEvent &)
{
    emitState(state().progress(S::current().processing()));
    // Each load takes a new number; a later GetFolderListEvent raises the counter and makes this
    // one's answer stale.
    const quint64 load = ++m_folderLoads;
    QList<FolderData> folders;
    try {
        QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getUserClassList(userId());
        folders = co_await loading;
    } catch (...) {
        // A failure is shown only for the latest load; an older one fails silently.
        if (load == m_folderLoads) {
            failed();
        }
        co_return;
    }
    if (load != m_folderLoads) {
        // A later reload answers for this one.
        co_return;
    }
    std::optional<QString> selected;
    const std::optional<QString> previous = state().selectFolderId;
    // The previous choice is kept if the new list still has it, else the first folder is chosen:
    // with B chosen from A, B, a reload giving A, B, C keeps B; one giving A, C picks A.
    if (previous
        && std::any_of(folders.cbegin(), folders.cend(), [&previous](const FolderData &folder) {
               return folder.folderId == *previous;
           })) {
        selected = previous;
    } else if (!folders.isEmpty()) {
        selected = folders.first().folderId;
    }
    emitState(state().copyWith({.folderList = folders, .selectFolderId = clearable(selected)}));
    // The template load that follows ends the progress text; with no folder it is ended here.
    if (selected) {
        add(cloud_template::GetUserTemplateListEvent{});
    } else {
        emitState(state().progress(std::nullopt));
    }
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::CreateFolderSaveEvent &event)
{
    // An empty name shows the input hint and sends nothing.
    if (event.name.isEmpty()) {
        emitState(state().error(S::current().folder_input_hint()));
        co_return;
    }
    QCoro::Task<bool> adding = settled(
        [&] { return m_resourceRepository->addUserClass(event.name, userId()); });
    if (!co_await adding) {
        co_return;
    }
    // Reloading the folders also reloads the chosen folder's templates.
    add(cloud_template::GetFolderListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::FolderRenameSaveEvent &event)
{
    if (event.name.isEmpty()) {
        emitState(state().error(S::current().folder_input_hint()));
        co_return;
    }
    QCoro::Task<bool> renaming = settled(
        [&] { return m_resourceRepository->editUserClass(event.folderId, event.name, userId()); });
    if (!co_await renaming) {
        co_return;
    }
    add(cloud_template::GetFolderListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::FolderDeleteEvent &event)
{
    QCoro::Task<bool> deleting = settled(
        [&] { return m_resourceRepository->delUserClass(event.folderId, userId()); });
    if (!co_await deleting) {
        co_return;
    }
    // The deleted folder is removed locally instead of reloading the list.
    QList<FolderData> folders = state().folderList;
    folders.removeIf(
        [&event](const FolderData &folder) { return folder.folderId == event.folderId; });
    emitState(state().copyWith({.folderList = folders}).progress(std::nullopt));
    // Deleting a folder other than the one shown needs nothing more.
    if (state().selectFolderId != event.folderId) {
        co_return;
    }
    // The folder shown is gone: later uploads and reloads must not aim at it.
    if (folders.isEmpty()) {
        // Raising the page counter makes any page load still running for the deleted folder stale.
        ++m_pageLoads;
        emitState(state().copyWith({.selectFolderId = zuno::Optional<QString>(),
                                    .cloudTemplateData = CloudTemplateData(),
                                    .page = 1,
                                    .pageLoadCount = state().pageLoadCount + 1}));
        co_return;
    }
    // Otherwise the first remaining folder is shown from page 1.
    emitState(state().copyWith(
        {.selectFolderId = zuno::Optional<QString>(folders.first().folderId), .page = 1}));
    add(cloud_template::GetUserTemplateListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::SelectFolderEvent &event)
{
    // Compared before the state changes: choosing the folder already shown clears the search and
    // resets the page without a reload.
    const bool changed = state().selectFolderId != event.folder.folderId;
    // A chosen folder ends the search on screen: the grid shows the folder, whatever text is
    // left in the search field.
    emitState(state().copyWith({.selectFolderId = zuno::Optional<QString>(event.folder.folderId),
                                .searchTemplateList = zuno::Optional<QList<TemplateData>>(),
                                .page = 1}));
    if (changed) {
        add(cloud_template::GetUserTemplateListEvent{});
    }
    co_return;
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::SelectSortModelEvent &event)
{
    // A new order reloads the current page; the page number is kept.
    emitState(state().copyWith({.sortModel = zuno::Optional<SortModel>(event.sortModel)}));
    add(cloud_template::GetUserTemplateListEvent{});
    co_return;
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::PageChangeEvent &event)
{
    emitState(state().copyWith({.page = event.page}));
    add(cloud_template::GetUserTemplateListEvent{});
    co_return;
}

// ---- pages and search

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::GetUserTemplateListEvent &)
{
    const std::optional<QString> folderId = state().selectFolderId;
    if (state().clientEntity && !folderId && state().showsSearch()) {
        // No folder while search results show: the reload is the search's.
        add(cloud_template::SearchClickEvent{});
        co_return;
    }
    // Without a user, or with no folder outside a search, nothing is asked and the error text is
    // shown.
    if (!state().clientEntity || !folderId) {
        emitState(state().error(noUserOrFolderText()));
        co_return;
    }
    // Same stale-answer rule as folder loads, on its own counter, which folder deletion also
    // raises.
    const quint64 load = ++m_pageLoads;
    CloudTemplateData data;
    try {
        QCoro::Task<CloudTemplateData> loading
            = m_resourceRepository->getUserTemplateList(*folderId,
                                                        orderOf(state().sortModel),
                                                        state().page,
                                                        userId());
        data = co_await loading;
    } catch (...) {
        if (load == m_pageLoads) {
            failed();
        }
        co_return;
    }
    if (load != m_pageLoads) {
        // Another folder, page or order was asked for meanwhile.
        co_return;
    }
    if (data.templateList.isEmpty() && data.count > 0 && state().page > 1) {
        // The page emptied (its last template was deleted or moved away): the last page that
        // still has templates is shown instead of an empty folder.
        const int last = int((data.count + kPageSize - 1) / kPageSize);
        // With a page size of 20, count 45 gives last = (45 + 19) / 20 = 3, so an empty page 5
        // moves to min(3, 4) = 3. The min makes the page fall on each retry, so retries end by
        // page 1; a count of 0 skips this and shows the empty folder.
        emitState(state().copyWith({.page = std::min(last, state().page - 1)}));
        add(cloud_template::GetUserTemplateListEvent{});
        co_return;
    }
    // Each applied page raises pageLoadCount, so a new load differs from the last in that field
    // even when its data is equal.
    emitState(state()
                  .copyWith({.cloudTemplateData = data, .pageLoadCount = state().pageLoadCount + 1})
                  .progress(std::nullopt));
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::SearchChangeEvent &event)
{
    emitState(state().copyWith({.keyword = event.keyword}));
    co_return;
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::SearchClickEvent &)
{
    const QString keyword = state().keyword;
    // Raised before the empty check, so clearing the keyword also makes a running search stale.
    const quint64 search = ++m_searches;
    if (keyword.isEmpty()) {
        // An empty keyword leaves the search: the first folder, not the one chosen before, is
        // shown from page 1.
        const std::optional<QString> first = state().folderList.isEmpty()
                                                 ? std::nullopt
                                                 : std::optional(
                                                     state().folderList.first().folderId);
        emitState(state().copyWith({.selectFolderId = clearable(first),
                                    .searchTemplateList = zuno::Optional<QList<TemplateData>>(),
                                    .page = 1}));
        add(cloud_template::GetUserTemplateListEvent{});
        co_return;
    }
    // With no folder chosen, later reloads through GetUserTemplateListEvent go to the search while
    // showsSearch holds.
    emitState(state()
                  .copyWith({.selectFolderId = zuno::Optional<QString>()})
                  .progress(S::current().processing()));
    QList<TemplateData> found;
    try {
        QCoro::Task<QList<TemplateData>> searching
            = m_resourceRepository->searchPrivateList(keyword, userId());
        found = co_await searching;
    } catch (...) {
        if (search == m_searches) {
            failed();
        }
        co_return;
    }
    // A newer search, or a cleared keyword, overtook this one.
    if (search != m_searches) {
        co_return;
    }
    emitState(state()
                  .copyWith({.searchTemplateList = zuno::Optional<QList<TemplateData>>(found)})
                  .progress(std::nullopt));
}

// ---- operations on one template

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateRenameSaveEvent &event)
{
    if (event.name.isEmpty()) {
        // A missing name is a warning notice, not an error state, and no progress text is shown.
        if (m_notices.warn) {
            m_notices.warn(S::current().label_input_hint());
        }
        co_return;
    }
    QCoro::Task<bool> renaming = settled([&] {
        // Template ids are numeric and sent as decimal text.
        return m_resourceRepository->editUserTemplateName(QString::number(
                                                              event.templateData.templateId),
                                                          event.name,
                                                          userId());
    });
    if (!co_await renaming) {
        co_return;
    }
    refresh();
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateDeleteEvent &event)
{
    QCoro::Task<bool> deleting = settled([&] {
        return m_resourceRepository->delUserTemplate(QString::number(event.templateData.templateId),
                                                     userId());
    });
    if (!co_await deleting) {
        co_return;
    }
    refresh();
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateMoveEvent &event)
{
    QCoro::Task<bool> moving = settled([&] {
        return m_resourceRepository->moveUserTemplate(QString::number(event.templateData.templateId),
                                                      event.folder.folderId,
                                                      userId());
    });
    if (!co_await moving) {
        co_return;
    }
    // After a move the page is reloaded; if the move emptied it, the page load steps back to an
    // earlier page.
    add(cloud_template::GetUserTemplateListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateCopyEvent &event)
{
    QCoro::Task<bool> copying = settled([&] {
        return m_resourceRepository->copyUserTemplate(event.folder.folderId,
                                                      QString::number(event.templateData.templateId),
                                                      event.name,
                                                      userId());
    });
    if (!co_await copying) {
        co_return;
    }
    // Progress ends before the success notice shows.
    emitState(state().progress(std::nullopt));
    if (m_notices.success) {
        m_notices.success(S::current().copy_success());
    }
    add(cloud_template::GetUserTemplateListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateDownloadEvent &event)
{
    // The preparing text stays while the save dialog is open; cancelling the dialog only clears
    // the text.
    emitState(state().progress(S::current().preparing()));
    const QString fileWeb = event.templateData.fileWeb;
    // Proposes the download folder joined with the suggested file name.
    const std::optional<QString> path
        = FileUtils::saveFile(m_dialogParent, S::current().select_output_file(),
                              QDir(downloadFolder()).filePath(suggestedFileName(event.templateData)));
    if (!path) {
        emitState(state().progress(std::nullopt));
        co_return;
    }
    try {
        QCoro::Task<> downloading
            = m_resourceRepository->download(fileWeb, *path, [this](double fraction) {
                  // Fractions outside 0 to 1 are clamped and the percent is truncated: 0.456 shows
                  // 45.
                  const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100);
                  emitState(state().progress(S::current().downloading(percent)));
              });
        co_await downloading;
    } catch (...) {
        // Both helpers rethrow the exception being handled, so they must stay inside this catch.
        logFailure("cloud templates: download");
        emitState(state().error(S::current().download_fail(currentErrorText())));
        co_return;
    }
    // Whether or not the server told the length: the file is in place now.
    emitState(state().progress(std::nullopt));
    if (m_notices.plain) {
        m_notices.plain(S::current().download_success());
    }
}

// ---- the upload of a template file from disk

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateUploadEvent &)
{
    const std::optional<QString> picked = FileUtils::openTemplate(m_dialogParent);
    if (!picked) {
        co_return;
    }
    QString reason;
    QString plainPath = *picked;
    // An enciphered file is first deciphered into the template folder; the picked path is kept for
    // the upload and the plain one for reading.
    if (StringExt::isEncryptFile(*picked)) {
        plainPath = EncryptUtils::xmlDecryption(*picked,
                                                StringUtil::getTemplatePath(false),
                                                &reason);
        if (plainPath.isEmpty()) {
            emitState(state().error(S::current().print_template_read_fail(reason)));
            co_return;
        }
    }
    // A preview image is drawn from the plain file into the image folder; an empty path means it
    // could not be drawn.
    QCoro::Task<QString> rendering
        = zuno::editor::FileReadWriteUtils::uploadTemplateGenerateCanvasImage(
            StringUtil::getImagePath(), plainPath, &reason);
    const QString imagePath = co_await rendering;
    if (imagePath.isEmpty()) {
        // A damaged file, or an enciphered one whose extension is not recognised.
        emitState(state().error(S::current().print_template_read_fail(reason)));
        co_return;
    }
    // imageFile is the preview, templateFile the file as picked (enciphered or not) and decodeFile
    // the readable copy; the next events read them from the state.
    emitState(state().copyWith(
        {.imageFile = imagePath, .templateFile = *picked, .decodeFile = plainPath}));
    add(cloud_template::GetQiNiuTokenEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::GetQiNiuTokenEvent &)
{
    emitState(state().progress(S::current().upload()));
    try {
        QCoro::Task<QiNiuData> granting = m_resourceRepository->getQiNiuToken();
        const QiNiuData grant = co_await granting;
        // Only the grant's data is kept; it is passed to both uploads that follow.
        emitState(state().copyWith({.qiNiuToken = grant.data}));
    } catch (...) {
        failed();
        co_return;
    }
    add(cloud_template::UploadImageQiNiuEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::UploadImageQiNiuEvent &)
{
    emitState(state().progress(S::current().upload()));
    QString key;
    try {
        // A new client for each upload; put yields the storage key of the stored file.
        ObjectStorageClient client;
        QCoro::Task<QString> putting = client.put(state().imageFile,
                                                  StringUtil::getImageName(),
                                                  state().qiNiuToken);
        key = co_await putting;
    } catch (...) {
        logFailure("cloud templates: preview upload");
        emitState(state().error(S::current().upload_fail()));
        co_return;
    }
    // The preview's key is kept for the save step.
    emitState(state().copyWith({.uploadImageFileName = key}).progress(std::nullopt));
    add(cloud_template::UploadTemplateQiNiuEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::UploadTemplateQiNiuEvent &)
{
    emitState(state().progress(S::current().upload()));
    const QString file = state().templateFile;
    QString key;
    try {
        ObjectStorageClient client;
        // The file as picked is uploaded, and its storage name depends on whether it is
        // enciphered.
        QCoro::Task<QString> putting = client.put(file,
                                                  StringUtil::getTemplateName(
                                                      StringExt::isEncryptFile(file)),
                                                  state().qiNiuToken);
        key = co_await putting;
    } catch (...) {
        logFailure("cloud templates: template upload");
        failed();
        co_return;
    }
    emitState(state().copyWith({.uploadTemplateFileName = key}).error(std::nullopt));
    // Both keys travel in the event; the template key is also kept in the state.
    add(cloud_template::UploadTemplateSaveEvent{key, state().uploadImageFileName});
}

// Falls back to the first folder when none is chosen, as during a search. With no user or no
// folder it shows the error and returns none, so the caller stops.
std::optional<std::pair<QString, QString>> CloudTemplateMainBloc::uploadTarget()
{
    std::optional<QString> folderId = state().selectFolderId;
    if (!folderId && !state().folderList.isEmpty()) {
        folderId = state().folderList.first().folderId;
    }
    if (!state().clientEntity || !folderId) {
        emitState(state().error(noUserOrFolderText()));
        return std::nullopt;
    }
    return std::make_pair(state().clientEntity->userId, *folderId);
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::UploadTemplateSaveEvent &event)
{
    const std::optional<std::pair<QString, QString>> target = uploadTarget();
    if (!target) {
        co_return;
    }
    emitState(state().progress(S::current().upload()));
    const QString fileName = QFileInfo(state().templateFile).fileName();
    // Only the last extension goes: "shelf.label.xml" gives "shelf.label"; a name without a dot is
    // kept whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    cloud_template::UploadTemplateModel model{name,
                                              event.templateKey,
                                              event.imageKey,
                                              QString(),
                                              QString()};
    try {
        // Width and height come from the readable copy; if reading it throws, the generic handler
        // below reports it.
        const QSizeF size = zuno::editor::DataModelAppUtils::getSize(state().decodeFile);
        model.width = sizeText(size.width());
        model.height = sizeText(size.height());
        QCoro::Task<TemplateData> adding
            = m_resourceRepository->addUserTemplateNwe(target->first,
                                                       target->second,
                                                       model.name,
                                                       model.width,
                                                       model.height,
                                                       model.imageKey,
                                                       model.templateKey);
        co_await adding;
    } catch (const ApiResponseException &e) {
        // A 405 answer does not fail the upload: the model is kept and the cover dialog is asked
        // for, so UploadTemplateCoverEvent can send the same record.
        if (e.statusCode() == 405) {
            emitState(state()
                          .copyWith({.uploadTemplateModel
                                     = zuno::Optional<cloud_template::UploadTemplateModel>(model)})
                          .error(std::nullopt));
            add(cloud_template::TemplateCoverDialogEvent{true});
        } else {
            failed();
        }
        co_return;
    } catch (...) {
        failed();
        co_return;
    }
    emitState(state().progress(std::nullopt));
    if (m_notices.success) {
        m_notices.success(S::current().upload_success());
    }
    add(cloud_template::GetUserTemplateListEvent{});
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::TemplateCoverDialogEvent &event)
{
    emitState(state().copyWith({.isShowCoverDialog = event.show}));
    co_return;
}

QCoro::Task<> CloudTemplateMainBloc::on(const cloud_template::UploadTemplateCoverEvent &)
{
    const std::optional<std::pair<QString, QString>> target = uploadTarget();
    if (!target) {
        co_return;
    }
    // Only a model kept by a 405 answer can be sent; without one nothing happens.
    const std::optional<cloud_template::UploadTemplateModel> model = state().uploadTemplateModel;
    if (!model) {
        co_return;
    }
    QCoro::Task<bool> covering = settled([&] {
        // Only success matters here, so answered drops the reply.
        return answered(m_resourceRepository->coverUserTemplate(target->first,
                                                                target->second,
                                                                model->name,
                                                                model->width,
                                                                model->height,
                                                                model->imageKey,
                                                                model->templateKey));
    });
    if (!co_await covering) {
        co_return;
    }
    // Clearing the model makes a repeated cover event do nothing.
    emitState(
        state()
            .copyWith({.uploadTemplateModel = zuno::Optional<cloud_template::UploadTemplateModel>()})
            .progress(std::nullopt));
    add(cloud_template::GetUserTemplateListEvent{});
}

} // namespace tessivane
