// Pictures for the canvas: a picture file for the selected image elements, a picture of the
// user's cloud folders, and the icon library the icon picker shows.
#include "feature/editor/bloc/editor_bloc.h"

#include "generated/l10n.h"
#include "model/repository/resource_repository.h"
#include "util/file_utils.h"
#include "widget/overlay_dialog.h"

#include <zuno_editor/element/image/image_element_controller.h>
#include <zuno_editor/public/image_utils.h>


namespace tessivane {

namespace {

// Both picture handlers refuse unless a primary element is selected and its controller is an image
// controller.
bool primaryIsImage(const editor::EditorState &state)
{
    const zuno::editor::ElementWidgetPtr primary = state.selectElement();
    return primary && dynamic_cast<zuno::editor::ImageElementController *>(&primary->controller());
}

/// The user's notice for a picture that was not taken; none when nobody waits for it.
std::optional<QString> pictureNotice(zuno::editor::PictureFault fault)
{
    using zuno::editor::PictureFault;
    // `NotAFile`, `TooLarge` and `TimedOut` each have their own text. `Stopped` gives none.
    // `None`, `Unreadable` and any value not listed end after the switch with the generic
    // unreadable text.
    switch (fault) {
    case PictureFault::NotAFile:
        return S::current().pdf_not_a_file();
    case PictureFault::TooLarge:
        return S::current().pdf_picture_too_large();
    case PictureFault::TimedOut:
        return S::current().picture_timeout();
    case PictureFault::Stopped:
        return std::nullopt;
    case PictureFault::None:
    case PictureFault::Unreadable:
        break;
    }
    return S::current().picture_unreadable();
}

} // namespace

QCoro::Task<> EditorBloc::on(const editor::EditorAddLocalImageEvent &)
{
    // The picker runs first, and the controller and selection are read only after it returns. This
    // way a design closed or a selection changed while the dialog was open is seen. Cancelling
    // gives no file and ends the handler quietly.
    const std::optional<QString> file = m_imagePicker
                                            ? m_imagePicker()
                                            : FileUtils::openImage(OverlayDialog::hostWindow());
    const QPointer<Controller> held = controller();
    if (!file || !held || !primaryIsImage(state())) {
        co_return;
    }
    try {
        QCoro::Task<> loading = held->updateImageElementLocalImagePath(*file);
        co_await loading;
    } catch (const zuno::editor::ImageLoadException &e) {
        // The element keeps its picture.
        showPictureRefused(e.fault());
    } catch (const std::exception &e) {
        // The bloc may have closed during the load, and then nothing is emitted.
        if (!isClosed()) {
            emitState(state().errorMsgState(QString::fromUtf8(e.what())));
        }
    }
}

void EditorBloc::showPictureRefused(zuno::editor::PictureFault fault)
{
    // Nothing is shown for `Stopped` or after the bloc has closed.
    const std::optional<QString> notice = pictureNotice(fault);
    if (isClosed() || !notice) {
        return;
    }
    if (state().errorMsg == notice) {
        // The same notice again is a new one: the tip closes and opens anew.
        emitState(state().loadingMsgState(std::nullopt));
    }
    emitState(state().errorMsgState(*notice));
}

// Follows the same path as the local picture, minus the picker. It loads from the URL of the
// chosen cloud file and handles load faults and other errors the same way.
QCoro::Task<> EditorBloc::on(const editor::EditorAddNetImageEvent &event)
{
    const QPointer<Controller> held = controller();
    if (!held || !primaryIsImage(state())) {
        co_return;
    }
    try {
        QCoro::Task<> loading = held->updateImageElementCloudImagePath(event.file.url);
        co_await loading;
    } catch (const zuno::editor::ImageLoadException &e) {
        showPictureRefused(e.fault());
    } catch (const std::exception &e) {
        if (!isClosed()) {
            emitState(state().errorMsgState(QString::fromUtf8(e.what())));
        }
    }
}

// Needs a signed-in user, otherwise nothing happens. The result goes into `folderListState`, which
// is separate from the template folder list that cloud saves take their folder from.
QCoro::Task<> EditorBloc::on(const editor::EditorGetCloudFolderListEvent &)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        QCoro::Task<QList<FolderData>> loading = m_resourceRepository->getCloudClassList(user->userId);
        QList<FolderData> folders = co_await loading;
        emitState(state().folderListState(std::move(folders)));
    } catch (...) {
        failed();
    }
}

QCoro::Task<> EditorBloc::on(const editor::EditorGetCloudFileListEvent &event)
{
    const std::shared_ptr<const ClientEntity> user = state().clientEntity;
    if (!user) {
        co_return;
    }
    emitState(state().loadingMsgState(S::current().processing()));
    // Only the chosen folder's id and the user come from the event and state. The second argument
    // is always empty.
    try {
        // Pictures only, whatever kind was asked for.
        QCoro::Task<CloudData> loading = m_resourceRepository->getCloudList(
            event.folder.folderId, QString(), cloudDataTypeCode(CloudDataType::Image), user->userId);
        CloudData files = co_await loading;
        emitState(state().fileDataState(std::move(files)));
    } catch (...) {
        failed();
    }
}

QCoro::Task<> EditorBloc::on(const editor::DataListTypeChangeEvent &event)
{
    // Only records the type and fetches nothing.
    emitState(state().copyWith({.dataListType = event.type}));
    co_return;
}

QCoro::Task<> EditorBloc::on(const editor::EditorGetIconCategoryEvent &)
{
    emitState(state().loadingMsgState(S::current().processing()));
    try {
        QCoro::Task<QList<IconClassData>> loading = m_resourceRepository->getLogClassList();
        QList<IconClassData> categories = co_await loading;
        // An empty library, or a first category without subcategories, is thrown as an error so
        // that `failed()` reports it like a failed request.
        if (categories.isEmpty() || categories.first().son.isEmpty()) {
            throw AppException(QStringLiteral("The icon library has no icons"));
        }
        categories.first().expanded = true;
        // Copied before `categories` is moved into the state on the next line. The list event for
        // this first subcategory is queued after the categories are emitted, so the picker opens
        // on it expanded.
        const IconClassData first = categories.first().son.first();
        emitState(state().iconClassListState(std::move(categories)));
        add(editor::EditorGetIconListEvent{first});
    } catch (...) {
        failed();
    }
}

QCoro::Task<> EditorBloc::on(const editor::EditorGetIconListEvent &event)
{
    const IconClassData subCategory = event.subCategory;
    emitState(state().loadingMsgState(S::current().processing()));
    // The chosen subcategory is stored before the request. It stays marked even when loading its
    // icons fails.
    emitState(state().copyWith({.selectIconClassData = subCategory}));
    try {
        QCoro::Task<QList<IconListData>> loading = m_resourceRepository->getLogList(
            QString::number(subCategory.id));
        QList<IconListData> icons = co_await loading;
        emitState(state().iconListChangeState(std::move(icons)));
    } catch (...) {
        failed();
    }
}

} // namespace tessivane
