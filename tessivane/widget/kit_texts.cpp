/*
 * Each function returns one fixed English caption for dialog buttons, sort choices, file moves or
 * the empty home screen. The caption is built from a string literal on every call, so callers get
 * no state shared between calls beyond the text itself.
 */
#include "widget/kit_texts.h"

namespace tessivane::KitTexts {

QString tip() { return QStringLiteral("Prompt"); }
QString cancel() { return QStringLiteral("Cancel"); }
QString confirm() { return QStringLiteral("Confirm"); }
// The name is deleteText rather than delete because delete is a C++ keyword and cannot name a
// function.
QString deleteText() { return QStringLiteral("Delete"); }
QString save() { return QStringLiteral("Save"); }
QString sortDefault() { return QStringLiteral("Default"); }
QString sortNameAz() { return QStringLiteral("Name A-Z"); }
QString sortNameZa() { return QStringLiteral("Name Z-A"); }
QString sortSizeSmallBig() { return QStringLiteral("Size small to large"); }
QString sortSizeBigSmall() { return QStringLiteral("Size large to small"); }
QString sortDateAsc() { return QStringLiteral("Date ascending"); }
QString sortDateDesc() { return QStringLiteral("Date descending"); }
QString fileMove() { return QStringLiteral("Move file"); }
QString fileMoveTo() { return QStringLiteral("Move file to"); }
QString homeNoDataCreateLabel() { return QStringLiteral("No content, come and create your label"); }
QString homeComeCreateLabel() { return QStringLiteral("Come and create your label"); }

} // namespace tessivane::KitTexts
