#include "zuno_protocol_handler/protocol/cpcl/cpcl_print_request.h"

#include "zuno_protocol_handler/protocol/cpcl/cpcl_print_job.h"

namespace zuno::protocol {

CPCLPrintRequest::CPCLPrintRequest(PrintInput input)
    : m_input(std::move(input))
{}

QCoro::Task<QByteArray> CPCLPrintRequest::toProtocolData()
{
    // A label page packs and compresses in well under a millisecond; no worker thread needed.
    co_return cpclPrintJob(m_input);
}

} // namespace zuno::protocol
