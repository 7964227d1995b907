/*
 * Opens links and tells web addresses apart. openUrl parses the link strictly and requires a
 * scheme, then hands it to the replacement opener when one is set, or otherwise to the platform's
 * desktop services. A parse failure or a false result from either raises LaunchUrlException.
 */
#include "util/launch_url_util.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessivane {

LaunchUrlException::LaunchUrlException(const QString &link)
    : std::runtime_error(("Could not launch " + link).toStdString())
{}

namespace LaunchUrlUtil {

namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> value;
    return value;
}
} // namespace

void setOpenerForTesting(std::function<bool(const QString &)> replacement)
{
    opener() = std::move(replacement);
}

void openUrl(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        throw LaunchUrlException(link);
    }
    const bool opened = opener() ? opener()(link) : QDesktopServices::openUrl(url);
    if (!opened) {
        throw LaunchUrlException(link);
    }
}

bool isWebUrl(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace LaunchUrlUtil

} // namespace tessivane
