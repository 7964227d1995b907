#pragma once

#include "common/bloc.h"
#include "feature/home/home_event.h"
#include "feature/home/home_state.h"

#include <chrono>
#include <functional>

namespace tessivane {

class ResourceRepository;

/// The short notices the home page's state machine shows (`standard()` uses the window's
/// notices; tests record them).
struct HomeNotices
{
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &text)> success;

    static HomeNotices standard();
};

/// The home page's state machine: loads the signed-in user's recently used templates and the
/// home-page banner slot, remembers the card pressed last and the rename text, and copies,
/// renames and removes templates of the recent list on the service.
class HomeBloc final : public Bloc<HomeBloc, home::HomeEvent, home::HomeState>
{
public:
    explicit HomeBloc(std::shared_ptr<ResourceRepository> resourceRepository,
                      HomeNotices notices = HomeNotices::standard());

    /// How long after a user is known the banner and the recent list are loaded.
    static constexpr std::chrono::milliseconds loadDelay{500};

    QCoro::Task<> on(const home::HomeClientEntityChange &event);
    QCoro::Task<> on(const home::GetUserRecentTem &event);
    QCoro::Task<> on(const home::ItemClickEvent &event);
    QCoro::Task<> on(const home::ItemRenameChangeEvent &event);
    QCoro::Task<> on(const home::ItemRenameSaveEvent &event);
    QCoro::Task<> on(const home::ItemDeleteEvent &event);
    QCoro::Task<> on(const home::TemplateCopySaveEvent &event);
    QCoro::Task<> on(const home::GetAppAdEvent &event);

private:
    /// Emits the error text of the error being handled (none for an expired sign-in).
    void failed();

    std::shared_ptr<ResourceRepository> m_resourceRepository;
    HomeNotices m_notices;
};

} // namespace tessivane
