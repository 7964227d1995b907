#pragma once

#include "feature/app/base_stateful_state.h"
#include "common/navigator.h"
#include "model/entity/template_data.h"
#include "tessivane_export.h"
#include "widget/table_pager_indicator.h"
#include "widget/template_list_widget.h"

#include <QPointer>

#include <memory>

namespace tessivane {

class ProgressDialog;
class SearchInputWidget;
class TipDialog;
namespace app {
struct AppState;
}
namespace local {
struct LocalTemplateState;
}

/// The main window's "Local templates" page: the search box and the "New label" button, then
/// the labels kept on this computer as a grid of cards, ten to a page with the page-number bar
/// under them (or the search results, or an empty view). A card opens the label editor; its
/// menu prints, edits, uploads, copies, renames or deletes it. The current page is loaded again
/// whenever a route above the main window closes, so a label saved in the editor shows.
class TESSIVANE_EXPORT LocalTemplatePage final : public BaseStatefulState, public RouteAware
{
    Q_OBJECT

public:
    explicit LocalTemplatePage(QWidget *parent = nullptr);
    ~LocalTemplatePage() override;

    SearchInputWidget *searchInput() const { return m_search; }
    /// The card grid, or nullptr while an empty view shows.
    TemplateListWidget *grid() const { return m_grid; }
    /// The empty view shown now (the create link or "no results"), or nullptr.
    QWidget *emptyView() const { return m_empty; }
    /// The page-number bar, or nullptr while there are no records.
    TablePagerIndicator *pager() const { return m_pager; }

    /// The card menu of the record at `index` of the grid, at `globalPosition`.
    void openCardMenu(int index, QPoint globalPosition);

    void didPopNext() override;

    static constexpr int kMargin = 25;

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;

private:
    void onState(const local::LocalTemplateState &previous,
                 const local::LocalTemplateState &current);
    void onAppState(const app::AppState &previous, const app::AppState &current);
    void showList(const local::LocalTemplateState &state);
    void showPager(const local::LocalTemplateState &state);
    void setEmptyView(QWidget *view);
    void openCard(int index);
    void createLabel();
    void askCover(const local::LocalTemplateState &state);

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    SearchInputWidget *m_search = nullptr;
    QWidget *m_listHost = nullptr;
    QWidget *m_pagerHost = nullptr;
    QPointer<TemplateListWidget> m_grid;
    QPointer<QWidget> m_empty;
    QPointer<TablePagerIndicator> m_pager;
    /// The page and search text of the list the grid shows.
    int m_shownPage = 1;
    QString m_shownKeyword;
};

} // namespace tessivane
