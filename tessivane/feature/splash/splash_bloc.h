#pragma once

#include "common/bloc.h"
#include "feature/splash/splash_event.h"
#include "feature/splash/splash_state.h"

namespace tessivane {

class ClientRepository;
class ResourceRepository;

/// Start-up preparation: finds the stored user of the saved sign-in and sends the start-up usage
/// event.
class SplashBloc final : public Bloc<SplashBloc, splash::SplashEvent, splash::SplashState>
{
public:
    SplashBloc(std::shared_ptr<ClientRepository> clientRepository,
               std::shared_ptr<ResourceRepository> resourceRepository);

    QCoro::Task<> on(const splash::GetPrepareDataEvent &event);

private:
    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
};

} // namespace tessivane
