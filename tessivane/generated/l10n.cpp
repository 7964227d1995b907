/*
 * Picks the language of the application's texts and makes it active. `resolve` matches the chosen
 * locale, or the system's list, against the supported locales. `load` then turns the winner into a
 * canonical locale name. It registers that name's table and makes it the default both for text
 * lookup and for `QLocale`. `apply` chains `systemPreferredLocales`, `resolve` and `load` in that
 * order. `S::current` hands back one static object, because the active language lives in the intl
 * layer, not in `S`.
 */
#include "generated/l10n.h"

#include "generated/intl/message_lookup.h"
#include "generated/intl/messages_all.h"

#include <QLocale>

namespace tessivane {

namespace {

intl::Locale simplifiedChinese()
{
    return intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans"));
}

intl::Locale english()
{
    return intl::Locale(QStringLiteral("en"));
}

} // namespace

const S &S::current()
{
    static const S instance;
    return instance;
}

const S &S::load(const intl::Locale &locale)
{
    const std::optional<QString> &country = locale.countryCode();
    // A country code that is present but empty gives the language code alone. Any other locale,
    // with or without a country, is named by its full `toString`.
    const QString name = country && country->isEmpty() ? locale.languageCode() : locale.toString();
    const QString localeName = intl::canonicalizedLocale(name);
    // The table is registered before the name becomes the default, so the default never names a
    // locale whose table was not yet tried.
    intl::initializeMessages(localeName);
    intl::setDefaultLocaleName(localeName);
    QLocale::setDefault(QLocale(localeName));
    return current();
}

QList<intl::Locale> AppLocalizationDelegate::supportedLocales()
{
    return {simplifiedChinese(), english()};
}

bool AppLocalizationDelegate::isSupported(const intl::Locale &locale)
{
    for (const intl::Locale &supported : supportedLocales()) {
        // Only language codes are compared, so a locale with any script or country, such as
        // "zh_Hant_TW", counts as supported.
        if (supported.languageCode() == locale.languageCode()) {
            return true;
        }
    }
    return false;
}

const S &AppLocalizationDelegate::load(const intl::Locale &locale)
{
    return S::load(locale);
}

intl::Locale AppLocalizationDelegate::resolve(const std::optional<intl::Locale> &chosen,
                                              const QList<intl::Locale> &systemPreferred)
{
    // English leads the list so that it is the pick when nothing matches.
    QList<intl::Locale> supported{english()};
    supported += supportedLocales();
    // A chosen locale replaces the system's list entirely; the system's languages are consulted
    // only when nothing is chosen.
    return intl::resolveLocale(chosen ? QList<intl::Locale>{*chosen} : systemPreferred, supported);
}

QList<intl::Locale> AppLocalizationDelegate::systemPreferredLocales()
{
    QList<intl::Locale> locales;
    for (const QString &tag : QLocale::system().uiLanguages()) {
        locales.append(intl::Locale::fromTag(tag));
    }
    return locales;
}

const S &AppLocalizationDelegate::apply(const std::optional<intl::Locale> &chosen)
{
    return load(resolve(chosen, systemPreferredLocales()));
}

} // namespace tessivane
