#pragma once

#include "common/bloc.h"
#include "feature/editor/bloc/editor_event.h"
#include "feature/editor/bloc/editor_state.h"
#include "tessivane_export.h"

#include <zuno_editor/public/picture_reader.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class LocalTemplateRepository;
class ResourceRepository;

/// The short notices the editor's state machine shows (`standard()` uses the window's notices;
/// tests record them).
struct TESSIVANE_EXPORT EditorNotices
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> error;
    std::function<void(const QString &text)> success;

    static EditorNotices standard();
};

/// The label editor's state machine. The editor page hands it the canvas controller; from then
/// on it opens designs into the canvas (downloading the cloud file, the missing fonts and the
/// spreadsheets), saves them locally and to the cloud, applies fonts, pictures, icons and
/// backgrounds, links data sources to connections and columns, and hands the design to
/// printing. Each step of a longer flow is its own event; every handler checks again after each
/// wait that the canvas controller it works on is still the state's.
class TESSIVANE_EXPORT EditorBloc final : public Bloc<EditorBloc, editor::EditorEvent, editor::EditorState>
{
public:
    /// Picks a picture file; none when cancelled.
    using ImagePicker = std::function<std::optional<QString>()>;

    EditorBloc(std::shared_ptr<LocalTemplateRepository> localTemplateRepository,
               std::shared_ptr<ResourceRepository> resourceRepository,
               EditorNotices notices = EditorNotices::standard());

    /// How long after its download a chosen font is applied.
    static constexpr std::chrono::milliseconds fontApplyDelay{500};

    /// Replaces the picture file picker (the system's by default).
    void setImagePicker(ImagePicker picker) { m_imagePicker = std::move(picker); }

    QCoro::Task<> on(const editor::EditorConfigControllerEvent &event);
    QCoro::Task<> on(const editor::EditorTemplateDataChangeEvent &event);
    QCoro::Task<> on(const editor::EditorTemplateDataEvent &event);
    QCoro::Task<> on(const editor::ClientEntityChangeEvent &event);
    QCoro::Task<> on(const editor::EditorGetMyFolderListEvent &event);
    QCoro::Task<> on(const editor::EditorGetFontEvent &event);
    QCoro::Task<> on(const editor::SelectElementChangeEvent &event);
    QCoro::Task<> on(const editor::DataSourceIndexChangeEvent &event);
    QCoro::Task<> on(const editor::EditorRenameSaveEvent &event);
    QCoro::Task<> on(const editor::EditorSettingEvent &event);
    QCoro::Task<> on(const editor::EditorSaveTemplateEvent &event);
    QCoro::Task<> on(const editor::SaveCloudTemplateEvent &event);
    QCoro::Task<> on(const editor::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const editor::UploadQiNiuImageEvent &event);
    QCoro::Task<> on(const editor::UploadQiNiuTemplateEvent &event);
    QCoro::Task<> on(const editor::EditorEditTemplateSaveEvent &event);
    QCoro::Task<> on(const editor::CreateTemplateSaveEvent &event);
    QCoro::Task<> on(const editor::TemplateCoverDialogEvent &event);
    QCoro::Task<> on(const editor::UploadTemplateCoverEvent &event);
    QCoro::Task<> on(const editor::SaveLocalTemplateCheckExistEvent &event);
    QCoro::Task<> on(const editor::SaveLocalTemplateEvent &event);
    QCoro::Task<> on(const editor::CheckTemplateFontEvent &event);
    QCoro::Task<> on(const editor::DownloadTemplateFontEvent &event);
    QCoro::Task<> on(const editor::OpenTemplateEvent &event);
    QCoro::Task<> on(const editor::GetTemplateCanvasImageEvent &event);
    QCoro::Task<> on(const editor::InitDownloadFontEvent &event);
    QCoro::Task<> on(const editor::InitDownloadExcelEvent &event);
    QCoro::Task<> on(const editor::EditorFontDataChangeEvent &event);
    QCoro::Task<> on(const editor::DownloadFontEvent &event);
    QCoro::Task<> on(const editor::UseFontEvent &event);
    QCoro::Task<> on(const editor::EditorElementLockEvent &event);
    QCoro::Task<> on(const editor::EditorElementDeleteEvent &event);
    QCoro::Task<> on(const editor::ChangeDeleteElementEvent &event);
    QCoro::Task<> on(const editor::EditorElementRotateEvent &event);
    QCoro::Task<> on(const editor::MouseOperationIndexEvent &event);
    QCoro::Task<> on(const editor::EditorElementDateDialogChangeEvent &event);
    QCoro::Task<> on(const editor::TimeDialogShowChangeEvent &event);
    QCoro::Task<> on(const editor::TimeDialogConfirmEvent &event);
    QCoro::Task<> on(const editor::EditorAddLocalImageEvent &event);
    QCoro::Task<> on(const editor::EditorGetCloudFolderListEvent &event);
    QCoro::Task<> on(const editor::EditorGetCloudFileListEvent &event);
    QCoro::Task<> on(const editor::DataListTypeChangeEvent &event);
    QCoro::Task<> on(const editor::EditorAddNetImageEvent &event);
    QCoro::Task<> on(const editor::EditorGetIconCategoryEvent &event);
    QCoro::Task<> on(const editor::EditorGetIconListEvent &event);
    QCoro::Task<> on(const editor::ChangeCanvasImageEvent &event);
    QCoro::Task<> on(const editor::ChangeCanvasImageIndexEvent &event);
    QCoro::Task<> on(const editor::SqlConnectChangeEvent &event);
    QCoro::Task<> on(const editor::DatabaseFirstValueEvent &event);
    QCoro::Task<> on(const editor::UpdateAllSqlListEvent &event);
    QCoro::Task<> on(const editor::EditorPrintPreviewEvent &event);

private:
    using Controller = zuno::editor::LabelEditorConfigController;

    /// The canvas controller of the state, or null.
    Controller *controller() const { return state().editorConfigController.data(); }
    /// Whether `held` is still the state's controller (after a wait).
    bool stillOpen(const Controller *held) const { return held != nullptr && controller() == held; }
    /// Emits the text of the error being handled (an expired sign-in only clears the overlay).
    void failed();
    void notice(const std::function<void(const QString &)> &kind, const QString &text) const;
    /// Shows the notice of a picture that was not taken (none for one nobody waits for).
    void showPictureRefused(zuno::editor::PictureFault fault);
    /// Refuses a save while the design that should be on the canvas did not open.
    bool refuseUnopenedSave();
    /// Ends a running cloud save after a failure at `text`.
    void cloudSaveFailed(const QString &text);
    void cloudSaveFailed();
    /// Uploads a file of the running cloud save under `key` behind the "Uploading" overlay and
    /// gives the stored key; a refusal ends the save with "Upload failed" and gives none.
    QCoro::Task<std::optional<QString>> uploadForSave(QString filePath, QString key);
    /// The name a cloud create or overwrite uses: the save-as name, else the design's.
    QString cloudSaveName() const;
    /// The first template folder, or none after an error notice.
    std::optional<QString> firstTemplateFolder();
    /// The first template folder, asking the service for the list when it has not come yet.
    QCoro::Task<std::optional<QString>> loadTemplateFolder();
    /// Asks the service for the user's template folders; false (and the error shown) on failure.
    QCoro::Task<bool> fetchTemplateFolders(QString userId);
    /// Gives `family` to the primary element's kind of the selection.
    void applyFontFamily(const QString &family, bool tableRecord);
    /// Measures again the elements that use `family` (their font just became available).
    void remeasureFamily(const QString &family);

    std::shared_ptr<LocalTemplateRepository> m_localTemplateRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
    EditorNotices m_notices;
    ImagePicker m_imagePicker;
    /// A cloud save runs (from its start until it ends or waits for the overwrite question).
    bool m_cloudSaving = false;
    /// The design this editor was opened for could not be brought onto the canvas.
    bool m_designUnopened = false;
};

} // namespace tessivane
