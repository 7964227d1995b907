#pragma once

#include "model/enums/enum.h"
#include "exception/app_exception.h"
#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/bean/font_data.h"
#include "model/bean/icon_class_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"
#include "tessivane_export.h"
#include "widget/data_list_type.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/public/data_source.h>
#include <zuno_optional/optional.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessivane::PrintHandOff {
class PreviewFile;
}

namespace tessivane::editor {

using zuno::editor::DataSource;
using zuno::editor::ElementWidgetPtr;
using zuno::editor::LabelEditorConfigController;

/// A file of the design could not be written: `what()` says why.
class TESSIVANE_EXPORT EditorFileException : public AppException
{
public:
    using AppException::AppException;
};

/// The label editor's working state: the canvas controller of the open design and its
/// selection, the signed-in user, the design's record, the lists the editor's dialogs show
/// (folders, cloud files, icons, fonts, data connections, background pictures), the values of
/// the save flows and dialogs, and the transient progress and error texts. A value replaced
/// through `copyWith`; the controller is held weakly, as it belongs to the editor page.
struct TESSIVANE_EXPORT EditorState
{
    QPointer<LabelEditorConfigController> editorConfigController;
    /// The last one is the primary selection.
    QList<ElementWidgetPtr> selectElementList;
    std::shared_ptr<const ClientEntity> clientEntity;
    std::optional<TemplateData> templateData;
    /// The user's cloud template folders.
    QList<FolderData> templateFolderList;
    /// The user's cloud data folders, for the cloud image picker.
    QList<FolderData> folderList;
    std::optional<CloudData> fileData;
    std::optional<DataListType> dataListType;
    QList<IconClassData> iconClassList;
    QList<IconListData> iconList;
    std::optional<IconClassData> selectIconClassData;
    SaveTemplateType saveTemplateType = SaveTemplateType::Cloud;
    QString localTemplateName;
    QString cloudTemplateName;
    /// The upload token of the running cloud save.
    std::optional<QString> qiNiuToken;
    std::optional<QString> templateImageFilePath;
    std::optional<QString> templateXmlFilePath;
    bool isShowCoverDialog = false;
    bool isShowTime = false;
    /// "yyyy-MM-dd" and "HH:mm" of the date dialog.
    QString dataStr;
    QString timeStr;
    QList<FontModel> fontList;
    /// The operation-bar or table-toolbar item under the mouse; -1 none.
    int mouseOperationIndex = -1;
    int dataSourceIndex = 0;
    /// The view key of the primary element, as text.
    QString currentElementKey;
    /// The running cloud save was started from the exit prompt.
    bool isBackAction = false;
    bool isSaveSuccess = false;
    bool isShowDeleteElement = false;
    bool isOpenCanvasImage = false;
    QStringList canvasImageList;
    int canvasImageIndex = 0;
    /// The user's saved connections followed by the design's own.
    QList<DataSource> sqlList;
    /// Present: the progress overlay shows it.
    std::optional<QString> loadMsg;
    /// Present: the tip dialog shows it.
    std::optional<QString> errorMsg;

    /// A left-out field keeps its value; the four clearable fields take an Optional, which
    /// clears them when it holds nothing.
    struct Patch
    {
        std::optional<QPointer<LabelEditorConfigController>> editorConfigController;
        std::optional<QList<ElementWidgetPtr>> selectElementList;
        zuno::OptionalArg<std::shared_ptr<const ClientEntity>> clientEntity;
        std::optional<TemplateData> templateData;
        std::optional<QList<FolderData>> templateFolderList;
        std::optional<QList<FolderData>> folderList;
        std::optional<CloudData> fileData;
        std::optional<DataListType> dataListType;
        std::optional<QList<IconClassData>> iconClassList;
        std::optional<QList<IconListData>> iconList;
        std::optional<IconClassData> selectIconClassData;
        std::optional<SaveTemplateType> saveTemplateType;
        std::optional<QString> localTemplateName;
        std::optional<QString> cloudTemplateName;
        zuno::OptionalArg<QString> qiNiuToken;
        std::optional<QString> templateImageFilePath;
        std::optional<QString> templateXmlFilePath;
        std::optional<bool> isShowCoverDialog;
        std::optional<bool> isShowTime;
        std::optional<QString> dataStr;
        std::optional<QString> timeStr;
        std::optional<QList<FontModel>> fontList;
        std::optional<int> mouseOperationIndex;
        std::optional<int> dataSourceIndex;
        std::optional<QString> currentElementKey;
        std::optional<bool> isBackAction;
        std::optional<bool> isSaveSuccess;
        std::optional<bool> isShowDeleteElement;
        std::optional<bool> isOpenCanvasImage;
        std::optional<QStringList> canvasImageList;
        std::optional<int> canvasImageIndex;
        std::optional<QList<DataSource>> sqlList;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };
    EditorState copyWith(const Patch &patch) const;

    // ---- derived values
    /// The primary selection, or null.
    ElementWidgetPtr selectElement() const;
    /// The data sources of the primary element: those of a text, date, barcode or
    /// two-dimensional code element, or of a table's first selected cell; otherwise empty.
    QList<DataSource> dataSourceList() const;
    /// `dataSourceList` at `dataSourceIndex`; none when the index lies outside the list (another
    /// cell of the same table may have fewer sources).
    std::optional<DataSource> currentDataSource() const;

    /// Writes the canvas as a template file (plain XML under a new enciphered-file name in the
    /// template folder) and gives its path. Throws EditorFileException with the reason, also
    /// when there is no canvas controller.
    QString getTemplateFile() const;
    /// Writes the canvas as a template file for one print preview alone (see
    /// `PrintHandOff::PreviewFile`). Throws as getTemplateFile.
    std::shared_ptr<const PrintHandOff::PreviewFile> getPreviewFile() const;
    /// Renders the canvas into a new PNG of the image folder and gives its path. Throws
    /// EditorFileException with the reason.
    QCoro::Task<QString> getCanvasImage() const;

    // ---- named copies
    /// `loadMsg` = `text` (none clears it), `errorMsg` cleared.
    EditorState loadingMsgState(const std::optional<QString> &text) const;
    /// `loadMsg` cleared, `errorMsg` = `text`.
    EditorState errorMsgState(const QString &text) const;
    EditorState resetTemplateName(const QString &name) const;
    // Each replaces one list and clears both messages.
    EditorState fontListState(QList<FontModel> list) const;
    EditorState templateFolderListState(QList<FolderData> list) const;
    EditorState iconListChangeState(QList<IconListData> list) const;
    EditorState iconClassListState(QList<IconClassData> list) const;
    EditorState fileDataState(CloudData data) const;
    EditorState folderListState(QList<FolderData> list) const;

    friend bool operator==(const EditorState &, const EditorState &) = default;
};

} // namespace tessivane::editor
