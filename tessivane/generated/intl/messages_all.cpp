/*
 * Registers the two built-in message tables by locale name and links them to the lookup layer.
 * initializeMessages checks that some form of the name is registered, then addLocale stores the
 * table that findGeneratedMessagesFor resolves for the canonical name.
 */
#include "generated/intl/messages_all.h"

#include <QMap>

namespace tessivane::intl {

namespace {

using Loader = const MessageLookup &(*)();

const QMap<QString, Loader> &registry()
{
    static const QMap<QString, Loader> loaders{
        {QStringLiteral("en"), &messages_en},
        {QStringLiteral("zh_Hans"), &messages_zh_Hans},
    };
    return loaders;
}

bool messagesExistFor(const QString &localeName)
{
    return findExact(localeName) != nullptr;
}

const MessageLookup *findGeneratedMessagesFor(const QString &localeName)
{
    // The canonical name is verified again, so "en_US" reaches the "en" table through its short
    // form.
    const std::optional<QString> actual = verifiedLocale(localeName, &messagesExistFor);
    return actual ? findExact(*actual) : nullptr;
}

} // namespace

QStringList registeredLocaleNames()
{
    return registry().keys();
}

const MessageLookup *findExact(const QString &localeName)
{
    const Loader loader = registry().value(localeName, nullptr);
    return loader ? &loader() : nullptr;
}

bool initializeMessages(const QString &localeName)
{
    const std::optional<QString> available = verifiedLocale(localeName, [](const QString &name) {
        return registry().contains(name);
    });
    if (!available) {
        return false;
    }
    addLocale(*available, &findGeneratedMessagesFor);
    return true;
}

} // namespace tessivane::intl
