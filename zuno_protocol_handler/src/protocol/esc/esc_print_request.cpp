#include "zuno_protocol_handler/protocol/esc/esc_print_request.h"

#include "zuno_protocol_handler/protocol/esc/esc_print_job.h"

namespace zuno::protocol {

ESCPrintRequest::ESCPrintRequest(PrintInput input)
    : m_input(std::move(input))
{}

QCoro::Task<QByteArray> ESCPrintRequest::toProtocolData()
{
    // A label page packs and compresses in well under a millisecond; no worker thread needed.
    co_return escPrintJob(m_input);
}

} // namespace zuno::protocol
