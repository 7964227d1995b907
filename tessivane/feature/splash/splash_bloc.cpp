#include "feature/splash/splash_bloc.h"

#include "ext/error_ext.h"
#include "model/entity/client_entity.h"
#include "model/local/cache_util.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"

namespace tessivane {

namespace {

QCoro::Task<> sendUsageEvent(std::shared_ptr<ResourceRepository> repository, QString userId)
{
    try {
        auto sending = repository->googleAnalytics(userId);
        co_await sending;
    } catch (...) {
        // The usage event's outcome does not matter to anybody.
    }
}

} // namespace

SplashBloc::SplashBloc(std::shared_ptr<ClientRepository> clientRepository,
                       std::shared_ptr<ResourceRepository> resourceRepository)
    : Bloc(splash::SplashState{})
    , m_clientRepository(std::move(clientRepository))
    , m_resourceRepository(std::move(resourceRepository))
{}

QCoro::Task<> SplashBloc::on(const splash::GetPrepareDataEvent &)
{
    emitState(state().errorState());
    std::shared_ptr<const ClientEntity> restored;
    try {
        QCoro::Task<QList<ClientEntity>> reading = m_clientRepository->getLocalClientList();
        const QList<ClientEntity> users = co_await reading;
        const std::optional<qint64> savedId = CacheUtil::getLoginClientId();
        if (savedId) {
            for (const ClientEntity &user : users) {
                // A user whose token the keychain no longer has cannot be signed in again.
                if (user.clientId == *savedId && !user.token.isEmpty()) {
                    restored = std::make_shared<const ClientEntity>(user);
                    break;
                }
            }
        }
    } catch (...) {
        // Unreadable store: the screen offers to retry or to end the program.
        emitState(state().failedState(
            ErrorExt::dispatchExceptionMsg(std::current_exception()).value_or(QString())));
        co_return;
    }
    emitState(state().intiSuccessState(std::make_shared<const splash::PrepareData>(splash::PrepareData{restored})));
    sendUsageEvent(m_resourceRepository, restored ? restored->userId : QString());
}

} // namespace tessivane
