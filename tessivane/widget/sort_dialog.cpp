/*
 * Builds the sort pop-up: a fixed list of captioned orders for each dialog type, shown in a popup
 * menu panel that drops down under an anchor widget. A shared marks record holds the selected and
 * hovered rows. The hover and tap handlers update it and refresh the panel, whose row-look
 * callback reads it to colour each row. A tap calls back with the chosen model and dismisses the
 * overlay by the dialog's tag. orderOf turns a chosen model into the service's sort clause.
 */
#include "widget/sort_dialog.h"

#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/widget_colors.h"

#include <QWidget>

#include <memory>

namespace tessivane {

SortDialog::SortDialog(QString tag,
                       SortDialogType dialogType,
                       SortType sortType,
                       std::function<void(const SortModel &)> onSelected)
    : m_tag(std::move(tag))
    , m_dialogType(dialogType)
    , m_sortType(sortType)
    , m_onSelected(std::move(onSelected))
{}

QList<SortModel> SortDialog::rows(SortDialogType dialogType)
{
    // Each dialog type has its own set; the unit set offers length units rather than orders, and
    // its captions are not translated.
    switch (dialogType) {
    case SortDialogType::Template:
        return {{S::current().sort_default(), SortType::DefaultOrder},
                {S::current().sort_name_az(), SortType::NameAsc},
                {S::current().sort_name_za(), SortType::NameDesc},
                {S::current().sort_size_small_big(), SortType::SizeAsc},
                {S::current().sort_size_big_small(), SortType::SizeDesc}};
    case SortDialogType::File:
        return {{S::current().sort_default(), SortType::DefaultOrder},
                {S::current().sort_name_az(), SortType::NameAsc},
                {S::current().sort_name_za(), SortType::NameDesc},
                {S::current().sort_date_asc(), SortType::DataAse},
                {S::current().sort_date_desc(), SortType::DataDesc}};
    case SortDialogType::TemplateUnit:
        return {{QStringLiteral("mm"), SortType::Mm}, {QStringLiteral("inch"), SortType::Inch}};
    }
    return {};
}

int SortDialog::selectedIndex(const QList<SortModel> &rows, SortType sortType)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).sortType == sortType) {
            return i;
        }
    }
    // Falling back to 0 marks the first row: a SizeAsc order in the File set, which has no size
    // rows, marks the default row.
    return 0;
}

QFuture<void> SortDialog::show(QWidget *anchor) const
{
    // Rows are built at each show, so the captions come from the language active at that moment.
    const QList<SortModel> models = rows(m_dialogType);
    QStringList captions;
    for (const SortModel &model : models) {
        captions.append(model.name);
    }
    auto *panel = new PopupMenuPanel(kWidth, captions);
    panel->setObjectName(QStringLiteral("sort_dialog"));
    struct Marks
    {
        int selected = 0;
        int hovered = -1;
    };
    // Marks sits in a shared pointer because the look, hover and tap lambdas outlive this call and
    // must all see the same values.
    auto marks = std::make_shared<Marks>(Marks{selectedIndex(models, m_sortType), -1});
    panel->setRowLook([marks](int row) -> PopupMenuPanel::RowLook {
        QColor background = Qt::white;
        // Hover wins: a hovered row gets the selection colour at half opacity even if it is also
        // the selected row, while the text colour depends only on selection.
        if (row == marks->hovered) {
            background = WidgetColors::selected();
            background.setAlphaF(0.5f);
        } else if (row == marks->selected) {
            background = WidgetColors::selected();
        }
        return {background, row == marks->selected ? WidgetColors::primary() : WidgetColors::grey()};
    });
    panel->setOnHover([marks, panel](int row) {
        marks->hovered = row;
        panel->refresh();
    });
    const QString tag = m_tag;
    // The handler captures copies of the models, the tag and the callback rather than this, since
    // show returns while the panel stays open.
    panel->setOnTap([marks, models, panel, tag, onSelected = m_onSelected](int row) {
        if (onSelected) {
            // The row index matches the models list because the captions were built from it in the
            // same order.
            onSelected(models.at(row));
        }
        marks->selected = row;
        panel->refresh();
        OverlayDialog::dismiss(tag);
    });

    // The overlay's result is dropped; the returned future only tells when the pop-up has closed.
    return OverlayDialog::show(m_tag, panel, PopupMenuPanel::dropDownBelow(anchor), anchor).then([](const std::any &) {});
}

QString orderOf(const std::optional<SortModel> &sortModel)
{
    if (!sortModel) {
        return QString();
    }
    switch (sortModel->sortType) {
    case SortType::NameAsc:
        return QStringLiteral("name asc");
    case SortType::NameDesc:
        return QStringLiteral("name desc");
    case SortType::SizeAsc:
        return QStringLiteral("width asc,height asc");
    case SortType::SizeDesc:
        return QStringLiteral("width desc,height desc");
    // The default order, both date orders and the two units fall here and give an empty clause.
    default:
        return QString();
    }
}

} // namespace tessivane
