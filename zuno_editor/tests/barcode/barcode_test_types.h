#pragma once

// The barcode tests are compiled together: a type more than one of them puts in its data tables
// is declared to Qt's meta-type system once, here.

#include <zuno_editor/public/element_enums.h>

#include <QMetaType>

Q_DECLARE_METATYPE(zuno::editor::BarCodeEnumType)
