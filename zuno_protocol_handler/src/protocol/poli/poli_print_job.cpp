/*
 * Builds a POLI job like the ESC one, but ends each copy with a paper-feed command whose form
 * depends on label or black-mark paper.
 */
#include "zuno_protocol_handler/protocol/poli/poli_print_job.h"

#include "util/print_job_p.h"
#include "zuno_protocol_handler/util/general_print_cmd_generator.h"

namespace zuno::protocol {

namespace {

void feedPaperAction(QByteArray &job, bool isLabelOrBlackMark)
{
    if (isLabelOrBlackMark) {
        job.append("\x1D\x66", 2);
        // The 16-bit argument goes low byte first, so 960 becomes C0 03 and 90 becomes 5A 00.
        detail::addUint16(job, 960);
    } else {
        job.append("\x1B\x1B\x01", 3);
        detail::addUint16(job, 90);
    }
}

} // namespace

QByteArray poliPrintJob(const PrintInput &input)
{
    QByteArray copy = GeneralPrintCmdGenerator::escAlignPrefix(input)
                      + GeneralPrintCmdGenerator::escPrintCmd(input);
    feedPaperAction(copy, input.isLabelOrBlackMark);
    return copy.repeated(input.copies);
}

} // namespace zuno::protocol
