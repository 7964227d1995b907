#pragma once

#include <QString>

/// The captions the shared widgets show by themselves, in the active language.
namespace tessivane::KitTexts {

QString tip();
QString cancel();
QString confirm();
QString deleteText();
QString save();
QString sortDefault();
QString sortNameAz();
QString sortNameZa();
QString sortSizeSmallBig();
QString sortSizeBigSmall();
QString sortDateAsc();
QString sortDateDesc();
QString fileMove();
QString fileMoveTo();
QString homeNoDataCreateLabel();
QString homeComeCreateLabel();

} // namespace tessivane::KitTexts
