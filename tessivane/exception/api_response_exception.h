#pragma once

#include "tessivane_export.h"

#include <QString>

#include <stdexcept>

namespace tessivane {

/// The web service answered with a reply code other than 200. The code is the service's own
/// (501: the sign-in has expired; 405: a cloud template of that name exists; 401: no account is
/// bound to an external sign-in); the message is the text the service sent, shown to the user.
class TESSIVANE_EXPORT ApiResponseException : public std::runtime_error
{
public:
    ApiResponseException(const QString &message, int statusCode);

    QString message() const { return m_message; }
    int statusCode() const { return m_statusCode; }
    /// "ApiResponseException{message: ..., statusCode: ...}", also what what() says.
    QString toString() const;

private:
    QString m_message;
    int m_statusCode;
};

} // namespace tessivane
