/*
 * Copies a text or barcode element's settings into the flat TextLayoutModel that the horizontal,
 * vertical, arc and painter layouts read, and marks which kind of element the model came from.
 */
#include "zuno_editor/element/text/text_layout_model.h"

#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/utils/text_content_utils.h"

namespace zuno::editor {

TextLayoutModel textLayoutModelOf(const TextElementConfig &model)
{
    TextLayoutModel m;
    // getLetterSpacing reads this flag to use wordSpace and to count the prefix and suffix in the
    // tile width.
    m.isTextKind = true;
    m.content = model.content;
    m.prefixContent = model.prefixContent;
    m.suffixContent = model.suffixContent;
    // The element content feeds TextPainterClass::getTextPainter, and the label content is what
    // TextHorizontalClass splits into rows.
    m.elementContent = TextContentUtils::getElementContent(model, false);
    m.labelContent = TextContentUtils::getElementContent(model, true);
    m.fontSize = model.fontSize;
    m.fontFamily = model.fontFamily;
    m.isBold = model.isBold;
    m.isItalic = model.isItalic;
    m.isUnderline = model.isUnderline;
    m.isStrikethrough = model.isStrikethrough;
    m.isMirror = model.isMirror;
    m.isAntiMirror = model.isAntiMirror;
    m.wordSpace = model.wordSpace;
    m.lineSpace = model.lineSpace;
    m.alignType = model.alignType;
    m.isWordWrap = model.isWordWrap;
    m.textArrangeType = model.textArrangeType;
    m.radian = model.radian;
    m.width = model.width;
    m.height = model.height;
    m.rotate = model.rotate;
    return m;
}

TextLayoutModel textLayoutModelOf(const BarCodeElementConfig &model)
{
    TextLayoutModel m;
    // Fields not set here keep TextLayoutModel's defaults, and getLetterSpacing then ignores
    // wordSpace, prefix and suffix.
    m.isTextKind = false;
    m.content = model.content;
    m.elementContent = TextContentUtils::getElementContent(model, false);
    m.labelContent = TextContentUtils::getElementContent(model, true);
    m.fontSize = model.fontSize;
    m.fontFamily = model.fontFamily;
    m.alignType = model.alignType;
    m.width = model.width;
    m.height = model.height;
    m.rotate = model.rotate;
    return m;
}

} // namespace zuno::editor
