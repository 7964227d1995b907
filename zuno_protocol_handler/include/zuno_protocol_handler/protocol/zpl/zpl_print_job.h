#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol {

/// The ZPL job: the raster downloaded as graphic iZPL.GRF (hexadecimal text, or one LZO block
/// for either compressed mode), printed <copies> times at the alignment offset, then deleted.
QByteArray zplPrintJob(const PrintInput &input);

} // namespace zuno::protocol
