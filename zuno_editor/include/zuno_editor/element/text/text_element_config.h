#pragma once

#include "zuno_editor/element/base/base_element_config.h"
#include "zuno_editor/element/base/element_document.h"
#include "zuno_editor/public/data_source.h"

#include <QList>

namespace zuno::editor {

class TextElementConfig;
using TextElementConfigPtr = std::shared_ptr<const TextElementConfig>;

/// Fields a text copy may replace. `familyName` and the locations can be replaced, never cleared.
struct TextElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
    std::optional<QString> content;
    std::optional<QString> prefixContent;
    std::optional<QString> suffixContent;
    std::optional<double> fontSize;
    std::optional<QString> fontFamily;
    std::optional<QString> familyName;
    std::optional<bool> isBold;
    std::optional<bool> isItalic;
    std::optional<bool> isUnderline;
    std::optional<bool> isStrikethrough;
    std::optional<bool> isMirror;
    std::optional<bool> isAntiMirror;
    std::optional<double> wordSpace;
    std::optional<double> lineSpace;
    std::optional<TextAlignType> alignType;
    std::optional<bool> isWordWrap;
    std::optional<TextArrangeType> textArrangeType;
    std::optional<double> radian;
    std::optional<QList<DataSource>> dataSourceList;
    std::optional<bool> isShow;
    std::optional<QString> locationStart;
    std::optional<QString> locationEnd;
};

/// A text element, and every cell of a table (cells carry their grid locations "row,column"
/// and sit in the table's unrotated frame).
class TextElementConfig : public BaseElementConfig
{
public:
    TextElementConfig() = default;

    QString content;
    QString prefixContent;
    QString suffixContent;
    double fontSize = 20;
    QString fontFamily = defaultFontFamily();
    std::optional<QString> familyName;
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
    QList<DataSource> dataSourceList;
    /// The document that holds the element; not owned.
    DocumentRef editorConfigController;
    bool isShow = true;
    std::optional<QString> locationStart;
    std::optional<QString> locationEnd;

    /// A copy with the given fields replaced. Called on a date model it yields a date model
    /// (fields a date cannot take are ignored there).
    TextElementConfigPtr copyWith(const TextElementPatch &patch) const { return copyWithText(patch); }
    virtual TextElementConfigPtr copyWithText(const TextElementPatch &patch) const;
    ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const override;
    std::shared_ptr<BaseElementWidget> toElementWidget() const override;
    QString toString() const override;

    /// Grid position of a cell, read from `locationStart` / `locationEnd` ("row,column");
    /// -1 when the location is unset or not of that form.
    int startRow() const;
    int startColumn() const;
    int endRow() const;
    int endColumn() const;
    /// The cell is not merged: both locations are the same text (also when both are unset).
    bool isSingleCell() const;
};

} // namespace zuno::editor
