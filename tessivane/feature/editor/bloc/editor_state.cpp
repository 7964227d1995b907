/*
 * Implements the editor state's value updates and the queries derived from it. `copyWith` builds a
 * new state from a `Patch` field by field, and the named copies and the list setters all go
 * through it. The file helpers turn the held canvas controller into a template file, a preview
 * file or a PNG. Each helper throws `EditorFileException` when there is no controller or when the
 * write reports failure with an empty path. Data source lookups start from the last selected
 * element and pick the list by the concrete type of its config.
 */
#include "feature/editor/bloc/editor_state.h"

#include "feature/editor/bloc/print_hand_off.h"
#include "util/string_util.h"

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/file/file_read_write_utils.h>

namespace tessivane::editor {

namespace {

// The controller is taken by value, so the coroutine frame holds its own guarded pointer; it is
// checked only before the save begins, and nothing after the await touches it.
QCoro::Task<QString> renderCanvas(QPointer<LabelEditorConfigController> controller)
{
    if (!controller) {
        throw EditorFileException(QStringLiteral("No label is open"));
    }
    const QString target = StringUtil::getImagePath();
    // The reason outlives the task: it is read after the rendering ended.
    auto reason = std::make_shared<QString>();
    QCoro::Task<QString> saving = zuno::editor::FileReadWriteUtils::saveCanvasImage(
        controller.data(), target, reason.get());
    const QString path = co_await saving;
    // An empty path is the failure signal; whatever `saveCanvasImage` wrote into `reason` becomes
    // the exception text.
    if (path.isEmpty()) {
        throw EditorFileException(*reason);
    }
    co_return path;
}

} // namespace

EditorState EditorState::copyWith(const Patch &p) const
{
    using zuno::applyOptional;
    using zuno::applyValue;
    // Starts from a copy of this state, so any field the lines below leave untouched keeps its
    // current value.
    EditorState n = *this;
    n.editorConfigController = applyValue(editorConfigController, p.editorConfigController);
    n.selectElementList = applyValue(selectElementList, p.selectElementList);
    // `clientEntity` is an `OptionalArg`. A patch that names it with no value sets the pointer to
    // null, and a patch that does not name it keeps the old entity.
    if (p.clientEntity) {
        n.clientEntity = p.clientEntity->value.value_or(nullptr);
    }
    // These `std::optional` fields can only be set here, never cleared, because an empty optional
    // in the patch is the same as leaving the field out.
    if (p.templateData) {
        n.templateData = p.templateData;
    }
    n.templateFolderList = applyValue(templateFolderList, p.templateFolderList);
    n.folderList = applyValue(folderList, p.folderList);
    if (p.fileData) {
        n.fileData = p.fileData;
    }
    if (p.dataListType) {
        n.dataListType = p.dataListType;
    }
    n.iconClassList = applyValue(iconClassList, p.iconClassList);
    n.iconList = applyValue(iconList, p.iconList);
    if (p.selectIconClassData) {
        n.selectIconClassData = p.selectIconClassData;
    }
    n.saveTemplateType = applyValue(saveTemplateType, p.saveTemplateType);
    n.localTemplateName = applyValue(localTemplateName, p.localTemplateName);
    n.cloudTemplateName = applyValue(cloudTemplateName, p.cloudTemplateName);
    // Like `clientEntity`, these take an `OptionalArg`, which is how `errorMsgState` and the list
    // setters can empty a message.
    n.qiNiuToken = applyOptional(qiNiuToken, p.qiNiuToken);
    if (p.templateImageFilePath) {
        n.templateImageFilePath = p.templateImageFilePath;
    }
    if (p.templateXmlFilePath) {
        n.templateXmlFilePath = p.templateXmlFilePath;
    }
    n.isShowCoverDialog = applyValue(isShowCoverDialog, p.isShowCoverDialog);
    n.isShowTime = applyValue(isShowTime, p.isShowTime);
    n.dataStr = applyValue(dataStr, p.dataStr);
    n.timeStr = applyValue(timeStr, p.timeStr);
    n.fontList = applyValue(fontList, p.fontList);
    n.mouseOperationIndex = applyValue(mouseOperationIndex, p.mouseOperationIndex);
    n.dataSourceIndex = applyValue(dataSourceIndex, p.dataSourceIndex);
    n.currentElementKey = applyValue(currentElementKey, p.currentElementKey);
    n.isBackAction = applyValue(isBackAction, p.isBackAction);
    n.isSaveSuccess = applyValue(isSaveSuccess, p.isSaveSuccess);
    n.isShowDeleteElement = applyValue(isShowDeleteElement, p.isShowDeleteElement);
    n.isOpenCanvasImage = applyValue(isOpenCanvasImage, p.isOpenCanvasImage);
    n.canvasImageList = applyValue(canvasImageList, p.canvasImageList);
    n.canvasImageIndex = applyValue(canvasImageIndex, p.canvasImageIndex);
    n.sqlList = applyValue(sqlList, p.sqlList);
    n.loadMsg = applyOptional(loadMsg, p.loadMsg);
    n.errorMsg = applyOptional(errorMsg, p.errorMsg);
    return n;
}

ElementWidgetPtr EditorState::selectElement() const
{
    // An empty selection yields null, which `dataSourceList` turns into an empty list.
    return selectElementList.isEmpty() ? nullptr : selectElementList.last();
}

QList<DataSource> EditorState::dataSourceList() const
{
    const ElementWidgetPtr primary = selectElement();
    if (!primary) {
        return {};
    }
    // `dynamic_pointer_cast` gives null for a non-matching config type, so each test falls through
    // to the next; an element of any other type ends with an empty list.
    const zuno::editor::ElementConfigPtr model = primary->controller().value();
    if (const auto text = std::dynamic_pointer_cast<const zuno::editor::TextElementConfig>(model)) {
        return text->dataSourceList;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const zuno::editor::BarCodeElementConfig>(
            model)) {
        return barcode->dataSourceList;
    }
    if (const auto code = std::dynamic_pointer_cast<const zuno::editor::QRCodeElementConfig>(
            model)) {
        return code->dataSourceList;
    }
    if (const auto table = std::dynamic_pointer_cast<const zuno::editor::TableElementConfig>(
            model)) {
        // For a table, only the cell returned by `selectTextElementConfig` supplies sources;
        // without such a cell the table also falls through to the empty list.
        if (const zuno::editor::TextElementConfigPtr cell = table->selectTextElementConfig()) {
            return cell->dataSourceList;
        }
    }
    return {};
}

std::optional<DataSource> EditorState::currentDataSource() const
{
    const QList<DataSource> list = dataSourceList();
    // Both ends are checked. With three sources, index 3 or -1 gives `nullopt` instead of an
    // out-of-range `at()`; this happens, for example, after the selection moves to an element with
    // fewer sources.
    if (dataSourceIndex < 0 || dataSourceIndex >= list.size()) {
        return std::nullopt;
    }
    return list.at(dataSourceIndex);
}

QString EditorState::getTemplateFile() const
{
    if (!editorConfigController) {
        throw EditorFileException(QStringLiteral("No label is open"));
    }
    QString reason;
    // An empty returned path means failure, and `reason`, as left by `saveTemplateFile`, is thrown
    // as the message.
    const QString path = zuno::editor::FileReadWriteUtils::saveTemplateFile(
        *editorConfigController, StringUtil::getTemplatePath(true), &reason);
    if (path.isEmpty()) {
        throw EditorFileException(reason);
    }
    return path;
}

std::shared_ptr<const PrintHandOff::PreviewFile> EditorState::getPreviewFile() const
{
    if (!editorConfigController) {
        throw EditorFileException(QStringLiteral("No label is open"));
    }
    // The design is serialised to XML and then to UTF-8 bytes before `PreviewFile` writes them. A
    // write failure raised as `AppException` is rethrown as `EditorFileException`, so callers
    // catch one type for every file helper.
    const QByteArray bytes = zuno::editor::DataModelAppUtils::builderXml(*editorConfigController).toUtf8();
    try {
        return std::make_shared<const PrintHandOff::PreviewFile>(bytes);
    } catch (const AppException &e) {
        throw EditorFileException(e.message());
    }
}

QCoro::Task<QString> EditorState::getCanvasImage() const
{
    // The `QPointer` is handed over by value, so the running task does not depend on this state
    // object staying alive.
    return renderCanvas(editorConfigController);
}

EditorState EditorState::loadingMsgState(const std::optional<QString> &text) const
{
    // A default `Optional` holds nothing. Assigning `text`, which may itself be `nullopt`, lets a
    // caller clear `loadMsg` as well as set it.
    zuno::Optional<QString> load;
    load.value = text;
    return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
}

EditorState EditorState::errorMsgState(const QString &text) const
{
    return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = zuno::Optional(text)});
}

EditorState EditorState::resetTemplateName(const QString &name) const
{
    // With no `templateData` yet, a default `TemplateData` is made and given the name, so the
    // result always holds a record.
    return copyWith({.templateData = templateData.value_or(TemplateData()).copyWith({.name = name})});
}

// Defines one setter per list field. Each replaces that field and passes empty Optionals for both
// messages, clearing any progress or error text.
#define TESSIVANE_LIST_STATE(function, field, Type)                                                \
    EditorState EditorState::function(Type value) const                                            \
    {                                                                                              \
        return copyWith({.field = std::move(value),                                                \
                         .loadMsg = zuno::Optional<QString>(),                                     \
                         .errorMsg = zuno::Optional<QString>()});                                  \
    }

TESSIVANE_LIST_STATE(fontListState, fontList, QList<FontModel>)
TESSIVANE_LIST_STATE(templateFolderListState, templateFolderList, QList<FolderData>)
TESSIVANE_LIST_STATE(iconListChangeState, iconList, QList<IconListData>)
TESSIVANE_LIST_STATE(iconClassListState, iconClassList, QList<IconClassData>)
TESSIVANE_LIST_STATE(fileDataState, fileData, CloudData)
TESSIVANE_LIST_STATE(folderListState, folderList, QList<FolderData>)

#undef TESSIVANE_LIST_STATE

} // namespace tessivane::editor
