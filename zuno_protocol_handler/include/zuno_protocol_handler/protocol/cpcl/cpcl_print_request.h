#pragma once

#include "zuno_protocol_handler/core/base_request.h"
#include "zuno_protocol_handler/model/print_input.h"

namespace zuno::protocol {

/// Prints one page as a CPCL job; finished once its bytes are written. Building the bytes
/// fails (nothing is sent) with PrintInputException or LzoCompressException.
class CPCLPrintRequest final : public BaseRequestWithoutResponse
{
public:
    explicit CPCLPrintRequest(PrintInput input);

    QCoro::Task<QByteArray> toProtocolData() override;
    QString className() const override { return QStringLiteral("CPCLPrintRequest"); }

    const PrintInput &printInput() const { return m_input; }

private:
    PrintInput m_input;
};

} // namespace zuno::protocol
