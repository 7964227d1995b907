/*
 * Builds the config for one table cell as a text element with the given box, location range,
 * visibility and owning document. Fixed defaults fill in the rest: a 20-point font in the default
 * family, left alignment, word wrap, horizontal layout, single choice mode, no border and a
 * minimum size of 10 by 10. Each call draws a fresh random element id.
 */
#include "zuno_editor/utils/table_element_utils.h"

#include "zuno_editor/utils/zuno_data_utils.h"

namespace zuno::editor::TableElementUtils {

TextElementConfigPtr getTextElementConfig(double x,
                                          double y,
                                          double width,
                                          double height,
                                          const QString &locationStart,
                                          const QString &locationEnd,
                                          ElementDocument *editorConfigController,
                                          bool isShow)
{
    auto cell = std::make_shared<TextElementConfig>();
    cell->x = x;
    cell->y = y;
    cell->width = width;
    cell->height = height;
    cell->locationStart = locationStart;
    cell->locationEnd = locationEnd;
    cell->isShow = isShow;
    cell->editorConfigController = editorConfigController;
    cell->elementId = ZunoDataUtils::getElementId();
    cell->fontSize = 20;
    cell->fontFamily = defaultFontFamily();
    cell->alignType = TextAlignType::Left;
    cell->isWordWrap = true;
    cell->textArrangeType = TextArrangeType::Horizontal;
    cell->radian = 180;
    // A list holding one default source is not empty, so TextContentUtils reads the cell's text
    // from that source rather than from content.
    cell->dataSourceList = {DataSource{}};
    cell->minWidth = 10;
    cell->minHeight = 10;
    cell->choiceMode = ChoiceMode::Single;
    cell->borderWidth = 0;
    return cell;
}

} // namespace zuno::editor::TableElementUtils
