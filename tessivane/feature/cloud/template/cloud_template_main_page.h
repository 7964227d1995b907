#pragma once

#include "feature/app/base_stateful_state.h"
#include "common/navigator.h"
#include "model/bean/folder_data.h"
#include "model/entity/template_data.h"
#include "tessivane_export.h"
#include "widget/table_pager_indicator.h"
#include "widget/template_list_widget.h"

#include <QPointer>

#include <memory>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace tessivane {

class ProgressDialog;
class SearchInputWidget;
class TipDialog;
namespace cloud_template {
struct CloudTemplateMainState;
}

/// The cloud template manager's layout: the toolbar (search, Upload, Create a new folder, New
/// label), the row of folder chips, the "I created" caption with the sort control, and the grid
/// of template cards (or of search results, or an empty view) with the page-number bar. Made
/// anew each time the main window shows it; it then sends the current user and reloads the
/// folders, and it reloads the page whenever a route above it closes.
class TESSIVANE_EXPORT CloudTemplateMainDesktopWidget final : public QWidget, public RouteAware
{
    Q_OBJECT

public:
    explicit CloudTemplateMainDesktopWidget(QWidget *parent = nullptr);
    ~CloudTemplateMainDesktopWidget() override;

    SearchInputWidget *searchInput() const { return m_search; }
    /// The card grid, or nullptr while an empty view shows.
    TemplateListWidget *grid() const { return m_grid; }
    /// The empty view shown now ("createEmpty" or "noResult"), or nullptr.
    QWidget *emptyView() const { return m_empty; }
    TablePagerIndicator *pager() const { return m_pager; }
    /// The folder chips, in list order.
    QList<QWidget *> folderChips() const;
    QWidget *sortControl() const { return m_sort; }

    /// The card menu of the card at `index` of the grid, at `globalPosition`.
    void openCardMenu(int index, QPoint globalPosition);
    /// Selects `folder` and opens its menu at `globalPosition`.
    void openFolderMenu(const FolderData &folder, QPoint globalPosition);
    void openCreateFolder();
    void openSort();

    void didPopNext() override;

    static constexpr int kMargin = 25;

private:
    void onState(const cloud_template::CloudTemplateMainState &previous,
                 const cloud_template::CloudTemplateMainState &current);
    void showFolders(const cloud_template::CloudTemplateMainState &state);
    void showSort(const cloud_template::CloudTemplateMainState &state);
    void showGrid(const cloud_template::CloudTemplateMainState &state);
    void showPager(const cloud_template::CloudTemplateMainState &state);
    void setEmptyView(QWidget *view);
    void openCard(int index);

    SearchInputWidget *m_search = nullptr;
    QScrollArea *m_folderScroll = nullptr;
    QWidget *m_folderRow = nullptr;
    QList<QWidget *> m_chips;
    QWidget *m_sort = nullptr;
    QLabel *m_sortName = nullptr;
    QWidget *m_listHost = nullptr;
    QWidget *m_pagerHost = nullptr;
    QPointer<TemplateListWidget> m_grid;
    QPointer<QWidget> m_empty;
    QPointer<TablePagerIndicator> m_pager;
};

/// The cloud template manager's screen: the layout above under the progress overlay, the tip
/// dialog and the overwrite question, which follow the state machine's transient fields.
class TESSIVANE_EXPORT CloudTemplateMainPage final : public BaseStatefulState
{
    Q_OBJECT

public:
    explicit CloudTemplateMainPage(QWidget *parent = nullptr);
    ~CloudTemplateMainPage() override;

    CloudTemplateMainDesktopWidget *desktop() const { return m_desktop; }

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;

private:
    void onState(const cloud_template::CloudTemplateMainState &previous,
                 const cloud_template::CloudTemplateMainState &current);

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    CloudTemplateMainDesktopWidget *m_desktop = nullptr;
};

} // namespace tessivane
