#pragma once

#include "zuno_protocol_handler/core/base_response.h"
#include "zuno_protocol_handler/core/received_data_holder.h"

#include <memory>

namespace zuno::protocol {

/// Turns the receive buffer into one request's answer, consuming the bytes it used. Returns null
/// while the buffer does not yet hold a whole answer; the engine asks again at its next pass.
class BaseProtocolResolver
{
public:
    virtual ~BaseProtocolResolver() = default;
    virtual ResponsePtr process(ReceivedDataHolder &buffer) = 0;
};

/// The resolver of requests that wait for nothing: EmptyResponse, nothing consumed.
class EmptyProtocolResolver final : public BaseProtocolResolver
{
public:
    ResponsePtr process(ReceivedDataHolder &buffer) override;
    static std::shared_ptr<EmptyProtocolResolver> instance();
};

} // namespace zuno::protocol
