#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace zuno::protocol {

/// The printer did not answer, or did not set up its flow control, within the allowed time.
class ZUNOTimeoutException : public std::runtime_error
{
public:
    ZUNOTimeoutException(const std::string &what, std::chrono::milliseconds limit);

    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

} // namespace zuno::protocol
