#pragma once

// What the text tests share. They are compiled together: a type is declared to Qt's meta-type
// system once, here.

#include <QMetaType>
#include <QString>

#include <generated/l10n.h>

Q_DECLARE_METATYPE(tessivane::intl::Locale)

/// A QString of UTF-16 text, for Chinese texts written as \u escapes.
inline QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}
