#include "zuno_editor/public/rotate_translate.h"

#include "zuno_editor/utils/angle_utils.h"

namespace zuno::editor::RotateTranslate {

QPointF translateOffset(double rotate, double width, double height)
{
    // Files and older documents may hold any angle: 450 turns like 90, -90 like 270.
    const double turn = AngleUtils::normalizeRotate(rotate);
    if (turn == 90) {
        return {width, 0};
    }
    if (turn == 180) {
        return {width, height};
    }
    if (turn == 270) {
        return {0, height};
    }
    return {0, 0};
}

} // namespace zuno::editor::RotateTranslate
