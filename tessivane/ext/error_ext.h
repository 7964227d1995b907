#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tessivane::ErrorExt {

/// The text the user is shown for an error of a web-service call, a download or another
/// asynchronous step: the network texts for the HTTP client's error kinds, the service's own
/// message for its reply codes, the error's text for anything else. An expired sign-in (reply
/// code 501) gives none and is reported to the login-expired handler instead.
std::optional<QString> dispatchExceptionMsg(const std::exception_ptr &error);

/// Told when a reply says the sign-in has expired.
using LoginExpiredHandler = std::function<void()>;

/// Sets who is told of an expired sign-in (nobody until set; the program tells the app state).
/// Returns the one set before. User-interface thread only.
LoginExpiredHandler setLoginExpiredHandler(LoginExpiredHandler handler);

} // namespace tessivane::ErrorExt
