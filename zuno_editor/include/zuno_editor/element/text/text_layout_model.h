#pragma once

#include "zuno_editor/public/element_enums.h"

#include <QString>

namespace zuno::editor {

class TextElementConfig;
class BarCodeElementConfig;

/// The fields of a text-like model that measuring and painting read: a text or date element,
/// a table cell, or a barcode's human-readable text. `elementContent` is the shown text (prefix,
/// data and suffix); `labelContent` is the same text with U+200B between every two characters so
/// that wrapping may break anywhere.
struct TextLayoutModel
{
    /// False for a barcode: its letter spacing has no `wordSpace` base.
    bool isTextKind = true;
    QString content;
    QString prefixContent;
    QString suffixContent;
    QString elementContent;
    QString labelContent;
    double fontSize = 20;
    QString fontFamily;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool isStrikethrough = false;
    bool isMirror = false;
    bool isAntiMirror = false;
    double wordSpace = 0;
    double lineSpace = 0;
    TextAlignType alignType = TextAlignType::Left;
    bool isWordWrap = true;
    TextArrangeType textArrangeType = TextArrangeType::Horizontal;
    double radian = 180;
    double width = 0;
    double height = 0;
    double rotate = 0;

    /// `rotate` modulo 180 is not 0 (a value that is not a number counts as turned).
    bool isTurned() const;
    /// The length lines are laid out in: `height` when turned, else `width`.
    double lineLength() const { return isTurned() ? height : width; }
    /// The height of a vertical column: `width` when turned, else `height`.
    double columnHeight() const { return isTurned() ? width : height; }
};

/// The layout fields of a text or date element or a table cell (shown text from its sources).
TextLayoutModel textLayoutModelOf(const TextElementConfig &model);
/// The layout fields of a barcode's human-readable text.
TextLayoutModel textLayoutModelOf(const BarCodeElementConfig &model);

} // namespace zuno::editor
