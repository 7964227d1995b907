/*
 * Assembles the run's service addresses and credentials from the build's values, then environment
 * variables, then slash normalisation. The result lives in one function-local object that current
 * returns and setCurrent replaces. That object is built on the first read, so the environment is
 * consulted only then.
 */
#include "model/remote/service_settings.h"

#include "service_build_settings.h"

#include <QtGlobal>

namespace tessivane {

namespace {

QString withoutTrailingSlash(QString url)
{
    // Removes every trailing slash, so site// becomes site.
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

QString withTrailingSlash(QString url)
{
    // Adds at most one slash and leaves an empty value empty, so an unset address stays unset.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) {
        url += QLatin1Char('/');
    }
    return url;
}

void overrideFrom(const char *variable, QString &value)
{
    // A variable set to an empty text still replaces the value, so a run can clear a build
    // setting.
    if (qEnvironmentVariableIsSet(variable)) {
        value = qEnvironmentVariable(variable);
    }
}

ServiceSettings normalized(ServiceSettings settings)
{
    // Applied again after overriding, because an environment value may lack the slash or carry
    // extra ones.
    settings.serviceUrl = withTrailingSlash(settings.serviceUrl);
    settings.analyticsUrl = withTrailingSlash(settings.analyticsUrl);
    settings.websiteUrl = withoutTrailingSlash(settings.websiteUrl);
    settings.shopUrl = withTrailingSlash(settings.shopUrl);
    settings.storageUrl = withTrailingSlash(settings.storageUrl);
    return settings;
}

ServiceSettings &runSettings()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe; every later call shares the same object.
    static ServiceSettings settings = ServiceSettings::overriddenByEnvironment(
        ServiceSettings::fromBuild());
    return settings;
}

} // namespace

ServiceSettings ServiceSettings::fromBuild()
{
    ServiceSettings s;
    s.serviceUrl = withTrailingSlash(QStringLiteral(TESSIVANE_BUILD_SERVICE_URL));
    s.businessAppId = QStringLiteral(TESSIVANE_BUILD_BUSINESS_APP_ID);
    s.businessSecret = QStringLiteral(TESSIVANE_BUILD_BUSINESS_SECRET);
    s.accountAppId = QStringLiteral(TESSIVANE_BUILD_ACCOUNT_APP_ID);
    s.accountKey = QStringLiteral(TESSIVANE_BUILD_ACCOUNT_KEY);
    s.analyticsUrl = withTrailingSlash(QStringLiteral(TESSIVANE_BUILD_ANALYTICS_URL));
    s.analyticsMeasurementId = QStringLiteral(TESSIVANE_BUILD_ANALYTICS_ID);
    s.analyticsSecret = QStringLiteral(TESSIVANE_BUILD_ANALYTICS_SECRET);
    s.websiteUrl = withoutTrailingSlash(QStringLiteral(TESSIVANE_BUILD_WEBSITE_URL));
    s.shopUrl = withTrailingSlash(QStringLiteral(TESSIVANE_BUILD_SHOP_URL));
    s.storageUrl = withTrailingSlash(QStringLiteral(TESSIVANE_BUILD_STORAGE_URL));
    return s;
}

ServiceSettings ServiceSettings::overriddenByEnvironment(ServiceSettings base)
{
    overrideFrom("TESSIVANE_SERVICE_URL", base.serviceUrl);
    overrideFrom("TESSIVANE_BUSINESS_APP_ID", base.businessAppId);
    overrideFrom("TESSIVANE_BUSINESS_SECRET", base.businessSecret);
    overrideFrom("TESSIVANE_ACCOUNT_APP_ID", base.accountAppId);
    overrideFrom("TESSIVANE_ACCOUNT_KEY", base.accountKey);
    overrideFrom("TESSIVANE_ANALYTICS_URL", base.analyticsUrl);
    overrideFrom("TESSIVANE_ANALYTICS_ID", base.analyticsMeasurementId);
    overrideFrom("TESSIVANE_ANALYTICS_SECRET", base.analyticsSecret);
    overrideFrom("TESSIVANE_WEBSITE_URL", base.websiteUrl);
    overrideFrom("TESSIVANE_SHOP_URL", base.shopUrl);
    overrideFrom("TESSIVANE_STORAGE_URL", base.storageUrl);
    return normalized(std::move(base));
}

const ServiceSettings &ServiceSettings::current()
{
    // Returns a reference, so a later setCurrent changes what a held reference reads.
    return runSettings();
}

void ServiceSettings::setCurrent(ServiceSettings settings)
{
    // Normalised like the environment path, so the slash rules hold whatever the caller passes.
    runSettings() = normalized(std::move(settings));
}

} // namespace tessivane
