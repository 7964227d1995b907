// The editor's set-up, selection, label settings, element operations, dialogs and backgrounds.
// The open, save, font, picture and data-link flows have files of their own.
#include "feature/editor/bloc/editor_bloc.h"

#include "ext/error_ext.h"
#include "model/sql/database_util.h"
#include "generated/l10n.h"
#include "model/repository/local_template_repository.h"
#include "model/repository/resource_repository.h"
#include "util/string_util.h"
#include "widget/toast_holder.h"

#include <zuno_editor/element/text/text_element_controller.h>

namespace tessivane {

using zuno::editor::TextElementController;

// Routes each notice kind to the matching toast. A bloc built with empty functions shows nothing,
// because notice skips them.
EditorNotices EditorNotices::standard()
{
    return EditorNotices{
        .warn = [](const QString &text) { ToastHolder::warn(text); },
        .error = [](const QString &text) { ToastHolder::error(text); },
        .success = [](const QString &text) { ToastHolder::success(text); },
    };
}

EditorBloc::EditorBloc(std::shared_ptr<LocalTemplateRepository> localTemplateRepository,
                       std::shared_ptr<ResourceRepository> resourceRepository,
                       EditorNotices notices)
    : Bloc(editor::EditorState{})
    , m_localTemplateRepository(std::move(localTemplateRepository))
    , m_resourceRepository(std::move(resourceRepository))
    , m_notices(std::move(notices))
{}

// Must run while an exception is being handled, since it reads std::current_exception(). A message
// taken from that exception becomes the error state; otherwise the loading message is cleared.
void EditorBloc::failed()
{
    if (const auto text = ErrorExt::dispatchExceptionMsg(std::current_exception())) {
        emitState(state().errorMsgState(*text));
    } else {
        emitState(state().loadingMsgState(std::nullopt));
    }
}

void EditorBloc::notice(const std::function<void(const QString &)> &kind, const QString &text) const
{
    if (kind) {
        kind(text);
    }
}

// ---- set-up

QCoro::Task<> EditorBloc::on(const editor::EditorConfigControllerEvent &event)
{
    // The controller is held through a QPointer so it can be checked again after the database
    // read. If it was destroyed during the await, no state is emitted.
    const QPointer<Controller> held = event.controller;
    if (!held) {
        co_return;
    }
    QCoro::Task<QList<zuno::editor::DataSource>> reading
        = sql::DatabaseUtil::getAllSqlTypeDataSource(*held);
    QList<zuno::editor::DataSource> connections = co_await reading;
    if (!held) {
        co_return;
    }
    emitState(state().copyWith({.editorConfigController = held, .sqlList = std::move(connections)}));
}

QCoro::Task<> EditorBloc::on(const editor::EditorTemplateDataChangeEvent &event)
{
    emitState(state().copyWith({.templateData = event.templateData}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::ClientEntityChangeEvent &event)
{
    // Setting a client also queues a folder-list load; clearing it only stores the empty value.
    emitState(state().copyWith({.clientEntity = zuno::Optional(event.clientEntity)}));
    if (event.clientEntity) {
        add(editor::EditorGetMyFolderListEvent{});
    }
    co_return;
}

// ---- selection

QCoro::Task<> EditorBloc::on(const editor::SelectElementChangeEvent &event)
{
    const QList<zuno::editor::ElementWidgetPtr> &list = event.elements;
    // The last element of the list counts as the primary one. A new primary key resets the
    // data-source index to 0, and for a text element it also queues an index-change event. The
    // same key again, or an empty list, only stores the list.
    if (!list.isEmpty()) {
        const zuno::editor::ElementWidgetPtr &primary = list.last();
        const QString key = primary->controller().value()->key.toString();
        if (key != state().currentElementKey) {
            emitState(state().copyWith(
                {.selectElementList = list, .dataSourceIndex = 0, .currentElementKey = key}));
            if (dynamic_cast<TextElementController *>(&primary->controller())) {
                add(editor::DataSourceIndexChangeEvent{0});
            }
            co_return;
        }
    }
    emitState(state().copyWith({.selectElementList = list}));
}

QCoro::Task<> EditorBloc::on(const editor::DataSourceIndexChangeEvent &event)
{
    emitState(state().copyWith({.dataSourceIndex = event.index}));
    co_return;
}

// ---- the design's name and label settings

QCoro::Task<> EditorBloc::on(const editor::EditorRenameSaveEvent &event)
{
    // An empty name gets an error notice and leaves the state unchanged.
    if (event.name.isEmpty()) {
        notice(m_notices.error, S::current().label_input_hint());
        co_return;
    }
    emitState(state().resetTemplateName(event.name));
}

QCoro::Task<> EditorBloc::on(const editor::EditorSettingEvent &event)
{
    Controller *c = controller();
    TemplateData record = event.templateData;
    try {
        if (record.templateUnit == TemplateUnit::Inch) {
            // The dialog speaks the record's unit; the label is in millimetres.
            record.width = StringUtil::inchToMm(record.width);
            record.height = StringUtil::inchToMm(record.height);
            // The spacings are numbers on the record, so they go through QString::number and back
            // to use the same text-based conversion.
            record.rowSpace = StringUtil::inchToMm(QString::number(record.rowSpace)).toDouble();
            record.columnSpace = StringUtil::inchToMm(QString::number(record.columnSpace)).toDouble();
        }
        bool wide = false;
        bool high = false;
        const double width = record.width.toDouble(&wide);
        const double height = record.height.toDouble(&high);
        if (!wide || !high) {
            // If both sizes fail to parse, the width's text is the one reported.
            throw NumberFormatException(wide ? record.height : record.width);
        }
        // Without a controller, the parsed record is still stored in the state; it is just not
        // applied to the canvas.
        if (c != nullptr) {
            c->changeEditorConfig(width, height, int(record.row), int(record.column),
                                  record.rowSpace, record.columnSpace);
        }
    } catch (const std::exception &e) {
        // A std::exception from the conversion or from the controller becomes an error notice, and
        // the state is left as it was.
        notice(m_notices.error, QString::fromUtf8(e.what()));
        co_return;
    }
    emitState(state().copyWith({.templateData = record}));
}

// ---- element operations

QCoro::Task<> EditorBloc::on(const editor::EditorElementLockEvent &event)
{
    if (Controller *c = controller()) {
        c->lockForSelected(event.isLock);
    }
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::EditorElementDeleteEvent &)
{
    Controller *c = controller();
    if (c == nullptr) {
        co_return;
    }
    // If any selected element with an id has associated elements, the delete dialog is shown and
    // nothing is removed. Otherwise the dialog flag is cleared and the selection is removed.
    bool referenced = false;
    for (const zuno::editor::ElementWidgetPtr &selected : c->selectElementList()) {
        const QString id = selected->controller().value()->elementId;
        if (!id.isEmpty() && !c->getAssociatedElementList(id).isEmpty()) {
            referenced = true;
            break;
        }
    }
    if (referenced) {
        add(editor::ChangeDeleteElementEvent{true});
        co_return;
    }
    add(editor::ChangeDeleteElementEvent{false});
    c->removeSelected();
}

QCoro::Task<> EditorBloc::on(const editor::ChangeDeleteElementEvent &event)
{
    emitState(state().copyWith({.isShowDeleteElement = event.show}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::EditorElementRotateEvent &)
{
    if (Controller *c = controller()) {
        c->rotateSelected();
    }
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::MouseOperationIndexEvent &event)
{
    emitState(state().copyWith({.mouseOperationIndex = event.index}));
    co_return;
}

// ---- the date dialog

QCoro::Task<> EditorBloc::on(const editor::EditorElementDateDialogChangeEvent &event)
{
    emitState(state().copyWith({.dataStr = event.date}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::TimeDialogShowChangeEvent &event)
{
    emitState(state().copyWith({.isShowTime = event.show}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::TimeDialogConfirmEvent &event)
{
    // Confirming closes the time dialog through its own event before storing the chosen time.
    add(editor::TimeDialogShowChangeEvent{false});
    emitState(state().copyWith({.timeStr = event.time}));
    co_return;
}

// ---- backgrounds

QCoro::Task<> EditorBloc::on(const editor::ChangeCanvasImageEvent &event)
{
    emitState(state().copyWith({.isOpenCanvasImage = event.open}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::ChangeCanvasImageIndexEvent &event)
{
    // The index is stored in the state even when there is no controller to apply it to.
    emitState(state().copyWith({.canvasImageIndex = event.index}));
    if (Controller *c = controller()) {
        c->updateCanvasImageIndex(event.index);
    }
    co_return;
}

} // namespace tessivane
