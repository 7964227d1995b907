#pragma once

#include "model/bean/font_data.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

class PopupMenuPanel;

/// The list of fonts under a panel's font field. A row is marked when its font's name equals the
/// current font name (so two fonts of one name are both marked; an empty name marks none);
/// tapping a row reports its position and closes the list.
class TESSIVANE_EXPORT EditorFontDialog
{
public:
    EditorFontDialog(QString tag,
                     QString currentFontName,
                     QList<FontModel> fonts,
                     std::function<void(int position)> onSelected);

    /// Opens the list below `target`; returns the panel shown.
    PopupMenuPanel *show(QWidget *target) const;

    static constexpr int kWidth = 185;

private:
    QString m_tag;
    QString m_currentFontName;
    QList<FontModel> m_fonts;
    std::function<void(int)> m_onSelected;
};

} // namespace tessivane
