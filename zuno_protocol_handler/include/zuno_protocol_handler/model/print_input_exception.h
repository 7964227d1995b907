#pragma once

#include <QString>

#include <stdexcept>

namespace zuno::protocol {

/// A page that no print job can carry as it stands (copies below 1, an empty or short image,
/// sizes beyond a job's number fields). The job is refused before any byte is sent.
class PrintInputException : public std::runtime_error
{
public:
    explicit PrintInputException(const QString &message);
};

} // namespace zuno::protocol
