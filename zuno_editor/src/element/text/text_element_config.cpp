/*
 * Builds changed copies of a text element model and reads its table cell location. copyWithText
 * copies the element, applies the fields shared with the date kind through applySharedTextPatch,
 * then the fields only text elements take. copyWithBase turns a base patch into a text patch and
 * goes the same way. The row and column getters parse the start and end location strings, giving
 * -1 when a location is unset or unreadable.
 */
#include "zuno_editor/element/text/text_element_config.h"

#include "element/base/element_patch_p.h"

namespace zuno::editor {

namespace detail {

/// Fields that both the text and the date kind accept.
template<typename P>
void applySharedTextPatch(TextElementConfig &c, const P &p)
{
    // The base element fields first, then the text fields, each through assign from the patch.
    applyCommonPatch(c, p);
    assign(c.content, p.content);
    assign(c.prefixContent, p.prefixContent);
    assign(c.suffixContent, p.suffixContent);
    assign(c.fontSize, p.fontSize);
    assign(c.fontFamily, p.fontFamily);
    assign(c.isBold, p.isBold);
    assign(c.isItalic, p.isItalic);
    assign(c.isUnderline, p.isUnderline);
    assign(c.isMirror, p.isMirror);
    assign(c.isAntiMirror, p.isAntiMirror);
    assign(c.wordSpace, p.wordSpace);
    assign(c.lineSpace, p.lineSpace);
    assign(c.alignType, p.alignType);
    assign(c.isWordWrap, p.isWordWrap);
}

// Instantiated here for the date kind as well (date_element_config.cpp).
void applyDateAcceptedText(TextElementConfig &c, const TextElementPatch &p)
{
    // Gives the date kind the same shared text fields without its own copy of the list.
    applySharedTextPatch(c, p);
}

} // namespace detail

TextElementConfigPtr TextElementConfig::copyWithText(const TextElementPatch &p) const
{
    // The copy is a new object; `this` stays unchanged and can still be used by holders of the old
    // pointer.
    auto c = std::make_shared<TextElementConfig>(*this);
    detail::applySharedTextPatch(*c, p);
    detail::assign(c->familyName, p.familyName);
    detail::assign(c->isStrikethrough, p.isStrikethrough);
    detail::assign(c->textArrangeType, p.textArrangeType);
    detail::assign(c->radian, p.radian);
    // The data source list, visibility and cell locations are taken only on this text path, not on
    // the date path.
    detail::assign(c->dataSourceList, p.dataSourceList);
    detail::assign(c->isShow, p.isShow);
    detail::assign(c->locationStart, p.locationStart);
    detail::assign(c->locationEnd, p.locationEnd);
    return c;
}

ElementConfigPtr TextElementConfig::copyWithBase(const BaseElementPatch &patch) const
{
    // The base patch is converted to the text kind first, so base and text edits share one path.
    return copyWithText(detail::kindPatch<TextElementPatch>(patch));
}

QString TextElementConfig::toString() const
{
    // Fields in a fixed order. An unset family name shows as "null"; locations and visibility are
    // not listed.
    return QStringLiteral("TextElementConfig{") + baseFieldsText(QStringLiteral("showGuideline"))
           + QStringLiteral(", content: ") + content + QStringLiteral(", prefixContent: ")
           + prefixContent + QStringLiteral(", suffixContent: ") + suffixContent
           + QStringLiteral(", fontSize: ") + doubleText(fontSize)
           + QStringLiteral(", fontFamily: ") + fontFamily + QStringLiteral(", familyName: ")
           + familyName.value_or(QStringLiteral("null")) + QStringLiteral(", isBold: ")
           + boolText(isBold) + QStringLiteral(", isUnderline: ") + boolText(isUnderline)
           + QStringLiteral(", isStrikethrough: ") + boolText(isStrikethrough)
           + QStringLiteral(", isItalic: ") + boolText(isItalic) + QStringLiteral(", isMirror: ")
           + boolText(isMirror) + QStringLiteral(", isAntiMirror: ") + boolText(isAntiMirror)
           + QStringLiteral(", wordSpace: ") + doubleText(wordSpace)
           + QStringLiteral(", lineSpace: ") + doubleText(lineSpace)
           + QStringLiteral(", alignType: ") + editor::toText(alignType)
           + QStringLiteral(", isWordWrap: ") + boolText(isWordWrap)
           + QStringLiteral(", textArrangeType: ") + editor::toText(textArrangeType)
           + QStringLiteral(", radian: ") + doubleText(radian)
           + QStringLiteral(", dataSourceList: ") + detail::dataSourceListText(dataSourceList)
           + u'}';
}

namespace {

// "row,column": the row before the first comma, the column after the last one.
int locationPart(const std::optional<QString> &location, bool row)
{
    if (!location) {
        return -1;
    }
    // The first and last comma differ only when there are more than two parts. "1,2,4" gives row 1
    // and column 4.
    const qsizetype first = location->indexOf(u',');
    const qsizetype last = location->lastIndexOf(u',');
    // Without a comma the location is unreadable: -1 for both row and column.
    if (first < 0) {
        return -1;
    }
    bool ok = false;
    // Spaces around each part are trimmed, so " 2 , 7 " gives row 2 and column 7. A part that is
    // not a whole number gives -1.
    const int value = row ? location->left(first).trimmed().toInt(&ok)
                          : location->mid(last + 1).trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

int TextElementConfig::startRow() const
{
    return locationPart(locationStart, true);
}

int TextElementConfig::startColumn() const
{
    return locationPart(locationStart, false);
}

int TextElementConfig::endRow() const
{
    return locationPart(locationEnd, true);
}

int TextElementConfig::endColumn() const
{
    return locationPart(locationEnd, false);
}

bool TextElementConfig::isSingleCell() const
{
    // Compares the optionals themselves, so two unset locations count as a single cell and one
    // unset location does not.
    return locationStart == locationEnd;
}

} // namespace zuno::editor
