#pragma once

#include "common/base_bloc_event.h"
#include "model/bean/cloud_data.h"
#include "model/bean/folder_data.h"
#include "model/bean/font_data.h"
#include "model/bean/icon_class_data.h"
#include "model/entity/client_entity.h"
#include "model/entity/template_data.h"
#include "widget/data_list_type.h"

#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/public/data_source.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <variant>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane {

class EditorBloc;

namespace editor {

using zuno::editor::DataSource;
using zuno::editor::ElementWidgetPtr;

// ---- set-up and selection
/// The page built its canvas controller.
struct EditorConfigControllerEvent
{
    QPointer<zuno::editor::LabelEditorConfigController> controller;
};
/// The record of the design the route was opened with.
struct EditorTemplateDataChangeEvent
{
    TemplateData templateData;
};
/// Open this existing design (a cloud one or one with a local file).
struct EditorTemplateDataEvent
{
    TemplateData templateData;
};
/// The signed-in user changed (none: signed out).
struct ClientEntityChangeEvent
{
    std::shared_ptr<const ClientEntity> clientEntity;
};
struct EditorGetMyFolderListEvent
{};
struct EditorGetFontEvent
{};
/// The canvas selection changed.
struct SelectElementChangeEvent
{
    QList<ElementWidgetPtr> elements;
};
struct DataSourceIndexChangeEvent
{
    int index = 0;
};
struct EditorRenameSaveEvent
{
    QString name;
};
/// The label-setting dialog's record: size and layout in its unit.
struct EditorSettingEvent
{
    TemplateData templateData;
};

// ---- saving to the cloud
struct EditorSaveTemplateEvent
{
    /// Started from the exit prompt: the editor closes once it has succeeded.
    bool isBackAction = false;
};
/// Save to the cloud under a new name.
struct SaveCloudTemplateEvent
{
    QString name;
};
struct GetQiNiuTokenEvent
{};
struct UploadQiNiuImageEvent
{};
struct UploadQiNiuTemplateEvent
{};
struct EditorEditTemplateSaveEvent
{};
struct CreateTemplateSaveEvent
{};
struct TemplateCoverDialogEvent
{
    bool show = false;
};
struct UploadTemplateCoverEvent
{};

// ---- saving locally
struct SaveLocalTemplateCheckExistEvent
{
    QString name;
};
struct SaveLocalTemplateEvent
{
    /// The user agreed to write over the record of the save name.
    bool overwriteConfirmed = false;
};

// ---- opening
struct CheckTemplateFontEvent
{
    QString path;
};
struct DownloadTemplateFontEvent
{
    int index = 0;
    QList<FontModel> fonts;
    QString path;
};
struct OpenTemplateEvent
{
    QString path;
};
struct GetTemplateCanvasImageEvent
{
    QString path;
};
struct InitDownloadFontEvent
{};
struct InitDownloadExcelEvent
{};

// ---- fonts
/// The font dialog's choice: a position in `fontList`.
struct EditorFontDataChangeEvent
{
    int index = 0;
};
struct DownloadFontEvent
{
    FontModel font;
    QString path;
};
struct UseFontEvent
{
    QString path;
    QString family;
};

// ---- element operations
struct EditorElementLockEvent
{
    bool isLock = false;
};
struct EditorElementDeleteEvent
{};
struct ChangeDeleteElementEvent
{
    bool show = false;
};
struct EditorElementRotateEvent
{};
struct MouseOperationIndexEvent
{
    int index = -1;
};

// ---- the date dialog
struct EditorElementDateDialogChangeEvent
{
    QString date;
};
struct TimeDialogShowChangeEvent
{
    bool show = false;
};
struct TimeDialogConfirmEvent
{
    QString time;
};

// ---- pictures, icons and backgrounds
struct EditorAddLocalImageEvent
{};
struct EditorGetCloudFolderListEvent
{};
struct EditorGetCloudFileListEvent
{
    FolderData folder;
    CloudDataType type = CloudDataType::Image;
};
struct DataListTypeChangeEvent
{
    DataListType type = DataListType::FolderList;
};
struct EditorAddNetImageEvent
{
    CloudFileData file;
};
struct EditorGetIconCategoryEvent
{};
struct EditorGetIconListEvent
{
    IconClassData subCategory;
};
struct ChangeCanvasImageEvent
{
    bool open = false;
};
struct ChangeCanvasImageIndexEvent
{
    int index = 0;
};

// ---- data links and printing
/// A connection was chosen for the current source.
struct SqlConnectChangeEvent
{
    DataSource connection;
};
/// A column of a table or sheet was chosen for the current source.
struct DatabaseFirstValueEvent
{
    QString tableName;
    QString columnName;
};
/// The data-connection dialog returned its list.
struct UpdateAllSqlListEvent
{
    QList<DataSource> connections;
};
struct EditorPrintPreviewEvent
{
    /// The view that asked; the preview opens over its window.
    QPointer<QWidget> context;
};

/// The events of the label editor's state machine. Views make them through the factories and
/// send them with `send` from a view of the "/editor" route; the steps of the longer flows are
/// events the state machine sends itself.
struct EditorEvent
    : std::variant<EditorConfigControllerEvent,
                   EditorTemplateDataChangeEvent,
                   EditorTemplateDataEvent,
                   ClientEntityChangeEvent,
                   EditorGetMyFolderListEvent,
                   EditorGetFontEvent,
                   SelectElementChangeEvent,
                   DataSourceIndexChangeEvent,
                   EditorRenameSaveEvent,
                   EditorSettingEvent,
                   EditorSaveTemplateEvent,
                   SaveCloudTemplateEvent,
                   GetQiNiuTokenEvent,
                   UploadQiNiuImageEvent,
                   UploadQiNiuTemplateEvent,
                   EditorEditTemplateSaveEvent,
                   CreateTemplateSaveEvent,
                   TemplateCoverDialogEvent,
                   UploadTemplateCoverEvent,
                   SaveLocalTemplateCheckExistEvent,
                   SaveLocalTemplateEvent,
                   CheckTemplateFontEvent,
                   DownloadTemplateFontEvent,
                   OpenTemplateEvent,
                   GetTemplateCanvasImageEvent,
                   InitDownloadFontEvent,
                   InitDownloadExcelEvent,
                   EditorFontDataChangeEvent,
                   DownloadFontEvent,
                   UseFontEvent,
                   EditorElementLockEvent,
                   EditorElementDeleteEvent,
                   ChangeDeleteElementEvent,
                   EditorElementRotateEvent,
                   MouseOperationIndexEvent,
                   EditorElementDateDialogChangeEvent,
                   TimeDialogShowChangeEvent,
                   TimeDialogConfirmEvent,
                   EditorAddLocalImageEvent,
                   EditorGetCloudFolderListEvent,
                   EditorGetCloudFileListEvent,
                   DataListTypeChangeEvent,
                   EditorAddNetImageEvent,
                   EditorGetIconCategoryEvent,
                   EditorGetIconListEvent,
                   ChangeCanvasImageEvent,
                   ChangeCanvasImageIndexEvent,
                   SqlConnectChangeEvent,
                   DatabaseFirstValueEvent,
                   UpdateAllSqlListEvent,
                   EditorPrintPreviewEvent>
    , BaseBlocEvent<EditorBloc, EditorEvent>
{
    using variant::variant;

    /// Locks (true) or unlocks the selected elements.
    static EditorEvent elementLock(bool isLock) { return EditorElementLockEvent{isLock}; }
};

} // namespace editor

} // namespace tessivane
