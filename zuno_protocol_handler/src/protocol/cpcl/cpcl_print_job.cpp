/*
 * Builds a CPCL job with the shared generator and no header hook. The end hook adds FORM for label
 * or black-mark paper, then PRINT.
 */
#include "zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h"

#include "zuno_protocol_handler/util/general_print_cmd_generator.h"

namespace zuno::protocol {

QByteArray cpclPrintJob(const PrintInput &input)
{
    return GeneralPrintCmdGenerator::cpclPrintCmd(
        input,
        [](QByteArray &job, const PrintInput &in) {
            if (in.isLabelOrBlackMark) {
                job += "FORM\r\n";
            }
            job += "PRINT\r\n";
        },
        {});
}

} // namespace zuno::protocol
