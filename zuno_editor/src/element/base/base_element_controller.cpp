/*
 * Holds one element's config and applies edits to it as whole replacements. Each update method
 * builds a new config through copyWithBase and passes it to setValue, which swaps the held pointer
 * and notifies the registered listeners. Subclasses such as the barcode controller override the
 * size updates with their own checks. updateRotate also swaps width and height around the centre
 * and picks which resize handles are shown for each element kind.
 */
#include "zuno_editor/element/base/base_element_controller.h"

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/utils/angle_utils.h"

#include <log_util/log_util.h>

#include <algorithm>
#include <cmath>

namespace zuno::editor {

BaseElementController::BaseElementController(ElementConfigPtr value)
    : m_value(std::move(value))
{}

BaseElementController::~BaseElementController() = default;

void BaseElementController::setValue(ElementConfigPtr value)
{
    // Compared by pointer, so the same object is ignored, but a fresh copy with equal values still
    // notifies.
    if (value == m_value) {
        return;
    }
    m_value = std::move(value);
    notifyListeners();
}

BaseElementController::ListenerId BaseElementController::addListener(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

void BaseElementController::removeListener(ListenerId id)
{
    m_listeners.remove(id);
}

int BaseElementController::listenerCount() const
{
    return m_listeners.size();
}

void BaseElementController::dispose()
{
    // Drops the listeners only; the held config stays readable.
    m_listeners.clear();
}

void BaseElementController::updateX(double x)
{
    // Locked elements ignore position moves.
    if (m_value->isLock) {
        return;
    }
    setValue(m_value->copyWithBase({.x = x}));
}

void BaseElementController::updateY(double y)
{
    if (m_value->isLock) {
        return;
    }
    setValue(m_value->copyWithBase({.y = y}));
}

void BaseElementController::updateXY(double x, double y)
{
    if (m_value->isLock) {
        return;
    }
    setValue(m_value->copyWithBase({.x = x, .y = y}));
}

void BaseElementController::updateSize(double width, double height)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateSize -> width: %1, height: %2").arg(width).arg(height));
    setValue(m_value->copyWithBase({.width = width, .height = height}));
}

void BaseElementController::updateWidth(double width)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateWidth -> width"));
    setValue(m_value->copyWithBase({.width = width}));
}

void BaseElementController::updateHeight(double height)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateHeight -> height"));
    setValue(m_value->copyWithBase({.height = height}));
}

void BaseElementController::updateXW(double x, double width)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateXW -> x ->width"));
    // Written negated so that a NaN width fails the test and is refused; a width equal to minWidth
    // is refused as well.
    if (!(width > m_value->minWidth)) {
        return;
    }
    setValue(m_value->copyWithBase({.x = x, .width = width}));
}

void BaseElementController::updateYH(double y, double height)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateYH -> y ->height"));
    if (!(height > m_value->minHeight)) {
        return;
    }
    setValue(m_value->copyWithBase({.y = y, .height = height}));
}

void BaseElementController::updateXYWH(double x, double y, double width, double height, OpePointType)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateXYWH -> x -> y -> width -> height -> type"));
    if (!(width > m_value->minWidth) || !(height > m_value->minHeight)) {
        return;
    }
    setValue(m_value->copyWithBase({.x = x, .y = y, .width = width, .height = height}));
}

void BaseElementController::updateRotate(double rotate)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateRotate -> rotate"));
    const BaseElementConfig &m = *m_value;
    if (m.isLock) {
        return;
    }
    // Angles are kept in [0, 360): painting and hit tests know only the four quarter turns.
    const double angle = AngleUtils::normalizeRotate(rotate);
    const auto *text = dynamic_cast<const TextElementConfig *>(&m);
    // Configs that are not text, barcode, table or image, and word-wrapped arc text, only store
    // the new angle and keep their box and handles.
    const bool keepsBox = !text && !dynamic_cast<const BarCodeElementConfig *>(&m)
                          && !dynamic_cast<const TableElementConfig *>(&m)
                          && !dynamic_cast<const ImageElementConfig *>(&m);
    if (keepsBox || (text && text->isWordWrap && text->textArrangeType == TextArrangeType::Arc)) {
        setValue(m.copyWithBase({.rotate = angle}));
        return;
    }
    BaseElementPatch patch{.rotate = angle};
    // Crossing between upright and turned swaps width and height around the same centre. For
    // example, x 10, y 20, 100 by 40 turned to 90 gives d 30, then x 40, y -10, 40 by 100, and the
    // centre stays at (60, 40).
    if (AngleUtils::isUpright(m.rotate) != AngleUtils::isUpright(angle)) {
        const double d = (m.width - m.height) / 2;
        patch.x = m.x + d;
        patch.y = m.y - d;
        patch.width = m.height;
        patch.height = m.width;
    }
    bool edges = true;
    bool corners = true;
    bool right = true;
    bool bottom = true;
    if (const auto *image = dynamic_cast<const ImageElementConfig *>(&m)) {
        // Ratio-locked images keep only their corner handles; other images keep all of them.
        edges = right = bottom = !image->isRatioScale;
    } else if (text && !text->isWordWrap) {
        edges = corners = right = bottom = false;
    } else if (text && text->textArrangeType == TextArrangeType::Vertical) {
        edges = corners = false;
        right = !AngleUtils::isUpright(angle);
        bottom = AngleUtils::isUpright(angle);
    }
    patch.showTOpe = edges;
    patch.showLOpe = edges;
    patch.showROpe = right;
    patch.showBOpe = bottom;
    patch.showTLOpe = corners;
    patch.showTROpe = corners;
    patch.showBLOpe = corners;
    patch.showBROpe = corners;
    setValue(m.copyWithBase(patch));
}

void BaseElementController::updateShowGuideline(bool show)
{
    setValue(m_value->copyWithBase({.showGuideline = show}));
}

void BaseElementController::updateSelected(bool isSelected)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateSelected -> %1").arg(isSelected ? "true" : "false"));
    setValue(m_value->copyWithBase({.isSelected = isSelected}));
}

void BaseElementController::updateChoiceMode(ChoiceMode mode)
{
    setValue(m_value->copyWithBase({.choiceMode = mode}));
}

void BaseElementController::updateIsInput(bool isInput)
{
    LogUtil::d(lcEditor(), QStringLiteral("updateIsInput -> %1").arg(isInput ? "true" : "false"));
    setValue(m_value->copyWithBase({.isInput = isInput}));
}

void BaseElementController::notifyListeners()
{
    m_listeners.notify();
}

} // namespace zuno::editor
