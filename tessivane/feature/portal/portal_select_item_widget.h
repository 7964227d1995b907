#pragma once

#include "feature/portal/portal_type.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace tessivane {

/// One navigation item: the base name of its two icon pictures ("<icon>_nor.svg" plain,
/// "<icon>_sel.svg" hovered or selected) and its title.
struct PortalItem
{
    QString icon;
    QString title;
};

class PortalNavigationRow;

/// The main window's navigation: nine rows 50 high (home, industry templates, local and cloud
/// templates, cloud data, document printing, shop, help, settings). Rows 0 to 4 select a page
/// (cloud templates and cloud data ask for sign-in first); document printing opens its route,
/// the shop opens in the browser, help and settings open their pop-ups. The row of the page shown
/// has a light blue background; hovered or selected rows draw their icon and title in the accent
/// colour. The items are made once, in the language of that moment.
class PortalSelectItemWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit PortalSelectItemWidget(QWidget *parent = nullptr);

    /// The nine items in navigation order, with titles in the current language.
    static QList<PortalItem> items();

    const QList<PortalItem> &itemList() const { return m_items; }
    /// The hovered row, -1 when the pointer is outside the rows.
    int hoveredIndex() const { return m_hovered; }
    /// The row that shows the current page.
    int selectedIndex() const { return m_selected; }
    QWidget *row(int index) const;
    /// Where row `index` draws its title, on one line (in the row's coordinates).
    QRect titleRect(int index) const;

    /// What a press on row `index` at `globalPosition` does.
    void tapRow(int index, QPoint globalPosition);

    static constexpr int kRowHeight = 50;

private:
    friend class PortalNavigationRow;
    /// The room of row `index`'s title in a row `rowWidth` wide.
    static int titleWidth(int index, int rowWidth);
    void setHovered(int index);
    void setSelected(int index);

    QList<PortalItem> m_items;
    QList<PortalNavigationRow *> m_rows;
    int m_hovered = -1;
    int m_selected = 0;
};

} // namespace tessivane
