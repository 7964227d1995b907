/*
 * Builds locales whose language and country codes are swapped for current ones, reads language
 * tags into them, prints them, and picks the best supported locale for a list of preferred ones.
 * The helpers in the unnamed namespace turn a locale into match keys, and resolveLocale fills four
 * hash tables with these keys before walking the preferred list.
 */
#include "generated/intl/locale.h"

#include <QHash>

#include <utility>

namespace tessivane::intl {

namespace {

QString currentLanguageCode(const QString &code)
{
    // A code found in this table is replaced by its paired code; any other code is kept as given.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

std::optional<QString> currentCountryCode(const std::optional<QString> &code)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("BU"), QStringLiteral("MM")},
        {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")},
        {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")},
        {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    if (!code) {
        return code;
    }
    return replaced.value(*code, *code);
}

bool hasCode(const std::optional<QString> &code)
{
    return code && !code->isEmpty();
}

// Keys of the match tables: an absent and an empty code both count as no code.
QString part(const std::optional<QString> &code)
{
    return hasCode(code) ? *code : QString();
}

QString languageScriptCountry(const Locale &l)
{
    // The script slot stays in the key even when empty, so "en" with country "US" gives "en__US",
    // which cannot clash with a language-and-script key.
    return l.languageCode() + u'_' + part(l.scriptCode()) + u'_' + part(l.countryCode());
}

QString languageScript(const Locale &l)
{
    return l.languageCode() + u'_' + part(l.scriptCode());
}

QString languageCountry(const Locale &l)
{
    return l.languageCode() + u'_' + part(l.countryCode());
}

} // namespace

// Only the language and country are replaced; the script code is kept exactly as given.
Locale::Locale(QString languageCode,
               std::optional<QString> scriptCode,
               std::optional<QString> countryCode)
    : m_languageCode(currentLanguageCode(languageCode))
    , m_scriptCode(std::move(scriptCode))
    , m_countryCode(currentCountryCode(countryCode))
{}

Locale Locale::fromTag(QStringView tag)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // Running i up to size() inclusive closes the last part at the end of the tag: "zh-Hant-HK"
    // gives zh, Hant, HK, and an empty tag gives one empty part, hence an empty language.
    for (qsizetype i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == u'-' || tag[i] == u'_') {
            parts.append(tag.mid(start, i - start));
            start = i + 1;
        }
    }
    std::optional<QString> script;
    std::optional<QString> country;
    qsizetype next = 1;
    if (next < parts.size() && parts[next].size() == 4) {
        script = parts[next].toString();
        ++next;
    }
    // A country must be two or three characters ("GB", "419"); a longer part there sets nothing,
    // and parts after the country are never read.
    if (next < parts.size() && (parts[next].size() == 2 || parts[next].size() == 3)) {
        country = parts[next].toString();
    }
    return Locale(parts.value(0).toString(), script, country);
}

QString Locale::toString() const
{
    QString out = m_languageCode;
    if (hasCode(m_scriptCode)) {
        out += u'_' + *m_scriptCode;
    }
    if (hasCode(m_countryCode)) {
        out += u'_' + *m_countryCode;
    }
    return out;
}

Locale resolveLocale(const QList<Locale> &preferred, const QList<Locale> &supported)
{
    if (supported.isEmpty()) {
        // With nothing supported, the first preferred locale is returned, or a default-constructed
        // one when that list is empty too.
        return preferred.value(0);
    }
    if (preferred.isEmpty()) {
        return supported.first();
    }
    // The first supported locale wins each key, as the supported list is in order of preference.
    QHash<QString, Locale> byAll;
    QHash<QString, Locale> byLanguageScript;
    QHash<QString, Locale> byLanguageCountry;
    QHash<QString, Locale> byLanguage;
    // Inserting in reverse makes earlier entries overwrite later ones under the same key.
    for (auto it = supported.crbegin(); it != supported.crend(); ++it) {
        byAll.insert(languageScriptCountry(*it), *it);
        byLanguageScript.insert(languageScript(*it), *it);
        byLanguageCountry.insert(languageCountry(*it), *it);
        byLanguage.insert(it->languageCode(), *it);
    }
    std::optional<Locale> languageMatch;
    for (qsizetype i = 0; i < preferred.size(); ++i) {
        const Locale &wanted = preferred.at(i);
        if (const auto it = byAll.constFind(languageScriptCountry(wanted)); it != byAll.cend()) {
            return *it;
        }
        if (hasCode(wanted.scriptCode())) {
            const auto it = byLanguageScript.constFind(languageScript(wanted));
            if (it != byLanguageScript.cend()) {
                return *it;
            }
        }
        if (hasCode(wanted.countryCode())) {
            const auto it = byLanguageCountry.constFind(languageCountry(wanted));
            if (it != byLanguageCountry.cend()) {
                return *it;
            }
        }
        // A language match kept from the previous preferred locale is returned once this one finds
        // no closer match, so only the one following locale gets a chance to do better.
        if (languageMatch) {
            return *languageMatch;
        }
        if (const auto it = byLanguage.constFind(wanted.languageCode()); it != byLanguage.cend()) {
            languageMatch = *it;
            // Trace: preferred en_GB then en_US, supported en_US and fr. en_GB finds only the
            // language, and en_US follows with the same language, so the loop goes on and en_US
            // then matches exactly.
            const bool nextSameLanguage = i + 1 < preferred.size()
                                          && preferred.at(i + 1).languageCode()
                                                 == wanted.languageCode();
            if (!nextSameLanguage) {
                return *languageMatch;
            }
        }
    }
    // Reached only when no preferred language is supported at all.
    return languageMatch.value_or(supported.first());
}

} // namespace tessivane::intl
