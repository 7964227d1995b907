#pragma once

#include "feature/app/base_stateful_state.h"
#include "feature/portal/portal_type.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace tessivane {

class PortalSelectItemWidget;
class PortalUserBox;
class ProgressDialog;
class TipDialog;
namespace app {
struct AppState;
}
namespace portal {
struct PortalState;
}

/// The main window (route "/portal"): the navigation column on the left (logo, the nine
/// navigation rows, the user box) and the page chosen there on the right. It shows its state
/// machine's loading and error texts, checks for a new version when it opens and announces it,
/// and follows the signed-in user of the app state.
class PortalPage final : public BaseStatefulState
{
    Q_OBJECT

public:
    explicit PortalPage(QWidget *parent = nullptr);
    ~PortalPage() override;

    PortalSelectItemWidget *navigation() const { return m_navigation; }
    PortalUserBox *userBox() const { return m_userBox; }
    /// The page in the content area.
    QWidget *content() const { return m_content; }

    /// The size the window takes when the main window opens.
    static constexpr QSize kWindowSize{1200, 675};
    static constexpr int kNavigationWidth = 150;

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;

private:
    void onState(const portal::PortalState &previous, const portal::PortalState &current);
    void onAppState(const app::AppState &previous, const app::AppState &current);
    void showContent(PortalType type);
    void pressUserBox(QPoint globalPosition);
    void refreshUserBox(const portal::PortalState &state);

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    PortalSelectItemWidget *m_navigation = nullptr;
    PortalUserBox *m_userBox = nullptr;
    QWidget *m_contentHost = nullptr;
    QWidget *m_content = nullptr;
    /// The cloud data page, once made: kept while the other pages are shown.
    QPointer<QWidget> m_cloudData;
    std::optional<PortalType> m_contentKind;
};

} // namespace tessivane
