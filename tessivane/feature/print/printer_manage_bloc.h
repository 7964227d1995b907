#pragma once

#include "common/bloc.h"
#include "feature/print/printer_manage_state.h"

#include <memory>
#include <variant>

namespace tessivane {

class PrinterRepository;

namespace print {

/// Loads what the print dispatcher starts with.
struct PrinterManageInitEvent
{};

using PrinterManageEvent = std::variant<PrinterManageInitEvent>;

} // namespace print

/// The app-wide print dispatcher. Made once by the application object, which starts it with
/// `PrinterManageInitEvent`: it loads the printer model details kept beside the application's
/// data (or the packaged ones).
class PrinterManageBloc final : public Bloc<PrinterManageBloc, print::PrinterManageEvent, print::PrinterManageState>
{
public:
    explicit PrinterManageBloc(std::shared_ptr<PrinterRepository> repository);

    QCoro::Task<> on(const print::PrinterManageInitEvent &event);

private:
    std::shared_ptr<PrinterRepository> m_repository;
};

} // namespace tessivane
