#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tessivane {

/// A printer of the operating system's print service. Its `name` identifies it; the settings
/// keep the chosen printer's name.
struct SystemPrinter
{
    QString name;
    QString description;
    QString location;
    bool isDefault = false;

    friend bool operator==(const SystemPrinter &, const SystemPrinter &) = default;
};

/// How the print dispatcher lists the system printers: one call that gives the printers the
/// print service knows, in its order.
using SystemPrinterLister = std::function<QCoro::Task<QList<SystemPrinter>>()>;

/// The printers Qt's print support finds (CUPS on Linux and macOS); none while the print service
/// takes connections and does not answer.
TESSIVANE_EXPORT QCoro::Task<QList<SystemPrinter>> availableSystemPrinters();

} // namespace tessivane
