/*
 * Looks up a response header by name, ignoring case, and returns the first match or an empty
 * array.
 */
#include "model/remote/http_response.h"

namespace tessivane {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

} // namespace tessivane
