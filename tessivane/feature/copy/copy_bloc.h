#pragma once

#include "common/bloc.h"
#include "feature/copy/copy_event.h"
#include "feature/copy/copy_state.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ResourceRepository;

/// The folders of the copy dialog: the signed-in user's cloud template folders, loaded on each
/// opening for a signed-in user. It belongs to the route that opens the dialog.
class TESSIVANE_EXPORT CopyBloc final
    : public Bloc<CopyBloc, copy_dialog::CopyEvent, copy_dialog::CopyState>
{
public:
    explicit CopyBloc(std::shared_ptr<ResourceRepository> resourceRepository);

    QCoro::Task<> on(const copy_dialog::ClientEntityChange &event);
    QCoro::Task<> on(const copy_dialog::GetFolderListEvent &event);

private:
    std::shared_ptr<ResourceRepository> m_resourceRepository;
};

} // namespace tessivane
