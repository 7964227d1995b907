#pragma once

#include "tessivane_export.h"

#include <QString>

#include <stdexcept>

namespace tessivane {

/// Base of the errors that the application's model and stores raise; `what()` is the exact
/// message, which screens may show as it stands.
class TESSIVANE_EXPORT AppException : public std::runtime_error
{
public:
    explicit AppException(const QString &message);
    QString message() const;
};

/// A reply member or a stored value that does not convert: a required member missing, a value of
/// the wrong kind, a text that should spell a number but does not.
class TESSIVANE_EXPORT ParseException : public AppException
{
public:
    using AppException::AppException;
};

/// A value an operation needs is absent: the data of a reply that must carry some, or the count
/// of a shared-library page.
class TESSIVANE_EXPORT MissingValueException : public AppException
{
public:
    using AppException::AppException;
};

/// The local database, the settings store or the credential store refused an operation, or holds
/// something this version does not know ("Unknown version: 3").
class TESSIVANE_EXPORT StoreException : public AppException
{
public:
    using AppException::AppException;
};

/// A call to the maker's web service in a run whose settings name none: it goes nowhere, and
/// the screens say what the service is for and how to try it.
class TESSIVANE_EXPORT NoServiceException : public AppException
{
public:
    NoServiceException();
};

} // namespace tessivane
