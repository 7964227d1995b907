#include "zuno_protocol_handler/protocol/poli/poli_print_request.h"

#include "zuno_protocol_handler/protocol/poli/poli_print_job.h"

namespace zuno::protocol {

PoliPrintRequest::PoliPrintRequest(PrintInput input)
    : m_input(std::move(input))
{}

QCoro::Task<QByteArray> PoliPrintRequest::toProtocolData()
{
    // A label page packs and compresses in well under a millisecond; no worker thread needed.
    co_return poliPrintJob(m_input);
}

} // namespace zuno::protocol
