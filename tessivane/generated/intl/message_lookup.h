#pragma once

#include "tessivane_export.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace tessivane::intl {

/// The arguments of one text: each argument's name and its string form, in the accessor's order.
using MessageArguments = QList<std::pair<QString, QString>>;

/// Puts the arguments into a pattern: each "{name}" of an argument is replaced by its string
/// form, in one pass, so an argument that itself holds braces is taken as it is. Braces that name
/// no argument stay in the text.
TESSIVANE_EXPORT QString applyArguments(QStringView pattern, const MessageArguments &arguments);

/// The texts of one language by key. A plain text is returned as it stands; an argument text has
/// its arguments put into its pattern.
class TESSIVANE_EXPORT MessageLookup
{
public:
    /// One row of a table as the build writes it.
    struct Row
    {
        const char16_t *key;
        const char16_t *text;
        bool takesArguments;
    };

    MessageLookup(QString localeName, std::initializer_list<Row> rows);

    /// "zh_Hans" or "en".
    const QString &localeName() const { return m_localeName; }
    /// The text of a key with its arguments, or none when the table lacks the key.
    std::optional<QString> lookup(const QString &key, const MessageArguments &arguments) const;
    /// The text of a key as the table holds it, arguments still in braces; empty when absent.
    QString pattern(const QString &key) const;
    /// Every key, in ascending byte order.
    const QStringList &keys() const { return m_keys; }

private:
    struct Entry
    {
        QString text;
        bool takesArguments = false;
    };

    QString m_localeName;
    QHash<QString, Entry> m_messages;
    QStringList m_keys;
};

/// A locale name in its canonical form: names of five characters or more with "-" or "_" after
/// the language become language "_" rest, the rest upper-cased when shorter than four characters
/// ("zh-cn" gives "zh_CN"; "zh_Hans" stays).
TESSIVANE_EXPORT QString canonicalizedLocale(const QString &name);

/// The language part of a locale name, lower-cased ("en_GB" gives "en", "EN" gives "en").
TESSIVANE_EXPORT QString shortLocale(const QString &name);

/// The first of a name, its canonical form and its short form for which `exists` holds.
TESSIVANE_EXPORT std::optional<QString> verifiedLocale(
    const QString &name, const std::function<bool(const QString &)> &exists);

/// The locale name that texts are looked up in; "en_US" until the first load sets one.
TESSIVANE_EXPORT QString defaultLocaleName();
TESSIVANE_EXPORT void setDefaultLocaleName(const QString &name);

/// Makes a table available under a locale name (and under its canonical form), unless that name
/// is held already. `find` gives the table for the canonical name, or nothing.
TESSIVANE_EXPORT void addLocale(const QString &name,
                                const std::function<const MessageLookup *(const QString &)> &find);

/// The text of a key in the language of the default locale name, or `defaultText` when no table
/// has been added yet, when no added table serves that name, or when its table lacks the key.
TESSIVANE_EXPORT QString message(const QString &defaultText,
                                 const QString &key,
                                 const MessageArguments &arguments = {});

/// Formats a date and time with a date pattern ("yyyy/MM/dd", "EEEE"), with the month and
/// weekday names and the AM/PM marker of the default locale name's language.
TESSIVANE_EXPORT QString formatDate(const QDateTime &dateTime, const QString &pattern);

} // namespace tessivane::intl
