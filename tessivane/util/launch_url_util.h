#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace tessivane {

/// Raised when a link cannot be opened ("Could not launch <link>").
class LaunchUrlException : public std::runtime_error
{
public:
    explicit LaunchUrlException(const QString &link);
};

namespace LaunchUrlUtil {

/// Opens the link in the system's browser; raises `LaunchUrlException` when it cannot be parsed
/// or the platform cannot open it.
void openUrl(const QString &link);

/// Whether the link is an absolute http or https address: the only links this application opens
/// when they come from the web service or a document.
bool isWebUrl(const QString &link);

/// Replaces the platform opener (tests); an empty function restores it.
void setOpenerForTesting(std::function<bool(const QString &)> opener);

} // namespace LaunchUrlUtil

} // namespace tessivane
