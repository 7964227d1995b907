#include "widget/network_image_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>

namespace tessivane {

NetworkImageLoader &NetworkImageLoader::instance()
{
    static NetworkImageLoader *loader = new NetworkImageLoader;
    return *loader;
}

NetworkImageLoader::NetworkImageLoader()
    : m_network(new QNetworkAccessManager(this))
{
    setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                      + QStringLiteral("/image_cache"));
}

void NetworkImageLoader::setCacheDirectory(const QString &path)
{
    auto *cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(path);
    m_network->setCache(cache);
}

void NetworkImageLoader::load(const QUrl &url,
                              const QObject *context,
                              std::function<void(const QImage &)> done)
{
    QPointer<const QObject> guard(context);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (guard) {
            done({});
        }
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done = std::move(done)] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) {
            image.loadFromData(reply->readAll());
        }
        if (guard) {
            done(image);
        }
    });
}

} // namespace tessivane
