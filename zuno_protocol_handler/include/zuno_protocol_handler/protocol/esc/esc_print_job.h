#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol {

/// The ESC/POS job: per copy, the alignment prefix, the raster blocks and, on label or
/// black-mark paper, a form feed. ESC/POS has no copy count, so the copy is repeated.
QByteArray escPrintJob(const PrintInput &input);

} // namespace zuno::protocol
