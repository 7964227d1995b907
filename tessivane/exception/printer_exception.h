#pragma once

#include "exception/app_exception.h"
#include "tessivane_export.h"

namespace tessivane {

/// A Bluetooth printer that cannot do what was asked: its reported model is not in the catalogue
/// ("没有找到机型"), it has no model detail to print with, its model speaks none of the command
/// sets, or a page image could not be made.
class TESSIVANE_EXPORT PrinterException : public AppException
{
public:
    using AppException::AppException;
};

} // namespace tessivane
