// Saving a design to the cloud: the preview picture and the enciphered template file go into
// object storage with a granted token, then the web service saves over the design's cloud
// template or creates one in the user's first template folder (asking before it overwrites a
// template of the same name). One cloud save runs at a time.
#include "feature/editor/bloc/editor_bloc.h"

#include "exception/api_response_exception.h"
#include "model/repository/cloud_template_upload.h"
#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "util/string_util.h"

#include <zuno_editor/file/encrypt_utils.h>

namespace tessivane {

namespace {

/// Whether the save goes over the design's own cloud template (else it creates one).
bool savesOver(const editor::EditorState &state)
{
    const TemplateData design = state.templateData.value_or(TemplateData());
    return !design.isShareTemplate && design.templateId != 0 && state.cloudTemplateName.isEmpty();
}

QString userIdOf(const editor::EditorState &state)
{
    return state.clientEntity ? state.clientEntity->userId : QString();
}

/// `design` as the cloud template `stored` that a save wrote: its size stays in millimetres and
/// its unit as it is, since the reply gives the size in the design's unit and no unit.
TemplateData asStored(TemplateData design, const TemplateData &stored)
{
    design.templateId = stored.templateId;
    design.parentId = stored.parentId;
    design.name = stored.name;
    design.imageAddress = stored.imageAddress;
    design.fileWeb = stored.fileWeb;
    design.addTime = stored.addTime;
    design.updateTime = stored.updateTime;
    design.isShareTemplate = false;
    return design;
}

} // namespace

void EditorBloc::cloudSaveFailed(const QString &text)
{
    m_cloudSaving = false;
    emitState(state().errorMsgState(text));
}

void EditorBloc::cloudSaveFailed()
{
    m_cloudSaving = false;
    failed();
}

QString EditorBloc::cloudSaveName() const
{
    return state().cloudTemplateName.isEmpty() ? state().templateData.value_or(TemplateData()).name
                                               : state().cloudTemplateName;
}

std::optional<QString> EditorBloc::firstTemplateFolder()
{
    if (state().templateFolderList.isEmpty()) {
        notice(m_notices.error, S::current().editor_folder_empty());
        return std::nullopt;
    }
    return state().templateFolderList.first().folderId;
}

QCoro::Task<std::optional<QString>> EditorBloc::loadTemplateFolder()
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (state().templateFolderList.isEmpty() && user) {
        // The list is asked for when the user signs in; a save right after signing in can come
        // before it arrives, and the user does have folders.
        QCoro::Task<bool> fetching = fetchTemplateFolders(user->userId);
        if (!co_await fetching) {
            co_return std::nullopt;
        }
    }
    co_return firstTemplateFolder();
}

QCoro::Task<bool> EditorBloc::fetchTemplateFolders(QString userId)
{
    try {
        QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getUserClassList(userId);
        QList<FolderData> folders = co_await loading;
        emitState(state().templateFolderListState(std::move(folders)));
    } catch (...) {
        failed();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> EditorBloc::on(const editor::EditorGetMyFolderListEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    QCoro::Task<bool> fetching = fetchTemplateFolders(user->userId);
    co_await fetching;
}

QCoro::Task<> EditorBloc::on(const editor::SaveCloudTemplateEvent &event)
{
    emitState(state().copyWith({.cloudTemplateName = event.name}));
    add(editor::EditorSaveTemplateEvent{false});
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::EditorSaveTemplateEvent &event)
{
    if (m_cloudSaving) {
        // Its files, token and keys would mix with the running save's.
        notice(m_notices.warn, S::current().editor_save_running());
        co_return;
    }
    emitState(state().copyWith({.saveTemplateType = SaveTemplateType::Cloud,
                                .isBackAction = event.isBackAction,
                                .isSaveSuccess = false}));
    const QPointer<Controller> held = controller();
    if (!held || held->getElementList().isEmpty()) {
        notice(m_notices.error, S::current().editor_save_empty());
        co_return;
    }
    if (refuseUnopenedSave()) {
        co_return;
    }
    m_cloudSaving = true;
    // A new template needs a folder: known now, before anything is uploaded.
    if (!savesOver(state())) {
        QCoro::Task<std::optional<QString>> finding = loadTemplateFolder();
        if (!co_await finding || !stillOpen(held)) {
            m_cloudSaving = false;
            co_return;
        }
    }
    QString imagePath;
    QString templatePath;
    try {
        QCoro::Task<QString> rendering = state().getCanvasImage();
        imagePath = co_await rendering;
        if (!stillOpen(held)) {
            m_cloudSaving = false;
            co_return;
        }
        templatePath = state().getTemplateFile();
        // The file is written under an enciphered name and enciphered in place for the upload.
        QString reason;
        if (zuno::editor::EncryptUtils::xmlEncryption(templatePath, &reason).isEmpty()) {
            throw editor::EditorFileException(reason);
        }
    } catch (const std::exception &e) {
        m_cloudSaving = false;
        notice(m_notices.error, S::current().editor_save_fail(QString::fromUtf8(e.what())));
        co_return;
    }
    emitState(state().copyWith({.templateImageFilePath = imagePath,
                                .templateXmlFilePath = templatePath,
                                .loadMsg = zuno::Optional(S::current().uploading())}));
    add(editor::GetQiNiuTokenEvent{});
}

QCoro::Task<> EditorBloc::on(const editor::GetQiNiuTokenEvent &)
{
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        QCoro::Task<QString> granting = CloudTemplateUpload::grantToken(m_resourceRepository);
        const QString token = co_await granting;
        emitState(state().copyWith({.qiNiuToken = zuno::Optional(token)}));
    } catch (...) {
        cloudSaveFailed();
        co_return;
    }
    add(editor::UploadQiNiuImageEvent{});
}

QCoro::Task<std::optional<QString>> EditorBloc::uploadForSave(QString filePath, QString key)
{
    emitState(state().loadingMsgState(S::current().upload()));
    QString stored;
    try {
        QCoro::Task<QString> storing = CloudTemplateUpload::putFile(filePath, key, state().qiNiuToken.value_or(QString()));
        stored = co_await storing;
    } catch (const std::exception &) {
        cloudSaveFailed(S::current().upload_fail());
        co_return std::nullopt;
    }
    emitState(state().loadingMsgState(std::nullopt));
    co_return stored;
}

QCoro::Task<> EditorBloc::on(const editor::UploadQiNiuImageEvent &)
{
    QCoro::Task<std::optional<QString>> uploading = uploadForSave(
        state().templateImageFilePath.value_or(QString()), StringUtil::getImageName());
    const std::optional<QString> key = co_await uploading;
    if (!key) {
        co_return;
    }
    emitState(state().copyWith(
        {.templateData = state().templateData.value_or(TemplateData()).copyWith({.uploadTemplateImageKey = *key})}));
    add(editor::UploadQiNiuTemplateEvent{});
}

QCoro::Task<> EditorBloc::on(const editor::UploadQiNiuTemplateEvent &)
{
    QCoro::Task<std::optional<QString>> uploading = uploadForSave(
        state().templateXmlFilePath.value_or(QString()), StringUtil::getTemplateName(true));
    const std::optional<QString> key = co_await uploading;
    if (!key) {
        co_return;
    }
    emitState(state().copyWith(
        {.templateData = state().templateData.value_or(TemplateData()).copyWith({.uploadTemplateKey = *key})}));
    if (savesOver(state())) {
        add(editor::EditorEditTemplateSaveEvent{});
    } else {
        add(editor::CreateTemplateSaveEvent{});
    }
}

QCoro::Task<> EditorBloc::on(const editor::EditorEditTemplateSaveEvent &)
{
    emitState(state().loadingMsgState(S::current().processing()));
    const TemplateData design = state().templateData.value_or(TemplateData());
    try {
        QCoro::Task<> saving = m_resourceRepository->editUserTemplateSave(
            userIdOf(state()), QString::number(design.templateId), design.name,
            design.getChangeUnitWidth(), design.getChangeUnitHeight(),
            design.uploadTemplateImageKey, design.uploadTemplateKey);
        co_await saving;
    } catch (...) {
        cloudSaveFailed();
        co_return;
    }
    m_cloudSaving = false;
    emitState(state().loadingMsgState(std::nullopt));
    notice(m_notices.success, S::current().save_success());
    emitState(state().copyWith({.isSaveSuccess = true}));
}

QCoro::Task<> EditorBloc::on(const editor::CreateTemplateSaveEvent &)
{
    emitState(state().loadingMsgState(S::current().upload()));
    const std::optional<QString> folder = firstTemplateFolder();
    if (!folder) {
        m_cloudSaving = false;
        emitState(state().loadingMsgState(std::nullopt));
        co_return;
    }
    const TemplateData design = state().templateData.value_or(TemplateData());
    TemplateData stored;
    try {
        QCoro::Task<TemplateData> creating = CloudTemplateUpload::writeTemplate(
            m_resourceRepository, CloudTemplateUpload::Write::Create, userIdOf(state()), *folder,
            cloudSaveName(), design);
        stored = co_await creating;
    } catch (const ApiResponseException &e) {
        m_cloudSaving = false;
        if (e.statusCode() == 405) {
            // The name is taken: the user decides whether to write over that template.
            emitState(state().copyWith({.loadMsg = zuno::Optional<QString>(),
                                        .errorMsg = zuno::Optional<QString>()}));
            add(editor::TemplateCoverDialogEvent{true});
        } else {
            failed();
        }
        co_return;
    } catch (...) {
        cloudSaveFailed();
        co_return;
    }
    m_cloudSaving = false;
    notice(m_notices.success, S::current().upload_success());
    emitState(state().loadingMsgState(std::nullopt));
    if (state().cloudTemplateName.isEmpty()) {
        // A plain save keeps the design as it was: the next one creates again.
        emitState(state().copyWith({.isSaveSuccess = true}));
    } else {
        // Saved under a new name, the design is that new template from now on, as after an
        // overwrite: the header shows its name and the next save goes to it, not to the template
        // the design was opened from.
        emitState(state().copyWith({.templateData = asStored(state().templateData.value_or(TemplateData()), stored),
                                    .cloudTemplateName = QString(),
                                    .isSaveSuccess = true}));
    }
}

QCoro::Task<> EditorBloc::on(const editor::TemplateCoverDialogEvent &event)
{
    emitState(state().copyWith({.isShowCoverDialog = event.show}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::UploadTemplateCoverEvent &)
{
    if (m_cloudSaving) {
        notice(m_notices.warn, S::current().editor_save_running());
        co_return;
    }
    m_cloudSaving = true;
    emitState(state().loadingMsgState(S::current().processing()));
    const std::optional<QString> folder = firstTemplateFolder();
    if (!folder) {
        m_cloudSaving = false;
        emitState(state().loadingMsgState(std::nullopt));
        co_return;
    }
    const TemplateData design = state().templateData.value_or(TemplateData());
    TemplateData stored;
    try {
        QCoro::Task<TemplateData> covering = CloudTemplateUpload::writeTemplate(
            m_resourceRepository, CloudTemplateUpload::Write::Cover, userIdOf(state()), *folder,
            cloudSaveName(), design);
        stored = co_await covering;
    } catch (...) {
        cloudSaveFailed();
        co_return;
    }
    m_cloudSaving = false;
    emitState(state().loadingMsgState(std::nullopt));
    notice(m_notices.success, S::current().add_success());
    // The design now is that cloud template.
    emitState(state().copyWith({.templateData = asStored(state().templateData.value_or(TemplateData()), stored),
                                .cloudTemplateName = QString(),
                                .isSaveSuccess = state().isBackAction}));
}

} // namespace tessivane
