#pragma once

#include "zuno_protocol_handler/core/base_request.h"
#include "zuno_protocol_handler/model/print_input.h"

namespace zuno::protocol {

/// Prints one page as a TSPL job; finished once its bytes are written. Building the bytes
/// fails (nothing is sent) with PrintInputException or LzoCompressException.
class TSPLPrintRequest final : public BaseRequestWithoutResponse
{
public:
    TSPLPrintRequest(TSPLCompressMode compressMode, PrintInput input);

    QCoro::Task<QByteArray> toProtocolData() override;
    QString className() const override { return QStringLiteral("TSPLPrintRequest"); }

    const PrintInput &printInput() const { return m_input; }
    TSPLCompressMode compressMode() const { return m_compressMode; }

private:
    TSPLCompressMode m_compressMode;
    PrintInput m_input;
};

} // namespace zuno::protocol
