#pragma once

#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessivane {

class PopupMenuPanel;

/// The list that a drop-down field opens under itself (or above it): one row 30 high per item
/// with the item's name, at most five rows tall (then it scrolls), the row under the pointer
/// shaded, the current one highlighted with its name in the accent colour. Tapping a row reports
/// its position and closes the list; a click beside it closes it without a choice. The element
/// property panels use it, and the data-source dialogs with their own widths.
class TESSIVANE_EXPORT EditorComboBoxDialog
{
public:
    /// `selectedIndex` outside the items marks no row.
    EditorComboBoxDialog(QString tag,
                         int width,
                         int selectedIndex,
                         QList<BaseComboBoxModel> items,
                         std::function<void(int position)> onSelected);

    /// The rows of any list of items (their names).
    template<typename Model>
    static QList<BaseComboBoxModel> rowsOf(const QList<Model> &models)
    {
        QList<BaseComboBoxModel> rows;
        rows.reserve(models.size());
        for (const Model &model : models) {
            rows.append(BaseComboBoxModel{model.name});
        }
        return rows;
    }

    /// Opens the list attached to `target` (the field that was pressed): below it, or above it
    /// with `Qt::AlignTop`. Returns the panel shown.
    PopupMenuPanel *show(QWidget *target, Qt::Alignment alignment = Qt::AlignBottom | Qt::AlignHCenter) const;

    const QString &tag() const { return m_tag; }

    /// What the combo list and the font list share: `marked` tells which rows show as current.
    static PopupMenuPanel *showList(const QString &tag,
                                    int width,
                                    const QStringList &names,
                                    std::function<bool(int row)> marked,
                                    std::function<void(int position)> onSelected,
                                    QWidget *target,
                                    bool above);

    static constexpr int kMaxVisibleRows = 5;

private:
    QString m_tag;
    int m_width;
    int m_selectedIndex;
    QList<BaseComboBoxModel> m_items;
    std::function<void(int)> m_onSelected;
};

} // namespace tessivane
