#pragma once

#include "model/bean/font_data.h"
#include "tessivane_export.h"

#include <QList>

namespace tessivane {

/// The app-wide font list: the downloadable fonts the label editor offers, filled by the main
/// window each time it opens. Empty until the first list arrives.
class TESSIVANE_EXPORT Singleton
{
public:
    static Singleton &instance();

    QList<FontModel> fontList;

private:
    Singleton() = default;
};

} // namespace tessivane
