/*
 * Holds one process-wide pointer to the last mounted canvas key; unmounting or destruction clears
 * it only if that key still holds it.
 */
#include "zuno_editor/editor/canvas_key.h"

namespace zuno::editor {

namespace {
CanvasKey *g_mounted = nullptr;
} // namespace

CanvasKey *CanvasKey::mounted()
{
    return g_mounted;
}

CanvasKey::~CanvasKey()
{
    unmountCanvasKey();
}

void CanvasKey::mountCanvasKey()
{
    g_mounted = this;
}

void CanvasKey::unmountCanvasKey()
{
    if (g_mounted == this) {
        g_mounted = nullptr;
    }
}

} // namespace zuno::editor
