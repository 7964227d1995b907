#include "zuno_editor/utils/zuno_data_utils.h"

#include <QRandomGenerator>

namespace zuno::editor::ZunoDataUtils {

QString getElementId()
{
    // Uniform over the whole 32-bit range; no cryptographic strength needed.
    return QString::number(QRandomGenerator::global()->generate());
}

} // namespace zuno::editor::ZunoDataUtils
