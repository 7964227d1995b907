#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol {

/// The CPCL job: the generator's header, CG or CGLZO graphic, then FORM (label or black-mark
/// paper only) and PRINT.
QByteArray cpclPrintJob(const PrintInput &input);

} // namespace zuno::protocol
