#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

namespace zuno::protocol {

/// The TSPL job: SIZE, CLS, BITMAP with the plain raster, PRINT 1,<copies>. Never compressed;
/// the raster is packed with the input's `invertedColor` (the printing code passes false).
/// A dpi below 1 is refused with PrintInputException (the label size is in millimetres).
QByteArray tsplPrintJob(const PrintInput &input);

} // namespace zuno::protocol
