#pragma once

#include "zuno_protocol_handler/model/print_input.h"

#include <QByteArray>

#include <functional>

namespace zuno::protocol {

/// The raster parts shared by several command sets. Every builder refuses, with
/// PrintInputException, a page it cannot carry (copies below 1, an empty image, fewer pixel
/// bytes than width x height, numbers beyond a job's 16-bit fields) and fails with
/// LzoCompressException when compression fails; nothing is built in either case.
namespace GeneralPrintCmdGenerator {

/// Appends command bytes to a job under construction.
using CmdHook = std::function<void(QByteArray &job, const PrintInput &input)>;

/// "! 0 200 200 <height> <copies>", the header hook, the CG or CGLZO graphic, the end hook.
QByteArray cpclPrintCmd(const PrintInput &input, const CmdHook &endHook, const CmdHook &headerHook);

/// The raster as one plain GS v 0 block, or as LZO slices ("GS v 0 0"): one slice of up to
/// 65535 rows for CompressMode::Lzo, slices of at most 1024 raster bytes (and at least one
/// row) for CompressMode::LzoSlice.
QByteArray escPrintCmd(const PrintInput &input);

/// ESC a n for the input's alignment.
QByteArray escAlignPrefix(const PrintInput &input);

/// Checks that a job can be built for the input; throws PrintInputException otherwise.
void checkPrintInput(const PrintInput &input);

} // namespace GeneralPrintCmdGenerator

} // namespace zuno::protocol
