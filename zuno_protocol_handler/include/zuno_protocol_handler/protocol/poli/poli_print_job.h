#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol {

/// The POLI job: per copy, the alignment prefix, the raster blocks and the paper feed
/// (GS f 960 on label or black-mark paper, ESC ESC 1 90 on continuous paper).
QByteArray poliPrintJob(const PrintInput &input);

} // namespace zuno::protocol
