#pragma once

#include "model/enums/print_enums.h"
#include "tessivane_export.h"

#include <QString>

#include <limits>

namespace tessivane {

/// A printer the user has adopted, remembered in the local store so that it can be reconnected
/// at the next start and picked again from the records dialog.
struct TESSIVANE_EXPORT PrinterRecordEntity
{
    /// The identity of a record that has not been stored yet; storing it assigns the next free one.
    static constexpr qint64 autoIncrement = std::numeric_limits<qint64>::min();

    qint64 id = autoIncrement;
    /// The printer's identity in the application: the text of its Bluetooth remote identifier.
    QString identity;
    /// Picture address; stored empty, filled in memory for display.
    QString modelPreviewUrl;
    /// The device's platform name when it was adopted.
    QString name;
    QString mac;
    /// The Bluetooth remote identifier used to reach the device.
    QString remoteId;
    ConnectType connectType = ConnectType::Usb;

    friend bool operator==(const PrinterRecordEntity &, const PrinterRecordEntity &) = default;
};

} // namespace tessivane
