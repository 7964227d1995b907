#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// The industry dialog of the account page: a selection box that opens the industry list over
/// the dialog, the own-industry field for the entry with id 0, Cancel and Save. A click beside
/// the open list closes only the list.
class TESSIVANE_EXPORT AccountUserTradeDialog
{
public:
    /// `tag`: a new random version-4 UUID per opening.
    explicit AccountUserTradeDialog(QString tag);

    /// Opens the dialog over `context`, on the `AccountUserBloc` found from there.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

    /// Size and place of the open list in the dialog's box.
    static constexpr int kListWidth = 335;
    static constexpr int kListHeight = 120;
    static constexpr int kListTop = 110;
    static constexpr int kRowHeight = 25;

private:
    QString m_tag;
};

} // namespace tessivane
