#pragma once

#include "model/remote/http_response.h"
#include "tessivane_export.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tessivane {

/// Why a request of the HTTP client failed, in the order the error texts test them.
enum class HttpErrorKind {
    ConnectionTimeout, ///< the connection was not up within the connect time-out
    SendTimeout,       ///< the request did not go out within the send time-out
    ReceiveTimeout,    ///< the reply stalled longer than the receive time-out
    BadCertificate,    ///< the server's certificate was refused
    BadResponse,       ///< a status outside 200-299; the error carries the response
    Cancel,            ///< the request was cancelled
    ConnectionError,   ///< the connection failed or broke off
    Other,             ///< anything else, with a message
};

/// The name of a kind for diagnostics ("connectionTimeout", "badResponse", ...).
TESSIVANE_EXPORT QString httpErrorKindName(HttpErrorKind kind);

/// Every failure of a transfer through the HTTP client. The message never holds a request body,
/// a header value or a query string.
class TESSIVANE_EXPORT HttpClientException : public std::runtime_error
{
public:
    HttpClientException(HttpErrorKind kind,
                        const QString &message,
                        std::optional<HttpResponse> response = std::nullopt);

    HttpErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    /// The HTTP status of the response, when there was one.
    std::optional<int> statusCode() const;
    const std::optional<HttpResponse> &response() const { return m_response; }

private:
    HttpErrorKind m_kind;
    QString m_message;
    std::optional<HttpResponse> m_response;
};

} // namespace tessivane
