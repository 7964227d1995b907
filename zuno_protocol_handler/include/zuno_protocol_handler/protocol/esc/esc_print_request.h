#pragma once

#include "zuno_protocol_handler/core/base_request.h"
#include "zuno_protocol_handler/model/print_input.h"

namespace zuno::protocol {

/// Prints one page as an ESC/POS job; finished once its bytes are written. Building the bytes
/// fails (nothing is sent) with PrintInputException or LzoCompressException.
class ESCPrintRequest final : public BaseRequestWithoutResponse
{
public:
    explicit ESCPrintRequest(PrintInput input);

    QCoro::Task<QByteArray> toProtocolData() override;
    QString className() const override { return QStringLiteral("ESCPrintRequest"); }

    const PrintInput &printInput() const { return m_input; }

private:
    PrintInput m_input;
};

} // namespace zuno::protocol
