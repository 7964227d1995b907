/*
 * Measures plain unbounded lines and builds a standalone laid-out box for an element's content,
 * working out the tile letter spacing by measuring the content first without spacing. It also
 * decides whether a model's rotation turns its box.
 */
#include "zuno_editor/element/text/text_painter_class.h"

#include <cmath>

namespace zuno::editor {

bool TextLayoutModel::isTurned() const
{
    // fmod keeps the sign: 90 counts as turned, while 180 and -180 give 0 or -0 and do not; a NaN
    // rotation counts as turned.
    const double r = std::fmod(rotate, 180.0);
    return std::isnan(r) || r != 0;
}

QSizeF TextPainterClass::getTextPainterSize(const QString &text, const QString &fontFamily,
                                            double fontSize, std::optional<double> wordSpace)
{
    TextLayoutBox box;
    box.setSpan({.text = text,
                 .font = TextFonts::font(fontFamily, fontSize, false, false, wordSpace.value_or(0))});
    box.layout();
    return box.size();
}

std::unique_ptr<TextLayoutBox> TextPainterClass::getTextPainter(const TextLayoutModel &model)
{
    auto box = std::make_unique<TextLayoutBox>();
    QString text = model.elementContent;
    // Zero-width spaces are removed before layout, so they neither take part in wrapping nor count
    // as characters.
    text.remove(QChar(0x200B));
    box->setSpan({.text = text,
                  .font = TextFonts::font(model.fontFamily, model.fontSize, model.isBold,
                                          model.isItalic, getLetterSpacing(model)),
                  .color = model.isAntiMirror ? Qt::white : Qt::black,
                  .underline = model.isUnderline,
                  .strikethrough = model.isStrikethrough});
    box->setAlignment(model.alignType);
    // Arc text and unwrapped text are laid out as unbounded lines, and other text is held to the
    // element width.
    if (model.isWordWrap && model.textArrangeType != TextArrangeType::Arc) {
        box->layout(model.width, model.width);
    } else {
        box->layout();
    }
    return box;
}

double TextPainterClass::getLetterSpacing(const TextLayoutModel &model)
{
    const double base = model.isTextKind ? model.wordSpace : 0;
    if (model.alignType != TextAlignType::Tile) {
        return base;
    }
    // Only the stored content is counted; prefix and suffix take part in the width alone.
    if (model.content.isEmpty()) {
        return base;
    }
    const QString measured = model.isTextKind
                                 ? model.prefixContent + model.content + model.suffixContent
                                 : model.content;
    const QSizeF natural = getTextPainterSize(measured, model.fontFamily, model.fontSize);
    const double spacing = std::trunc(model.lineLength() - natural.width()) / model.content.size();
    return spacing > 0 ? spacing : base;
}

} // namespace zuno::editor
