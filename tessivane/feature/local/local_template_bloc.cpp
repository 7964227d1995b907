/*
 * Runs the local templates page. Each event handler reads the current state, awaits the local
 * store or the cloud repository, and emits a new state. Reloading goes through load(), which pages
 * the whole list or the search result in memory. An upload is a chain of events, each adding the
 * next only on success: token, preview image, template file, then the cloud record. The chain
 * carries the record, token and folders from step to step in the state. Store failures are only
 * logged and leave the state as it is; cloud failures become error or loading texts through
 * failed() or put().
 */
#include "feature/local/local_template_bloc.h"

#include "exception/api_response_exception.h"
#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/repository/local_template_repository.h"
#include "model/repository/resource_repository.h"
#include "util/dir_holder.h"
#include "util/file_utils.h"
#include "util/string_util.h"
#include "widget/toast_holder.h"

#include <log_util/log_util.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace tessivane {

namespace EncryptUtils = zuno::editor::EncryptUtils;
namespace StringExt = zuno::editor::StringExt;

namespace {

/// Records (n - 1) × size up to n × size of `all`; empty past the end.
QList<TemplateData> pageOf(const QList<TemplateData> &all, int page, int size)
{
    // Pages count from 1, and a page below 1 is taken as page 1. With size 10, page 3 starts at
    // 20. The product is formed in qsizetype.
    const qsizetype start = qsizetype(std::max(0, page - 1)) * size;
    // Example: 25 records, page 4 → start 30 ≥ 25 → empty list.
    if (start >= all.size()) {
        return {};
    }
    // mid clips at the end: page 3 of 25 records gives the 5 records 20 to 24.
    return all.mid(start, size);
}

// Must be called inside a catch block: the bare throw below rethrows the exception being handled,
// and with none active it would call std::terminate.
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

/// Whether the file at `path` is an enciphered container that opens. A container starts with
/// its marker byte, which plain XML never does; deciphering alone would also take about one plain
/// file in a few thousand of whole-block length, whose last bytes happen to read as padding.
bool isContainer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    return bytes.startsWith(EncryptUtils::containerMarker)
           && EncryptUtils::decipher(bytes).has_value();
}

} // namespace

// The default notices route both kinds of text to ToastHolder.
LocalTemplateNotices LocalTemplateNotices::standard()
{
    return LocalTemplateNotices{
        .warn = [](const QString &text) { ToastHolder::warn(text); },
        .success = [](const QString &text) { ToastHolder::success(text); },
    };
}

LocalTemplateBloc::LocalTemplateBloc(std::shared_ptr<LocalTemplateRepository> localTemplateRepository,
                                     std::shared_ptr<ResourceRepository> resourceRepository,
                                     LocalTemplateNotices notices)
    : Bloc(local::LocalTemplateState{})
    , m_localTemplateRepository(std::move(localTemplateRepository))
    , m_resourceRepository(std::move(resourceRepository))
    , m_notices(std::move(notices))
{}

// Reads std::current_exception(), so it is only meaningful inside a catch block. When no text
// comes back, the loading text is cleared and no error is shown.
void LocalTemplateBloc::failed()
{
    if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        emitState(state().errorMsgState(*text));
    } else {
        emitState(state().loadingMsgState(std::nullopt));
    }
}

// ---- the list

QCoro::Task<> LocalTemplateBloc::load()
{
    // Page and keyword are read before any await; the emitted state is built from state() after
    // the await, so other members changed meanwhile are kept.
    const int page = state().page;
    const QString keyword = state().keyword;
    try {
        // A non-empty keyword pages the search result and empties the plain list; totalCount
        // counts all matches, not just the page.
        if (!keyword.isEmpty()) {
            QCoro::Task<QList<TemplateData>> searching
                = m_localTemplateRepository->searchLocalTemplate(keyword);
            const QList<TemplateData> found = co_await searching;
            emitState(state().copyWith({.localTemplateList = QList<TemplateData>(),
                                        .searchTemplateList = pageOf(found, page, kPageSize),
                                        .totalCount = found.size(),
                                        .loadCount = state().loadCount + 1}));
        } else {
            QCoro::Task<QList<TemplateData>> loading = m_localTemplateRepository->allLocalTemplate();
            const QList<TemplateData> all = co_await loading;
            // Each successful load raises loadCount by one, so a listener can see a reload even
            // when the lists come back equal.
            emitState(state().copyWith({.keyword = QString(),
                                        .localTemplateList = pageOf(all, page, kPageSize),
                                        .searchTemplateList = QList<TemplateData>(),
                                        .totalCount = all.size(),
                                        .loadCount = state().loadCount + 1}));
        }
    } catch (...) {
        // A failed read leaves lists, counts and loadCount untouched.
        logFailure("local templates: load");
    }
}

QCoro::Task<> LocalTemplateBloc::on(const local::GetLocalTemplateEvent &)
{
    QCoro::Task<> loading = load();
    co_await loading;
}

QCoro::Task<> LocalTemplateBloc::on(const local::PageChangeEvent &event)
{
    // The page is stored before load() because load() takes the page from the state.
    emitState(state().copyWith({.page = event.page}));
    QCoro::Task<> loading = load();
    co_await loading;
}

QCoro::Task<> LocalTemplateBloc::on(const local::SearchKeywordChangeEvent &event)
{
    // Only stores the keyword; nothing is searched until SearchLocalTemplateEvent arrives.
    emitState(state().copyWith({.keyword = event.keyword}));
    co_return;
}

QCoro::Task<> LocalTemplateBloc::on(const local::SearchLocalTemplateEvent &)
{
    // A new search always starts again at page 1.
    emitState(state().copyWith({.page = 1}));
    QCoro::Task<> loading = load();
    co_await loading;
}

QCoro::Task<> LocalTemplateBloc::on(const local::DeleteLocalTemplateEvent &event)
{
    try {
        // The record only: its template file and preview stay where they are.
        QCoro::Task<> deleting = m_localTemplateRepository->deleteLocalTemplate(
            event.templateData.id);
        co_await deleting;
    } catch (...) {
        // On failure the list is not reloaded.
        logFailure("local templates: delete");
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await loading;
}

QCoro::Task<> LocalTemplateBloc::on(const local::RenameLocalTemplateEvent &event)
{
    // An empty name only warns with the input hint; warn may be unset, hence the check.
    if (event.name.isEmpty()) {
        if (m_notices.warn) {
            m_notices.warn(S::current().label_input_hint());
        }
        co_return;
    }
    try {
        QCoro::Task<std::optional<TemplateData>> finding
            = m_localTemplateRepository->getFirstWithTemplate(event.templateData);
        std::optional<TemplateData> stored = co_await finding;
        // A record that can no longer be found is left alone, without a reload.
        if (!stored) {
            co_return;
        }
        // The stored record itself is changed: a copy made with copyWith would be added anew.
        stored->name = event.name;
        QCoro::Task<qint64> writing = m_localTemplateRepository->updateLocalTemplate(*stored);
        co_await writing;
    } catch (...) {
        logFailure("local templates: rename");
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await loading;
}

// Any exception from copying files or reading the store propagates to the caller's try block. The
// returned record is not yet saved.
QCoro::Task<TemplateData> LocalTemplateBloc::createTemplate(TemplateData source, QString name)
{
    // A copy always gets a plain file name; its bytes are the source's.
    const QString imagePath = FileUtils::copyFile(source.localImagePath, StringUtil::getImagePath());
    const QString templatePath = FileUtils::copyFile(source.localTemplatePath,
                                                     StringUtil::getTemplatePath(false));

    // Later saves and renames find a record by this number: two copies made within one
    // millisecond must not share it.
    QCoro::Task<QList<TemplateData>> loading = m_localTemplateRepository->allLocalTemplate();
    const QList<TemplateData> all = co_await loading;
    QSet<qint64> taken;
    for (const TemplateData &record : all) {
        taken.insert(record.localTemplateId);
    }
    // Example: now is 1000 ms and the last id was 1000 → 1001; if a stored record already has
    // 1001, the loop moves on to 1002.
    qint64 localTemplateId = std::max(QDateTime::currentMSecsSinceEpoch(),
                                      m_lastLocalTemplateId + 1);
    while (taken.contains(localTemplateId)) {
        ++localTemplateId;
    }
    // Remembered so that the next copy from this bloc starts above it, even within the same
    // millisecond.
    m_lastLocalTemplateId = localTemplateId;

    // The copy is a fresh single-label layout (one row, one column, no spacing), not shared, with
    // templateId and parentId 0 and matching add and update times; only size and unit come from
    // the source.
    TemplateData copy;
    copy.templateId = 0;
    copy.name = name;
    copy.parentId = 0;
    copy.width = source.width;
    copy.height = source.height;
    copy.templateUnit = source.templateUnit;
    copy.row = 1;
    copy.rowSpace = 0;
    copy.column = 1;
    copy.columnSpace = 0;
    copy.addTime = StringUtil::getCurrentTime();
    copy.updateTime = copy.addTime;
    copy.appSort = 0;
    copy.localTemplateId = localTemplateId;
    copy.isShareTemplate = false;
    copy.localTemplatePath = templatePath;
    copy.localImagePath = imagePath;
    co_return copy;
}

QCoro::Task<> LocalTemplateBloc::on(const local::CopyLocalTemplateEvent &event)
{
    // Same empty-name rule as renaming.
    if (event.name.isEmpty()) {
        if (m_notices.warn) {
            m_notices.warn(S::current().label_input_hint());
        }
        co_return;
    }
    try {
        QCoro::Task<std::optional<TemplateData>> checking
            = m_localTemplateRepository->checkLocalTemplateIsExist(event.name);
        const std::optional<TemplateData> same = co_await checking;
        // A name already in use copies nothing yet: the source and name are kept in the state and
        // the overwrite dialog opens; CoverLocalTemplate finishes the job.
        if (same) {
            emitState(state().copyWith({.isShowCoverDialog = true,
                                        .coverTemplateType = CoverTemplateType::Local,
                                        .coverLocalTemplate = event.templateData,
                                        .coverLocalTemplateName = event.name}));
            co_return;
        }
        QCoro::Task<TemplateData> creating = createTemplate(event.templateData, event.name);
        const TemplateData copy = co_await creating;
        QCoro::Task<qint64> saving = m_localTemplateRepository->saveTemplateIfNotExist(copy);
        co_await saving;
    } catch (...) {
        logFailure("local templates: copy");
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await loading;
}

// The dialog is hidden first; the source and name come from the state kept by the copy attempt,
// and without a kept source nothing happens.
QCoro::Task<> LocalTemplateBloc::on(const local::CoverLocalTemplate &)
{
    emitState(state().copyWith({.isShowCoverDialog = false}));
    const std::optional<TemplateData> source = state().coverLocalTemplate;
    const QString name = state().coverLocalTemplateName;
    if (!source) {
        co_return;
    }
    try {
        // Both files of the copy exist before the old record goes.
        QCoro::Task<TemplateData> creating = createTemplate(*source, name);
        const TemplateData copy = co_await creating;
        QCoro::Task<std::optional<TemplateData>> checking
            = m_localTemplateRepository->checkLocalTemplateIsExist(name);
        const std::optional<TemplateData> same = co_await checking;
        if (same) {
            // The clashing record is removed by its id, then the new copy is saved; a failure in
            // creating the copy leaves the old record in place.
            QCoro::Task<> deleting = m_localTemplateRepository->deleteLocalTemplate(same->id);
            co_await deleting;
        }
        QCoro::Task<qint64> saving = m_localTemplateRepository->saveTemplateIfNotExist(copy);
        co_await saving;
    } catch (...) {
        logFailure("local templates: overwrite");
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await loading;
}

QCoro::Task<> LocalTemplateBloc::on(const local::TemplateCoverDialogEvent &event)
{
    emitState(state().copyWith({.isShowCoverDialog = event.show}));
    co_return;
}

// ---- the cloud

QCoro::Task<> LocalTemplateBloc::on(const local::GetMyFolderListEvent &event)
{
    // The user, possibly null, is stored before the request, so signing out clears it at once and
    // asks for nothing.
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    if (!event.clientEntity) {
        co_return;
    }
    try {
        QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getUserClassList(
            event.clientEntity->userId);
        QList<FolderData> folders = co_await loading;
        // A reply for somebody who is no longer the user is not kept.
        if (state().clientEntity == event.clientEntity) {
            emitState(state().copyWith({.folderDataList = std::move(folders)}));
        }
    } catch (...) {
        // Only an error with a text sets errorMsg here; the loading text is not touched.
        if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
            emitState(state().copyWith({.errorMsg = zuno::Optional(*text)}));
        }
    }
}

QCoro::Task<> LocalTemplateBloc::on(const local::UploadLocalTemplateEvent &event)
{
    // Starts the upload chain: the record is kept in the state for the later steps, and the next
    // step runs as a queued event.
    emitState(state().copyWith({.templateData = event.templateData}));
    add(local::GetQiNiuTokenEvent{});
    co_return;
}

QCoro::Task<> LocalTemplateBloc::on(const local::GetQiNiuTokenEvent &)
{
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        QCoro::Task<QString> granting = CloudTemplateUpload::grantToken(m_resourceRepository);
        const QString token = co_await granting;
        // The token is kept in the state for put(); on failure the chain stops after failed().
        emitState(state().copyWith({.qiNiuToken = zuno::Optional(token)}));
    } catch (...) {
        failed();
        co_return;
    }
    add(local::UploadQiNiuImageEvent{});
}

QCoro::Task<std::optional<QString>> LocalTemplateBloc::put(QString filePath, QString key)
{
    // Shows the upload text while the file goes up. Success clears the loading text and returns
    // the stored key; failure logs, shows upload_fail and returns nothing.
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        QCoro::Task<QString> putting = CloudTemplateUpload::putFile(filePath, key,
                                                                    state().qiNiuToken);
        const QString stored = co_await putting;
        emitState(state().loadingMsgState(std::nullopt));
        co_return stored;
    } catch (...) {
        logFailure("local templates: upload");
    }
    emitState(state().errorMsgState(S::current().upload_fail()));
    co_return std::nullopt;
}

QCoro::Task<> LocalTemplateBloc::on(const local::UploadQiNiuImageEvent &)
{
    const TemplateData record = state().templateData.value_or(TemplateData());
    QCoro::Task<std::optional<QString>> putting = put(record.localImagePath,
                                                      StringUtil::getImageName());
    const std::optional<QString> key = co_await putting;
    if (!key) {
        co_return;
    }
    // The record is read again after the await so that changes made to it meanwhile are kept; the
    // earlier copy is only a fallback.
    TemplateData next = state().templateData.value_or(record);
    next.uploadTemplateImageKey = *key;
    emitState(state().copyWith({.templateData = next}));
    add(local::UploadQiNiuTemplateEvent{});
}

QCoro::Task<> LocalTemplateBloc::on(const local::UploadQiNiuTemplateEvent &)
{
    const TemplateData record = state().templateData.value_or(TemplateData());
    // Whether the file is treated as enciphered depends only on its name; isContainer tells apart
    // a file whose bytes are already an enciphered container, which goes up unchanged.
    const bool enciphered = StringExt::isEncryptFile(record.localTemplatePath);
    QString filePath = record.localTemplatePath;
    // The editor keeps its files as plain XML under enciphered names, while an object under an
    // enciphered key is deciphered when it is downloaded: such a file goes up as an enciphered
    // copy, made apart so that the working file stays as it is.
    std::unique_ptr<QTemporaryDir> scratch;
    if (enciphered && !isContainer(filePath)) {
        // The temporary folder and its copy are removed when scratch is destroyed at the end of
        // this coroutine, after put() has read the file.
        scratch = std::make_unique<QTemporaryDir>();
        QString reason;
        try {
            if (!scratch->isValid()) {
                throw FileSystemException(QStringLiteral("No temporary folder"));
            }
            filePath = FileUtils::copyFile(record.localTemplatePath,
                                           scratch->filePath(QStringLiteral("upload.tkvqs")));
            // An empty result means enciphering failed, with the cause written to reason.
            if (EncryptUtils::xmlEncryption(filePath, &reason).isEmpty()) {
                throw FileSystemException(reason);
            }
        } catch (...) {
            logFailure("local templates: encipher");
            emitState(state().errorMsgState(S::current().upload_fail()));
            co_return;
        }
    }
    QCoro::Task<std::optional<QString>> putting = put(filePath,
                                                      StringUtil::getTemplateName(enciphered));
    const std::optional<QString> key = co_await putting;
    if (!key) {
        co_return;
    }
    TemplateData next = state().templateData.value_or(record);
    next.uploadTemplateKey = *key;
    emitState(state().copyWith({.templateData = next}));
    add(local::UploadSaveEvent{});
}

QCoro::Task<std::optional<std::pair<QString, QString>>> LocalTemplateBloc::uploadTarget()
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    // With a user but no folders, the folder list is requested here; a failure stops the upload
    // through failed().
    if (user && state().folderDataList.isEmpty()) {
        // The folders of the page's start may not have come (or failed): ask for them now.
        try {
            QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getUserClassList(
                user->userId);
            QList<FolderData> folders = co_await loading;
            emitState(state().copyWith({.folderDataList = std::move(folders)}));
        } catch (...) {
            failed();
            co_return std::nullopt;
        }
    }
    // Still no user or no folder gives the fixed refusal text and no target.
    if (!user || state().folderDataList.isEmpty()) {
        emitState(state().errorMsgState(noUserOrFolderText()));
        co_return std::nullopt;
    }
    // The upload always goes to the first folder in the list, as userId and folderId.
    co_return std::make_pair(user->userId, state().folderDataList.first().folderId);
}

QCoro::Task<> LocalTemplateBloc::on(const local::UploadSaveEvent &)
{
    // Create makes a new cloud template; a name clash comes back as status 405 below.
    emitState(state().loadingMsgState(S::current().upload()));
    QCoro::Task<> writing = writeCloudTemplate(CloudTemplateUpload::Write::Create);
    co_await writing;
}

QCoro::Task<> LocalTemplateBloc::on(const local::UploadTemplateCoverEvent &)
{
    // Replacing a cloud template hides the dialog and shows the processing text before writing
    // over the folder's template of that name.
    emitState(state().copyWith({.isShowCoverDialog = false}));
    emitState(state().loadingMsgState(S::current().processing()));
    QCoro::Task<> writing = writeCloudTemplate(CloudTemplateUpload::Write::Cover);
    co_await writing;
}

QCoro::Task<> LocalTemplateBloc::writeCloudTemplate(CloudTemplateUpload::Write write)
{
    using Write = CloudTemplateUpload::Write;
    QCoro::Task<std::optional<std::pair<QString, QString>>> targeting = uploadTarget();
    const std::optional<std::pair<QString, QString>> target = co_await targeting;
    if (!target) {
        co_return;
    }
    const TemplateData record = state().templateData.value_or(TemplateData());
    try {
        QCoro::Task<TemplateData> writing = CloudTemplateUpload::writeTemplate(
            m_resourceRepository, write, target->first, target->second, record.name, record);
        co_await writing;
    } catch (const ApiResponseException &e) {
        // A clash on Create opens the overwrite dialog with the Cloud type, distinct from the
        // Local type the copy path sets. Any other status, or a clash while replacing, goes
        // through failed().
        if (write == Write::Create && e.statusCode() == 405) {
            // The folder holds a template of that name: the user decides whether to replace it.
            emitState(state().errorMsgState(std::nullopt));
            emitState(state().copyWith(
                {.isShowCoverDialog = true, .coverTemplateType = CoverTemplateType::Cloud}));
        } else {
            failed();
        }
        co_return;
    } catch (...) {
        failed();
        co_return;
    }
    // Success clears the loading text; the notice reads upload_success for a new template and
    // add_success for a replacement.
    emitState(state().loadingMsgState(std::nullopt));
    if (m_notices.success) {
        m_notices.success(write == Write::Create ? S::current().upload_success()
                                                 : S::current().add_success());
    }
}

} // namespace tessivane
