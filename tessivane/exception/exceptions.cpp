/*
 * The formatted text is built once, at construction. toString returns that formatted text, while
 * message() returns the service's text on its own.
 */
#include "exception/api_response_exception.h"

namespace tessivane {

ApiResponseException::ApiResponseException(const QString &message, int statusCode)
    : std::runtime_error(QStringLiteral("ApiResponseException{message: %1, statusCode: %2}")
                             .arg(message)
                             .arg(statusCode)
                             .toStdString())
    , m_message(message)
    , m_statusCode(statusCode)
{}

QString ApiResponseException::toString() const
{
    return QString::fromStdString(what());
}

} // namespace tessivane
