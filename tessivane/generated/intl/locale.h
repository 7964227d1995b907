#pragma once

#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessivane::intl {

/// A language as the user interface asks for it: a language code with an optional script code
/// and an optional country code ("zh", "zh_Hans", "en_GB"). A code that is absent and a code
/// that is empty are told apart. Deprecated language and country codes are replaced by their
/// current ones when the locale is made, so "iw" reads as "he".
class TESSIVANE_EXPORT Locale
{
public:
    Locale() = default;
    explicit Locale(QString languageCode,
                    std::optional<QString> scriptCode = std::nullopt,
                    std::optional<QString> countryCode = std::nullopt);

    /// Reads a language tag with "-" or "_" between its parts, as the system lists its
    /// languages ("zh-Hant-HK", "en_US", "zh-Hans", "es-419"); a four-letter second part is the
    /// script, anything else the country. Extensions after the country are ignored.
    static Locale fromTag(QStringView tag);

    const QString &languageCode() const { return m_languageCode; }
    const std::optional<QString> &scriptCode() const { return m_scriptCode; }
    const std::optional<QString> &countryCode() const { return m_countryCode; }

    /// The non-empty codes joined by "_": "zh_Hans", "en_US", "zh_Hant_HK".
    QString toString() const;

    friend bool operator==(const Locale &, const Locale &) = default;

private:
    QString m_languageCode;
    std::optional<QString> m_scriptCode;
    std::optional<QString> m_countryCode;
};

/// Picks the supported locale that best matches the preferred ones, tried in their order: the
/// same language, script and country; else the same language and script; else the same language
/// and country; else the same language, taken at once unless the next preferred locale has the
/// same language (then kept while the later ones are tried for a closer match). When nothing
/// matches, or nothing is preferred, the first supported locale.
TESSIVANE_EXPORT Locale resolveLocale(const QList<Locale> &preferred,
                                      const QList<Locale> &supported);

} // namespace tessivane::intl
