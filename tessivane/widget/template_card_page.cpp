/*
 * Helpers shared by the card-grid template pages. They find a page's route and build the new-label
 * button, the print and edit menu actions, the sort control, and the list and pager hosts.
 * setEmptyView and showPager then swap content into the hosts made by addListArea: the empty view
 * goes into the list host's layout, and a fresh pager bar goes between the pager host's two
 * stretches.
 */
#include "widget/template_card_page.h"

#include "common/navigator.h"
#include "common/text_style_builder.h"
#include "common/portal_pages.h"
#include "generated/l10n.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/svg_icon.h"
#include "widget/table_pager_indicator.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivane::TemplateCardPage {

PageRoute *routeOf(QWidget *page)
{
    // Walks up from the page itself through its parents and returns the nearest PageRoute.
    for (QWidget *w = page; w != nullptr; w = w->parentWidget()) {
        if (auto *route = qobject_cast<PageRoute *>(w)) {
            return route;
        }
    }
    return nullptr;
}

QWidget *newLabelButton(QWidget *page, QWidget *parent)
{
    auto *create = new ButtonIconTextPrimaryWidget(
        QStringLiteral("add.svg"),
        S::current().home_create_label(),
        QSize(14, 14),
        12,
        [page] { PortalPages::openCreateLabel(page); },
        parent);
    create->setObjectName(QStringLiteral("createLabel"));
    return create;
}

QList<ActionModel> openingActions(QWidget *page, const TemplateData &templateData)
{
    const S &s = S::current();
    // The actions hold a guarded pointer, so an action run after the page is gone does nothing.
    QPointer<QWidget> self(page);
    return {
        {s.item_action_print(),
         [self, templateData] {
             if (self) {
                 PortalPages::openPrintPreview(self, templateData);
             }
         }},
        {s.item_action_edit_label(),
         [self, templateData] {
             if (self) {
                 PortalPages::pushRoute(self, QStringLiteral("/editor"), templateData);
             }
         }},
    };
}

SortControl sortControl(QWidget *page, std::function<void()> open)
{
    SortControl sort;
    sort.control = new QWidget(page);
    sort.control->setObjectName(QStringLiteral("sortControl"));
    auto *row = new QHBoxLayout(sort.control);
    row->setContentsMargins(6, 2, 0, 2);
    row->setSpacing(4);
    sort.name = new QLabel(sort.control);
    sort.name->setObjectName(QStringLiteral("sortName"));
    // Plain text, so an order name is never read as markup.
    sort.name->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(sort.name);
    row->addWidget(sort.name);
    row->addWidget(new SvgIcon(QStringLiteral("arrow_down.svg"), QSize(12, 12), sort.control));
    // The whole control, label and arrow together, is one tap target.
    onTap(sort.control, std::move(open));
    return sort;
}

ListArea addListArea(QWidget *page, QVBoxLayout *column)
{
    ListArea area;
    area.list = new QWidget(page);
    auto *listLayout = new QVBoxLayout(area.list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area.list, 1);

    area.pager = new QWidget(page);
    area.pager->setFixedHeight(50);
    auto *pagerLayout = new QHBoxLayout(area.pager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    pagerLayout->addStretch(1);
    // The two stretches center whatever showPager inserts between them at index 1.
    pagerLayout->addStretch(1);
    column->addWidget(area.pager);
    return area;
}

void setEmptyView(QWidget *listHost, QPointer<QWidget> &empty, QWidget *view)
{
    if (empty) {
        empty->hide();
        // The old view is hidden at once and deleted only when control returns to the event loop.
        empty->deleteLater();
    }
    empty = view;
    if (view != nullptr) {
        listHost->layout()->addWidget(view);
        view->show();
    }
}

void showPager(QWidget *host,
               QPointer<TablePagerIndicator> &pager,
               qint64 count,
               int pageSize,
               int page,
               std::function<void(int)> pick)
{
    if (pager) {
        pager->hide();
        pager->deleteLater();
        // The pointer is cleared so that the no-templates path below leaves no stale bar behind.
        pager = nullptr;
    }
    if (count == 0) {
        host->hide();
        return;
    }
    // A new bar for the new count (it does not report the page it starts on).
    pager = new TablePagerIndicator(
        int(count),
        pageSize,
        [pick = std::move(pick)](int, int index) { pick(index + 1); },
        page - 1,
        host);
    pager->setObjectName(QStringLiteral("pager"));
    // Index 1 is between the two stretches, which centers the bar.
    static_cast<QHBoxLayout *>(host->layout())->insertWidget(1, pager);
    host->show();
}

} // namespace tessivane::TemplateCardPage
