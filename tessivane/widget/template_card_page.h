#pragma once

#include "model/entity/template_data.h"
#include "widget/action_dialog.h"

#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tessivane {

class PageRoute;
class TablePagerIndicator;

/// What the pages that show templates as a grid of cards (the home page, the local, cloud and
/// shared template pages) share.
namespace TemplateCardPage {

/// The route `page` lies in, or nullptr before it lies in one.
PageRoute *routeOf(QWidget *page);

/// The primary "New label" button of the page's top row; it opens the new-label dialog.
QWidget *newLabelButton(QWidget *page, QWidget *parent);

/// The first rows of a card's menu: print the template, and open it in the label editor.
QList<ActionModel> openingActions(QWidget *page, const TemplateData &templateData);

/// The sort control of the caption row: the name of the order chosen and a down arrow; a tap
/// calls `open`.
struct SortControl
{
    QWidget *control = nullptr;
    QLabel *name = nullptr;
};
SortControl sortControl(QWidget *page, std::function<void()> open);

/// The host of the card grid (stretching) and, under it, the host of the pager, added to
/// `column`; the pager goes between the pager host's two stretches, centred.
struct ListArea
{
    QWidget *list = nullptr;
    QWidget *pager = nullptr;
};
ListArea addListArea(QWidget *page, QVBoxLayout *column);

/// Puts `view` (none for no view) in the card list host of addListArea in place of `empty`.
void setEmptyView(QWidget *listHost, QPointer<QWidget> &empty, QWidget *view);

/// Replaces `pager` in `host` (made by addListArea) with a bar for `count` templates,
/// `pageSize` a page, marking `page` (from 1); `pick` gets the page chosen (from 1). With no
/// templates the host is hidden and no bar is made.
void showPager(QWidget *host,
               QPointer<TablePagerIndicator> &pager,
               qint64 count,
               int pageSize,
               int page,
               std::function<void(int)> pick);

} // namespace TemplateCardPage

} // namespace tessivane
