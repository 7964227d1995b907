#pragma once

#include "generated/intl/message_lookup.h"
#include "tessivane_export.h"

#include <QString>
#include <QStringList>

namespace tessivane::intl {

/// The two text tables, built from the text files of the application at build time. Each is made
/// the first time it is asked for and kept for the rest of the run.
TESSIVANE_EXPORT const MessageLookup &messages_zh_Hans();
TESSIVANE_EXPORT const MessageLookup &messages_en();

/// The locale names that have a table: "en" and "zh_Hans".
TESSIVANE_EXPORT QStringList registeredLocaleNames();

/// The table registered under exactly this name, or nothing.
TESSIVANE_EXPORT const MessageLookup *findExact(const QString &localeName);

/// Makes the table for a locale name available to the text lookup: the name itself, its
/// canonical form and its short form are tried in this order against the registry ("en_GB"
/// finds "en"). False, and nothing changes, when none of them has a table ("fr", "zh_CN").
TESSIVANE_EXPORT bool initializeMessages(const QString &localeName);

} // namespace tessivane::intl
