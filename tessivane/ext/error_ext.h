#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tessivane::ErrorExt {

/// The text the user is shown for an error of a web-service call, a download or another
/// asynchronous step: the network texts for the HTTP client's error kinds, the service's own
/// message for its reply codes, the error's text for anything else. An expired sign-in (reply
/// code 501) gives none and is reported to the app state instead.
std::optional<QString> dispatchExceptionMsg(const std::exception_ptr &error);

} // namespace tessivane::ErrorExt
