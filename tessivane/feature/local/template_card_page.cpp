/*
 * Helpers shared by pages that show templates as a grid of cards: finding the route a page lies
 * in, making the New label button, and building the print and edit rows of a card's menu.
 */
#include "feature/local/template_card_page.h"

#include "common/navigator.h"
#include "feature/portal/portal_pages.h"
#include "generated/l10n.h"
#include "widget/button_icon_text_primary_widget.h"

#include <QPointer>

namespace tessivane::TemplateCardPage {

PageRoute *routeOf(QWidget *page)
{
    // Starts at the page itself and walks up through its parent widgets, returning the first
    // PageRoute it meets.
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
    // The menu rows can run after the page is deleted; through this pointer they then do nothing.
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

} // namespace tessivane::TemplateCardPage
