#include "zuno_protocol_handler/protocol/tspl/tspl_print_request.h"

#include "zuno_protocol_handler/protocol/tspl/tspl_print_job.h"

namespace zuno::protocol {

TSPLPrintRequest::TSPLPrintRequest(TSPLCompressMode compressMode, PrintInput input)
    : m_compressMode(compressMode)
    , m_input(std::move(input))
{}

QCoro::Task<QByteArray> TSPLPrintRequest::toProtocolData()
{
    // A label page packs and compresses in well under a millisecond; no worker thread needed.
    co_return tsplPrintJob(m_input);
}

} // namespace zuno::protocol
