#pragma once

#include "feature/app/base_stateful_state.h"
#include "common/navigator.h"
#include "model/entity/template_data.h"

#include <QPointer>

#include <memory>

class QLabel;
class QStackedLayout;

namespace tessivane {

class BannerWidget;
class ProgressDialog;
class TemplateListWidget;
class TextEditingController;
class TipDialog;
namespace app {
struct AppState;
}
namespace home {
struct HomeState;
}

/// The main window's first page: the banner (or the header picture while there is none), the
/// "Recently used templates" row with the "New label" button, and the signed-in user's recently
/// used templates as a grid of cards, or an empty view that offers a new label. A card opens the
/// label editor; its menu prints, edits, copies, renames or removes it. The recent list is loaded
/// again whenever a route above the main window closes.
class HomePage final : public BaseStatefulState, public RouteAware
{
    Q_OBJECT

public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    /// The banner, or nullptr while the header picture shows (also while the banner waits for
    /// its first picture).
    BannerWidget *banner() const;
    /// The card grid, or nullptr while the empty view shows.
    TemplateListWidget *grid() const;
    QWidget *emptyView() const;

    void didPopNext() override;

    static constexpr int kHeaderHeight = 150;
    static constexpr int kMargin = 25;

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;

private:
    void onState(const home::HomeState &previous, const home::HomeState &current);
    void onAppState(const app::AppState &previous, const app::AppState &current);
    void showHeader(const home::HomeState &state);
    void setHeader(QWidget *header);
    void showList(const home::HomeState &state);
    void openCard(const TemplateData &templateData);
    void openCardMenu(const TemplateData &templateData, QPoint globalPosition);
    void createLabel();

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    TextEditingController *m_renameController = nullptr;
    QWidget *m_headerHost = nullptr;
    QPointer<QWidget> m_header;
    QPointer<BannerWidget> m_pendingBanner;
    QWidget *m_listHost = nullptr;
    QPointer<TemplateListWidget> m_grid;
    QPointer<QWidget> m_empty;
};

} // namespace tessivane
