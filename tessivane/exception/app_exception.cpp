/*
 * The message is stored only as the runtime_error text, and message() converts it back, so both
 * give the same text.
 */
#include "exception/app_exception.h"

namespace tessivane {

AppException::AppException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString AppException::message() const
{
    return QString::fromStdString(what());
}

NoServiceException::NoServiceException()
    : AppException(QStringLiteral("No web service is configured"))
{}

} // namespace tessivane
