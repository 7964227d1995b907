#pragma once

#include "generated/intl/locale.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

/// Every text the user sees, one accessor per text key, named as the key: `S::current().confirm()`,
/// `S::current().downloading(45)`. Each call looks the key up in the active language and falls
/// back to the key's Chinese text (with its arguments) when that language lacks it. Nothing is
/// cached: a screen that reads its texts again after a language change gets the new language.
/// Two keys are C++ keywords and take a trailing underscore: `delete_()` and `register_()`.
class TESSIVANE_EXPORT S final
{
public:
    /// The accessor of the active language. `S` carries no state of its own, so this one object
    /// serves whatever language the last `load` chose; before any load, texts are Chinese.
    static const S &current();

    /// Makes the language of `locale` the active one and returns the accessor. The locale's
    /// name ("zh_Hans", "en", "en_GB") chooses the table through its own, canonical and short
    /// forms; a name without a table ("fr", "zh_CN") shows every text in Chinese. The process's
    /// default QLocale follows, so dates and numbers formatted without a locale match the texts.
    static const S &load(const intl::Locale &locale);

#include "generated/l10n_accessors.inc"

private:
    S() = default;
};

/// One accessor of `S`: its key and the names of the arguments it takes, in order.
struct TextAccessor
{
    QString key;
    QStringList arguments;
};

/// Every accessor of `S`, in key order, as built from the text files.
TESSIVANE_EXPORT const QList<TextAccessor> &textAccessors();

/// Chooses the language of the application's texts. The application calls `apply` with the
/// language the user chose (or none, to follow the system) at start-up and after each change of
/// language, then builds its screens again.
class TESSIVANE_EXPORT AppLocalizationDelegate final
{
public:
    /// The languages that have texts: Chinese in simplified script, then English.
    static QList<intl::Locale> supportedLocales();
    /// True for any Chinese or English locale, whatever its script or country.
    static bool isSupported(const intl::Locale &locale);
    /// Loads the texts of a resolved locale; the same as `S::load`.
    static const S &load(const intl::Locale &locale);
    /// Both tables stay registered, so a new delegate never needs to load again.
    static bool shouldReload() { return false; }

    /// The locale the application shows: the chosen one alone or, when none is chosen, the
    /// system's preferred languages in their order, matched against English, simplified Chinese
    /// and English (so English is taken when nothing matches).
    static intl::Locale resolve(const std::optional<intl::Locale> &chosen,
                                const QList<intl::Locale> &systemPreferred);
    /// The system's preferred languages, most preferred first.
    static QList<intl::Locale> systemPreferredLocales();
    /// Resolves the chosen locale against the system's languages and loads its texts.
    static const S &apply(const std::optional<intl::Locale> &chosen);
};

} // namespace tessivane
