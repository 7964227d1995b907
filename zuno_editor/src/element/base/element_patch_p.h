/*
 * Helpers for building element configs from patches whose fields are all optional. assign
 * overwrites a config field only when the patch sets it, applyCommonPatch applies the fields every
 * element kind shares, and kindPatch copies those shared fields from one patch type into another,
 * so a base or subset patch can go through a kind's own copyWith.
 */
#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/public/data_source.h"

#include <QList>

#include <optional>

namespace zuno::editor::detail {

// An unset patch value leaves the field untouched; e.g. a patch with only x = 10 changes x and
// keeps y.
template<typename T>
void assign(T &field, const std::optional<T> &value)
{
    if (value) {
        field = *value;
    }
}

/// A field that may be unset is replaced by a given value, never cleared.
template<typename T>
void assign(std::optional<T> &field, const std::optional<T> &value)
{
    if (value) {
        field = *value;
    }
}

/// Applies the fields every kind accepts; a copy never inherits a true `shouldAddRecords`.
template<typename P>
void applyCommonPatch(BaseElementConfig &c, const P &p)
{
    assign(c.key, p.key);
    assign(c.x, p.x);
    assign(c.y, p.y);
    assign(c.width, p.width);
    assign(c.height, p.height);
    assign(c.isSelected, p.isSelected);
    assign(c.showTOpe, p.showTOpe);
    assign(c.showLOpe, p.showLOpe);
    assign(c.showROpe, p.showROpe);
    assign(c.showBOpe, p.showBOpe);
    assign(c.showTLOpe, p.showTLOpe);
    assign(c.showTROpe, p.showTROpe);
    assign(c.showBLOpe, p.showBLOpe);
    assign(c.showBROpe, p.showBROpe);
    assign(c.showGuideline, p.showGuideline);
    assign(c.choiceMode, p.choiceMode);
    assign(c.rotate, p.rotate);
    assign(c.isLock, p.isLock);
    // Unlike the other fields this one is always overwritten: an unset value gives false.
    c.shouldAddRecords = p.shouldAddRecords.value_or(false);
    // Only kinds whose patch has isInput copy it, and the check is made at compile time.
    if constexpr (requires { p.isInput; }) {
        assign(c.isInput, p.isInput);
    }
    // Every copy gets a handle radius of 5, whatever it had before.
    c.handleRadius = 5;
}

/// A kind patch carrying only the shared fields of another patch.
template<typename P, typename S>
P kindPatch(const S &base)
{
    P p;
    p.key = base.key;
    p.x = base.x;
    p.y = base.y;
    p.width = base.width;
    p.height = base.height;
    p.isSelected = base.isSelected;
    p.showTOpe = base.showTOpe;
    p.showLOpe = base.showLOpe;
    p.showROpe = base.showROpe;
    p.showBOpe = base.showBOpe;
    p.showTLOpe = base.showTLOpe;
    p.showTROpe = base.showTROpe;
    p.showBLOpe = base.showBLOpe;
    p.showBROpe = base.showBROpe;
    p.showGuideline = base.showGuideline;
    p.choiceMode = base.choiceMode;
    p.rotate = base.rotate;
    p.isLock = base.isLock;
    p.shouldAddRecords = base.shouldAddRecords;
    if constexpr (requires { p.isInput = base.isInput; }) {
        p.isInput = base.isInput;
    }
    return p;
}

QString dataSourceListText(const QList<DataSource> &list);

} // namespace zuno::editor::detail
