#include "zuno_editor/public/rotate_translate.h"

namespace zuno::editor::RotateTranslate {

QPointF translateOffset(double rotate, double width, double height)
{
    if (rotate == 90) {
        return {width, 0};
    }
    if (rotate == 180) {
        return {width, height};
    }
    if (rotate == 270) {
        return {0, height};
    }
    return {0, 0};
}

} // namespace zuno::editor::RotateTranslate
