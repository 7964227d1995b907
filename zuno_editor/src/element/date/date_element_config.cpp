/*
 * Builds new date configs from patches. Each copy first takes the text fields a date accepts
 * through applyDateAcceptedText, then the date's own time fields, and last applyDateInvariants,
 * which resets data sources, visibility, input and location whatever the patch said. The text and
 * base entry points end in the same invariants, so a date reached as a text or a base element
 * stays a date.
 */
#include "zuno_editor/element/date/date_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

namespace detail {
void applyDateAcceptedText(TextElementConfig &c, const TextElementPatch &p);
} // namespace detail

namespace {

// The date patch seen as the text patch it is a subset of.
TextElementPatch asTextPatch(const DateElementPatch &d)
{
    // Starts from the shared fields; the date's own fields (time type, format, offsets) are not
    // part of a text patch and are applied by copyWith.
    auto p = detail::kindPatch<TextElementPatch>(d);
    p.content = d.content;
    p.prefixContent = d.prefixContent;
    p.suffixContent = d.suffixContent;
    p.fontSize = d.fontSize;
    p.fontFamily = d.fontFamily;
    p.isBold = d.isBold;
    p.isItalic = d.isItalic;
    p.isUnderline = d.isUnderline;
    p.isMirror = d.isMirror;
    p.isAntiMirror = d.isAntiMirror;
    p.wordSpace = d.wordSpace;
    p.lineSpace = d.lineSpace;
    p.alignType = d.alignType;
    p.isWordWrap = d.isWordWrap;
    return p;
}

} // namespace

void DateElementConfig::applyDateInvariants()
{
    // Runs after every patch, so no patch can give a date data sources, hide it, make it an input
    // or set a location.
    dataSourceList = {};
    isShow = true;
    isInput = false;
    locationStart.reset();
    locationEnd.reset();
    handleRadius = 5;
}

DateElementConfigPtr DateElementConfig::copyWith(const DateElementPatch &patch) const
{
    auto c = std::make_shared<DateElementConfig>(*this);
    detail::applyDateAcceptedText(*c, asTextPatch(patch));
    detail::assign(c->timeType, patch.timeType);
    detail::assign(c->timeFormat, patch.timeFormat);
    detail::assign(c->dayOffset, patch.dayOffset);
    detail::assign(c->minuteOffset, patch.minuteOffset);
    c->applyDateInvariants();
    return c;
}

TextElementConfigPtr DateElementConfig::copyWithText(const TextElementPatch &patch) const
{
    // A date reached as a text stays a date: fields a date cannot take are dropped.
    auto c = std::make_shared<DateElementConfig>(*this);
    detail::applyDateAcceptedText(*c, patch);
    c->applyDateInvariants();
    return c;
}

ElementConfigPtr DateElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    return copyWithText(detail::kindPatch<TextElementPatch>(patch));
}

} // namespace zuno::editor
