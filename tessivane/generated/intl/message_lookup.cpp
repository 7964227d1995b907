/*
 * Holds per-language text tables, fills argument patterns, normalises locale names and sends each
 * text request to the table for the current default locale name. addLocale must run before
 * message() finds any table; until then the shared lookup state is empty and every call returns
 * its default text. A request goes from message to CompositeLookup::tableFor, which tries the
 * name, its canonical form and its short form among the added names, and then to
 * MessageLookup::lookup.
 */
#include "generated/intl/message_lookup.h"

#include <zuno_editor/utils/date_format_utils.h>

#include <QLocale>

#include <algorithm>

namespace tessivane::intl {

namespace {

/// The tables added so far by locale name, and the last name asked for with its table, so that
/// consecutive texts skip the name verification. Before the first table is added there is no
/// lookup state and every text is its built-in default.
struct CompositeLookup
{
    QHash<QString, const MessageLookup *> available;
    std::optional<QString> lastLocale;
    const MessageLookup *lastTable = nullptr;

    const MessageLookup *tableFor(const QString &locale)
    {
        // The check is against the name asked for, not the verified one, so a repeated request
        // gets the remembered table back, null included, without another check.
        if (lastLocale == locale) {
            return lastTable;
        }
        // When no form of the name was added, the name itself is looked up and gives null.
        const QString verified = verifiedLocale(locale, [this](const QString &name) {
                                     return available.contains(name);
                                 }).value_or(locale);
        lastLocale = locale;
        lastTable = available.value(verified, nullptr);
        return lastTable;
    }
};

std::optional<CompositeLookup> &lookupState()
{
    static std::optional<CompositeLookup> state;
    return state;
}

std::optional<QString> &defaultLocale()
{
    static std::optional<QString> name;
    return name;
}

// Index of the "-" or "_" that ends the language part, looked for at 2 then 3; -1 when none.
qsizetype separatorIndex(const QString &name)
{
    for (qsizetype i : {2, 3}) {
        if (name.size() > i && (name.at(i) == u'-' || name.at(i) == u'_')) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString applyArguments(QStringView pattern, const MessageArguments &arguments)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        // Trace: "Hi {n}{x}" with n = Bo copies "Hi ", puts Bo and resumes after "}". "{x}" names
        // no argument, so only "{" is copied and the scan restarts inside it, giving "Hi Bo{x}".
        const qsizetype open = pattern.indexOf(u'{', i);
        if (open < 0) {
            break;
        }
        // A brace with no closing one ends the scan; the remaining text is copied unchanged after
        // the loop.
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        if (close < 0) {
            break;
        }
        const QStringView name = pattern.mid(open + 1, close - open - 1);
        const auto argument = std::find_if(arguments.cbegin(),
                                           arguments.cend(),
                                           [name](const auto &a) { return a.first == name; });
        out += pattern.mid(i, open - i);
        if (argument != arguments.cend()) {
            out += argument->second;
            i = close + 1;
        } else {
            out += u'{';
            i = open + 1;
        }
    }
    out += pattern.mid(i);
    return out;
}

MessageLookup::MessageLookup(QString localeName, std::initializer_list<Row> rows)
    : m_localeName(std::move(localeName))
{
    m_messages.reserve(qsizetype(rows.size()));
    for (const Row &row : rows) {
        const QString key = QString::fromUtf16(row.key);
        m_messages.insert(key, Entry{QString::fromUtf16(row.text), row.takesArguments});
        m_keys.append(key);
    }
    // Plain keys are ASCII, so UTF-16 order is byte order.
    std::sort(m_keys.begin(), m_keys.end());
}

std::optional<QString> MessageLookup::lookup(const QString &key,
                                             const MessageArguments &arguments) const
{
    const auto it = m_messages.constFind(key);
    if (it == m_messages.cend()) {
        return std::nullopt;
    }
    return it->takesArguments ? applyArguments(it->text, arguments) : it->text;
}

QString MessageLookup::pattern(const QString &key) const
{
    return m_messages.value(key).text;
}

QString canonicalizedLocale(const QString &name)
{
    if (name.size() <= 4) {
        return name;
    }
    const qsizetype separator = separatorIndex(name);
    if (separator < 0) {
        return name;
    }
    QString region = name.mid(separator + 1);
    // A four-letter part is a script and keeps its case: "en-gb" gives "en_GB", "fil-ph" gives
    // "fil_PH" and "zh-Hant" gives "zh_Hant".
    if (region.size() < 4) {
        region = region.toUpper();
    }
    return name.left(separator) + u'_' + region;
}

QString shortLocale(const QString &name)
{
    if (name.size() < 2) {
        return name;
    }
    const qsizetype separator = separatorIndex(name);
    if (separator < 0) {
        // Without a separator, only names of up to three characters are lower-cased, so "FIL"
        // gives "fil" while a longer name comes back unchanged.
        return name.size() <= 3 ? name.toLower() : name;
    }
    return name.left(separator).toLower();
}

std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &exists)
{
    // With only "en" available, "en-gb" fails as given and as "en_GB", and is found by its short
    // form.
    for (const QString &candidate : {name, canonicalizedLocale(name), shortLocale(name)}) {
        if (exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString defaultLocaleName()
{
    std::optional<QString> &name = defaultLocale();
    // The first read fixes "en_US" as the name until setDefaultLocaleName changes it.
    if (!name) {
        name = QStringLiteral("en_US");
    }
    return *name;
}

void setDefaultLocaleName(const QString &name)
{
    defaultLocale() = name;
}

void addLocale(const QString &name,
               const std::function<const MessageLookup *(const QString &)> &find)
{
    std::optional<CompositeLookup> &state = lookupState();
    if (!state) {
        // Creating the state here is what switches message() from built-in defaults to table
        // lookups.
        state.emplace();
    }
    if (state->available.contains(name)) {
        return;
    }
    const QString canonical = canonicalizedLocale(name);
    // The table is held under both the given and the canonical name; when find gives nothing,
    // neither is recorded, so a later call tries again.
    if (const MessageLookup *table = find(canonical)) {
        state->available.insert(name, table);
        state->available.insert(canonical, table);
    }
}

QString message(const QString &defaultText, const QString &key, const MessageArguments &arguments)
{
    std::optional<CompositeLookup> &state = lookupState();
    if (!state) {
        return defaultText;
    }
    const MessageLookup *table = state->tableFor(defaultLocaleName());
    if (!table) {
        return defaultText;
    }
    return table->lookup(key, arguments).value_or(defaultText);
}

QString formatDate(const QDateTime &dateTime, const QString &pattern)
{
    // A QLocale is made from the default name on each call, so a change of default name affects
    // the next formatted date.
    return zuno::editor::DateFormatUtils::format(dateTime, pattern, QLocale(defaultLocaleName()));
}

} // namespace tessivane::intl
