#pragma once

#include "model/remote/request_map.h"
#include "tessivane_export.h"

namespace tessivane {

/// The signing of the account calls of the dispatch endpoint: the caller's fields over
/// `requestType`, `fun`, `appId`, `appKey`, `timestamp` and `is_overseas`, in key order; the
/// signature is the SHA-1 of "key=value&key=value..." over every entry, the key included, which
/// is then removed from the body.
namespace VarrowRequestMap {

TESSIVANE_EXPORT RequestMap create(const QString &fun, const RequestMap &fields);
TESSIVANE_EXPORT RequestMap create(const QString &fun,
                                   const RequestMap &fields,
                                   const QString &appId,
                                   const QString &appKey,
                                   qint64 seconds);
/// The text the signature is computed over, for entries already in key order.
TESSIVANE_EXPORT QString signedText(const RequestMap &sorted);
/// The text form of one value in the signed text: a text as it is, an integer in decimal,
/// an absent value or null as "null".
TESSIVANE_EXPORT QString valueText(const QJsonValue &value);

} // namespace VarrowRequestMap

} // namespace tessivane
