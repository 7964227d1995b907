#include "zuno_protocol_handler/protocol/zpl/zpl_print_request.h"

#include "zuno_protocol_handler/protocol/zpl/zpl_print_job.h"

namespace zuno::protocol {

ZPLPrintRequest::ZPLPrintRequest(PrintInput input)
    : m_input(std::move(input))
{}

QCoro::Task<QByteArray> ZPLPrintRequest::toProtocolData()
{
    // A label page packs and compresses in well under a millisecond; no worker thread needed.
    co_return zplPrintJob(m_input);
}

} // namespace zuno::protocol
