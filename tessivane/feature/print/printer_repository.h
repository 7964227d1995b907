#pragma once

#include <memory>

namespace tessivane {

class BusinessService;
class LocalStore;

/// The printers the user adopted (the printer records of the local store) and the printer model
/// catalogue of the web service. Made once by the application object and kept for the run.
class PrinterRepository
{
public:
    PrinterRepository(std::shared_ptr<LocalStore> store, std::shared_ptr<BusinessService> service);

    const std::shared_ptr<LocalStore> &store() const { return m_store; }
    const std::shared_ptr<BusinessService> &service() const { return m_service; }

private:
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<BusinessService> m_service;
};

} // namespace tessivane
