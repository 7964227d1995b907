#pragma once

#include "zuno_editor/exception/editor_exception.h"

#include <QString>

namespace zuno::editor {

/// Refuses an index outside a data-source list of `size` entries (any index when it is empty)
/// with the RangeError the element controllers share.
inline void checkDataSourceIndex(qsizetype size, int index)
{
    if (size == 0) {
        throw RangeError(
            QStringLiteral("RangeError (index): Invalid value: Valid value range is empty: %1")
                .arg(index));
    }
    if (index < 0 || index >= size) {
        throw RangeError(
            QStringLiteral("RangeError (index): Invalid value: Not in inclusive range 0..%1: %2")
                .arg(size - 1)
                .arg(index));
    }
}

} // namespace zuno::editor
