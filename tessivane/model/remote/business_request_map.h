#pragma once

#include "model/remote/request_map.h"
#include "tessivane_export.h"

namespace tessivane {

/// The signing of the business calls (templates, folders, cloud files, fonts, icons, banners,
/// update check, upload grant, document conversion): the caller's fields over `appid`,
/// `time_stamp` and `is_overseas`, in key order, then `signature`, which covers only the
/// application id, the time stamp and the secret.
namespace BusinessRequestMap {

/// Signs a copy of `fields` with the build's credentials and the clock of this moment.
TESSIVANE_EXPORT RequestMap create(const RequestMap &fields);
/// Signs with the given credentials and time stamp (seconds since 1970).
TESSIVANE_EXPORT RequestMap create(const RequestMap &fields,
                                   const QString &appId,
                                   const QString &secret,
                                   qint64 seconds);
/// SHA-1 (hex) of the MD5 (hex) of appId + timeStamp + secret.
TESSIVANE_EXPORT QString signature(const QString &appId,
                                   const QString &timeStamp,
                                   const QString &secret);

} // namespace BusinessRequestMap

} // namespace tessivane
