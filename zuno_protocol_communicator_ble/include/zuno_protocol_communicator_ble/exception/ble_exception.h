#pragma once

#include <stdexcept>
#include <string>

namespace zuno::ble {

/// A Bluetooth LE failure: the platform's own error text, or one of the link's messages such as
/// "Failed to get target write characteristic".
class BleException : public std::runtime_error
{
public:
    explicit BleException(const std::string &what)
        : std::runtime_error(what)
    {}
};

} // namespace zuno::ble
