#pragma once

#include "tessivane_export.h"

#include <QString>

namespace tessivane {

/// The addresses and credentials of the maker's services: the business base address (also the
/// account calls' and the document conversion's), the two signing credentials, the analytics
/// endpoint, the web site and shop opened in the browser, and the object storage that uploads
/// go to. They are build settings, empty unless the build was configured with them; an
/// environment variable of the same name replaces each one when it is first read, so a build
/// can be pointed at another service (the fake service, for instance) without rebuilding. None
/// of them is ever logged or shown.
struct TESSIVANE_EXPORT ServiceSettings
{
    QString serviceUrl;             ///< TESSIVANE_SERVICE_URL, always ending in "/"
    QString businessAppId;          ///< TESSIVANE_BUSINESS_APP_ID, sent as `appid`
    QString businessSecret;         ///< TESSIVANE_BUSINESS_SECRET, only signs
    QString accountAppId;           ///< TESSIVANE_ACCOUNT_APP_ID, sent as `appId`
    QString accountKey;             ///< TESSIVANE_ACCOUNT_KEY, only signs
    QString analyticsUrl;           ///< TESSIVANE_ANALYTICS_URL, the collection endpoint's base
    QString analyticsMeasurementId; ///< TESSIVANE_ANALYTICS_ID
    QString analyticsSecret;        ///< TESSIVANE_ANALYTICS_SECRET
    QString websiteUrl;             ///< TESSIVANE_WEBSITE_URL, the maker's web site, no trailing "/"
    QString shopUrl;                ///< TESSIVANE_SHOP_URL, the online shop, always ending in "/"
    QString storageUrl;             ///< TESSIVANE_STORAGE_URL, the object storage, always ending in "/"

    /// The values the build was configured with.
    static ServiceSettings fromBuild();
    /// `base` with every value whose environment variable is set (even to an empty text)
    /// replaced by that variable.
    static ServiceSettings overriddenByEnvironment(ServiceSettings base);
    /// The settings of this run: the build's, overridden by the environment at the first read.
    static const ServiceSettings &current();
    /// Replaces the settings of this run (tests and tools).
    static void setCurrent(ServiceSettings settings);
};

} // namespace tessivane
