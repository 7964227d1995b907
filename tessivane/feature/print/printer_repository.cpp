/*
 * Holds the shared local store and business service that the repository's accessors hand out.
 */
#include "feature/print/printer_repository.h"

namespace tessivane {

PrinterRepository::PrinterRepository(std::shared_ptr<LocalStore> store,
                                     std::shared_ptr<BusinessService> service)
    : m_store(std::move(store))
    , m_service(std::move(service))
{}

} // namespace tessivane
