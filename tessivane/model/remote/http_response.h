#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

namespace tessivane {

/// One HTTP response as the client received it. A download's body stays empty: it went to the
/// file.
struct TESSIVANE_EXPORT HttpResponse
{
    using Header = std::pair<QByteArray, QByteArray>;

    QUrl url;
    int statusCode = 0;
    QByteArray reasonPhrase;
    QList<Header> headers;
    QByteArray body;

    /// The first header of that name (compared without case), or an empty array.
    QByteArray header(const QByteArray &name) const;
};

} // namespace tessivane
