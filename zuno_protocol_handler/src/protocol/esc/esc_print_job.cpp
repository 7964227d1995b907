/*
 * Builds an ESC job from alignment, raster and, for label or black-mark paper, a form feed, then
 * repeats the whole block once per copy.
 */
#include "zuno_protocol_handler/protocol/esc/esc_print_job.h"

#include "zuno_protocol_handler/util/general_print_cmd_generator.h"

namespace zuno::protocol {

QByteArray escPrintJob(const PrintInput &input)
{
    QByteArray copy = GeneralPrintCmdGenerator::escAlignPrefix(input)
                      + GeneralPrintCmdGenerator::escPrintCmd(input);
    if (input.isLabelOrBlackMark) {
        copy += '\x0C';
    }
    return copy.repeated(input.copies);
}

} // namespace zuno::protocol
