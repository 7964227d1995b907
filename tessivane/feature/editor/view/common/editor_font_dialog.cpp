/*
 * Shows the fonts as a drop-down list of names. A row is marked when its name matches the current
 * font, and the tapped row's position goes to onSelected.
 */
#include "feature/editor/view/common/editor_font_dialog.h"

#include "widget/editor_combo_box_dialog.h"

namespace tessivane {

EditorFontDialog::EditorFontDialog(QString tag,
                                   QString currentFontName,
                                   QList<FontModel> fonts,
                                   std::function<void(int position)> onSelected)
    : m_tag(std::move(tag))
    , m_currentFontName(std::move(currentFontName))
    , m_fonts(std::move(fonts))
    , m_onSelected(std::move(onSelected))
{}

PopupMenuPanel *EditorFontDialog::show(QWidget *target) const
{
    QStringList names;
    for (const FontModel &font : m_fonts) {
        names.append(font.name);
    }
    const QString current = m_currentFontName;
    return EditorComboBoxDialog::showList(
        m_tag, kWidth, names,
        [names, current](int row) { return !current.isEmpty() && names.value(row) == current; },
        m_onSelected, target, false);
}

} // namespace tessivane
