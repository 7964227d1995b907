#include "exception/app_exception.h"

namespace tessivane {

AppException::AppException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString AppException::message() const
{
    return QString::fromStdString(what());
}

} // namespace tessivane
