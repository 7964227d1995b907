#pragma once

#include "model/entity/template_data.h"
#include "widget/action_dialog.h"

#include <QList>

class QWidget;

namespace tessivane {

class PageRoute;

/// What the pages that show the user's templates as a grid of cards (the home page, the local
/// templates page) share.
namespace TemplateCardPage {

/// The route `page` lies in, or nullptr before it lies in one.
PageRoute *routeOf(QWidget *page);

/// The primary "New label" button of the page's top row; it opens the new-label dialog.
QWidget *newLabelButton(QWidget *page, QWidget *parent);

/// The first rows of a card's menu: print the template, and open it in the label editor.
QList<ActionModel> openingActions(QWidget *page, const TemplateData &templateData);

} // namespace TemplateCardPage

} // namespace tessivane
