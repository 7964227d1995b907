#pragma once

#include "feature/app/base_stateful_state.h"
#include "feature/share/share_template_class_list_widget.h"
#include "tessivane_export.h"
#include "widget/table_pager_indicator.h"
#include "widget/template_list_widget.h"

#include <QPointer>

#include <memory>

class QLabel;

namespace tessivane {

class ProgressDialog;
class SearchInputWidget;
class TipDialog;
namespace share {
struct ShareState;
}

/// The main window's shared template library: the search field, the breadcrumb ("Template
/// type" > class or search) with the sort control while a class is browsed, then the class grid,
/// a class's or a search's template cards with the page-number bar, or the "no results" view.
/// A card opens a new design from the template; its menu prints it, edits it or saves it into
/// one of the user's cloud folders.
class TESSIVANE_EXPORT SharePage final : public BaseStatefulState
{
    Q_OBJECT

public:
    explicit SharePage(QWidget *parent = nullptr);
    ~SharePage() override;

    SearchInputWidget *searchInput() const { return m_search; }
    QLabel *breadcrumb() const { return m_breadcrumb; }
    QWidget *sortControl() const { return m_sort; }
    /// The class grid, or nullptr while something else shows.
    ShareTemplateClassListWidget *classGrid() const { return m_classGrid; }
    TemplateListWidget *grid() const { return m_grid; }
    QWidget *emptyView() const { return m_empty; }
    TablePagerIndicator *pager() const { return m_pager; }

    void openCardMenu(int index, QPoint globalPosition);
    void openCard(int index);
    void openSort();

    static constexpr int kMargin = 25;

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;

private:
    void onState(const share::ShareState &previous, const share::ShareState &current);
    void showBreadcrumb(const share::ShareState &state);
    void showSort(const share::ShareState &state);
    void showArea(const share::ShareState &state);
    void showPager(const share::ShareState &state);
    void clearArea();
    void saveToCloud(const TemplateData &templateData);

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    SearchInputWidget *m_search = nullptr;
    QLabel *m_breadcrumb = nullptr;
    QWidget *m_sort = nullptr;
    QLabel *m_sortName = nullptr;
    QWidget *m_listHost = nullptr;
    QWidget *m_pagerHost = nullptr;
    QPointer<ShareTemplateClassListWidget> m_classGrid;
    QPointer<TemplateListWidget> m_grid;
    QPointer<QWidget> m_empty;
    QPointer<TablePagerIndicator> m_pager;
};

} // namespace tessivane
