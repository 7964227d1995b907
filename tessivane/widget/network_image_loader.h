#pragma once

#include "tessivane_export.h"

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace tessivane {

/// Fetches pictures from web addresses for the list views and keeps them in a file cache, so a
/// picture seen once shows again without the network. Only http and https addresses are
/// fetched.
class TESSIVANE_EXPORT NetworkImageLoader : public QObject
{
    Q_OBJECT

public:
    static NetworkImageLoader &instance();

    /// Calls `done` with the decoded picture (a null image when it cannot be had) as long as
    /// `context` lives.
    void load(const QUrl &url, const QObject *context, std::function<void(const QImage &)> done);

    /// Where the cache lives (tests point it at a temporary folder).
    void setCacheDirectory(const QString &path);

private:
    NetworkImageLoader();
    QNetworkAccessManager *m_network;
};

} // namespace tessivane
