/*
 * Builds the main window's page: a fixed-width navigation column with logo, navigation list and
 * user box, beside a content area whose page follows the portal state. The constructor subscribes
 * to the portal and app state machines, shows the current page and user, then sends the signed-in
 * user, a font fetch and a quiet update check. State changes swap the content page, refresh the
 * user box, show load and error messages and may open the update dialog, whose confirm sends the
 * download event back.
 */
#include "feature/portal/portal_page.h"

#include "common/provider.h"
#include "common/window_manager.h"
#include "feature/app/app_bloc.h"
#include "common/login_gate.h"
#include "feature/portal/portal_bloc.h"
#include "feature/portal/portal_pages.h"
#include "feature/portal/portal_select_item_widget.h"
#include "feature/portal/portal_user_box.h"
#include "widget/state_messages.h"
#include "feature/portal/update/introduce_dialog.h"
#include "feature/portal/user_center_dialog.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "common/router_extension.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// The white navigation column with a hairline on its right edge.
class NavigationColumn final : public QWidget
{
public:
    explicit NavigationColumn(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("portalNavigationColumn"));
        setFixedWidth(PortalPage::kNavigationWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The last pixel column is the hairline; the column layout's right margin of 1 keeps
        // children off it.
        painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor(0xFFE8EAF0u));
    }
};

/// The page shown for a type: the four pop-up and route types show the home page.
PortalType pageKind(PortalType type)
{
    // Several types share one page, so onState and showContent compare kinds rather than types;
    // moving among these four keeps the home page up without rebuilding it.
    switch (type) {
    case PortalType::Document:
    case PortalType::Store:
    case PortalType::Help:
    case PortalType::Set:
        return PortalType::Home;
    default:
        return type;
    }
}

} // namespace

PortalPage::PortalPage(QWidget *parent)
    : BaseStatefulState(parent)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("portalPage"));
    setMinimumSize(860, 620);
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *column = new NavigationColumn(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 20, 1, 20);
    columnLayout->setSpacing(0);
    auto *logoBox = new QWidget(column);
    logoBox->setFixedHeight(55);
    auto *logoLayout = new QVBoxLayout(logoBox);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    auto *logo = new SvgIcon(QStringLiteral("zuno_logo.svg"), QSize(100, 35), logoBox);
    logo->setObjectName(QStringLiteral("logo"));
    logoLayout->addWidget(logo, 0, Qt::AlignHCenter | Qt::AlignBottom);
    columnLayout->addWidget(logoBox);
    columnLayout->addSpacing(23);
    m_navigation = new PortalSelectItemWidget(column);
    columnLayout->addWidget(m_navigation, 1);
    m_userBox = new PortalUserBox([this](QPoint global) { pressUserBox(global); }, column);
    columnLayout->addWidget(m_userBox);
    row->addWidget(column);

    m_contentHost = new QWidget(this);
    m_contentHost->setObjectName(QStringLiteral("portalContent"));
    auto *contentLayout = new QVBoxLayout(m_contentHost);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentHost, 1);

    // The listeners are attached before the events below are added, so the states those events
    // produce reach onState and onAppState.
    PortalBloc &bloc = read<PortalBloc>(this);
    bloc.listen(this, [this](const portal::PortalState &previous, const portal::PortalState &current) {
        onState(previous, current);
    });
    AppBloc &app = read<AppBloc>(this);
    app.listen(this, [this](const app::AppState &previous, const app::AppState &current) {
        onAppState(previous, current);
    });
    // Shows the state as it already is; the listeners handle what changes after this point.
    showContent(bloc.state().portalType);
    refreshUserBox(bloc.state());

    // Opening: the window takes the main window's size, then the state machine learns who is
    // signed in, fetches the fonts and checks for a new version.
    if (WindowManager *window = PlatformRegistry::windowManager()) {
        window->setSize(kWindowSize, true);
        window->setResizable(true);
    }
    // With nobody signed in no user event is sent, so no profile is fetched and the user box keeps
    // the tourist name.
    if (const auto user = app.state().currentUser) {
        bloc.add(portal::PortalEvent::clientEntityChange(user));
    }
    bloc.add(portal::PortalEvent::getFontList());
    // False marks the check as not asked for, so a failed check or no new version shows no toast.
    bloc.add(portal::PortalEvent::checkUpdate(false));
}

PortalPage::~PortalPage() = default;

void PortalPage::buildWidget(const ColorPalette &, const TextStyleBuilder &)
{
    // Everything is made once; the state machines' states keep it up to date.
}

void PortalPage::onState(const portal::PortalState &previous, const portal::PortalState &current)
{
    if (pageKind(previous.portalType) != pageKind(current.portalType)) {
        showContent(current.portalType);
    }
    if (previous.userInfoData != current.userInfoData) {
        refreshUserBox(current);
    }
    // An error the user has put away does not come back with a state that changed something
    // else (an update found by "Version update").
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
    // The dialog opens once per new update value: it must be present, differ from the previous
    // state's value, and pass shouldShow with whether the user asked, the cached check data and
    // today's date.
    if (current.upgradeAppData && previous.upgradeAppData != current.upgradeAppData
        && IntroduceDialog::shouldShow(*current.upgradeAppData,
                                       current.isUserAction,
                                       CacheUtil::getCheckUpdateData(),
                                       QDate::currentDate())) {
        // The QPointer lets the confirm callback drop the download event if the page is gone by
        // then.
        QPointer<PortalPage> self(this);
        IntroduceDialog::showUpdateDialog(this, *current.upgradeAppData, [self] {
            if (self) {
                portal::PortalEvent::downloadUpdate().send(self);
            }
        });
    }
}

void PortalPage::onAppState(const app::AppState &previous, const app::AppState &current)
{
    // Signing out replaces the whole main window; only a new user needs telling.
    if (current.currentUser != previous.currentUser && current.currentUser) {
        portal::PortalEvent::clientEntityChange(current.currentUser).send(this);
    }
}

void PortalPage::showContent(PortalType type)
{
    const PortalType kind = pageKind(type);
    // Asking for the kind already shown does nothing, so the page is not rebuilt.
    if (m_contentKind == kind && m_content != nullptr) {
        return;
    }
    m_contentKind = kind;
    // The cloud data page is only hidden; any other page is deleted with deleteLater once control
    // returns to the event loop.
    if (m_content != nullptr) {
        m_content->hide();
        // The cloud data page keeps its dialogs and what it shows while other pages are up.
        if (m_content != m_cloudData) {
            m_content->deleteLater();
        }
    }
    // Returning to cloud data reuses the kept page; the first visit builds it through pageFor and
    // remembers it in m_cloudData.
    if (kind == PortalType::CloudData && m_cloudData) {
        m_content = m_cloudData;
    } else {
        m_content = PortalPages::pageFor(kind, m_contentHost);
        m_contentHost->layout()->addWidget(m_content);
        if (kind == PortalType::CloudData) {
            m_cloudData = m_content;
        }
    }
    m_content->show();
}

void PortalPage::refreshUserBox(const portal::PortalState &state)
{
    // Without a fetched profile the box shows the localized tourist name and no picture.
    if (state.userInfoData) {
        m_userBox->setUser(state.userInfoData->nickname, state.userInfoData->headPic);
    } else {
        m_userBox->setUser(S::current().login_tourist(), QString());
    }
}

void PortalPage::pressUserBox(QPoint globalPosition)
{
    // With nobody signed in, the press opens the sign-in dialog instead of the menu.
    if (!read<AppBloc>(this).state().currentUser) {
        LoginGate::openLoginDialog(this);
        return;
    }
    const S &s = S::current();
    // Both actions check that the page still exists before the user picks one.
    QPointer<PortalPage> self(this);
    UserCenterDialog user({
        ActionModel{s.personal_center(),
                    [self] {
                        if (self) {
                            portal::PortalEvent::changePortalType(PortalType::User).send(self);
                        }
                    }},
        ActionModel{s.logout(),
                    [self] {
                        if (!self) {
                            return;
                        }
                        // Order: clear the saved sign-in, tell the app state the user is null
                        // (which onAppState ignores), then replace the current route.
                        portal::PortalEvent::logout().send(self);
                        read<AppBloc>(self).add(app::AppEvent::loginStatusChange(nullptr));
                        RouterExtension::pushReplacement(self);
                    }},
    });
    // The menu opens at the global point the user box reported.
    user.show(this, globalPosition);
}

} // namespace tessivane
