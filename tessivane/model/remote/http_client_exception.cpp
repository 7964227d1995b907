/*
 * Gives each failure kind a short name and builds the exception. The exception's `what()` text is
 * "HttpClientException [name]: message", and the plain message and an optional response are kept
 * beside it.
 */
#include "model/remote/http_client_exception.h"

namespace tessivane {

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::BadCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::BadResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::Cancel:
        return QStringLiteral("cancel");
    case HttpErrorKind::ConnectionError:
        return QStringLiteral("connectionError");
    // `Other` and any value outside the listed kinds both fall through to "other".
    case HttpErrorKind::Other:
        break;
    }
    return QStringLiteral("other");
}

HttpClientException::HttpClientException(HttpErrorKind kind,
                                         const QString &message,
                                         std::optional<HttpResponse> response)
    : std::runtime_error(
        (QStringLiteral("HttpClientException [%1]: %2").arg(httpErrorKindName(kind), message))
            .toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_response(std::move(response))
{}

std::optional<int> HttpClientException::statusCode() const
{
    // A status of 0 or below is treated as no status.
    if (m_response && m_response->statusCode > 0) {
        return m_response->statusCode;
    }
    return std::nullopt;
}

} // namespace tessivane
