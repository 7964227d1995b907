/*
 * Builds the navigation column and its rows. The constructor makes the items, picks one title font
 * size for the whole column, adds a row per item and follows PortalBloc so the selected row tracks
 * the page shown. Rows keep no state of their own: they read the list's items and its hovered and
 * selected indexes when painting. A change of either index repaints every row. A left press on a
 * row goes to tapRow, which switches on the row's position to change the page, ask for sign-in,
 * push a route, send an event or open a pop-up.
 */
#include "feature/portal/portal_select_item_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "feature/portal/help_center_dialog.h"
#include "common/login_gate.h"
#include "feature/portal/portal_bloc.h"
#include "feature/portal/portal_page.h"
#include "feature/portal/portal_paint.h"
#include "feature/portal/portal_pages.h"
#include "feature/portal/user_center_dialog.h"
#include "generated/l10n.h"
#include "widget/no_service_notice.h"
#include "common/router_extension.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tessivane {

namespace {

const QColor accent(0xFF003591u);
const QColor plain(0xFF535D6Cu);
const QColor selectedBackground(0xFFE1E7F2u);

constexpr int kIconLeft = 14;
// The icon's left edge, its 15 wide slot and an 8 gap: titles start at 37.
constexpr int kTitleLeft = kIconLeft + 15 + 8;
constexpr int kSelectArrowWidth = 10;
constexpr int kSelectArrowGap = 6;
constexpr int kRightPadding = 8;
/// Titles take this size, or a smaller one where a language's titles need it to stay on one line.
constexpr int kTitleSize = 13;
constexpr int kSmallestTitleSize = 11;

} // namespace

/// One row of the navigation: icon, title on one line and, for help and settings, an arrow.
class PortalNavigationRow final : public QWidget
{
public:
    PortalNavigationRow(PortalSelectItemWidget *list, int index)
        : QWidget(list)
        , m_list(list)
        , m_index(index)
    {
        // Names such as "portalRow3" let each row be found by object name.
        setObjectName(QStringLiteral("portalRow%1").arg(index));
        setFixedHeight(PortalSelectItemWidget::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(list->m_items.at(index).title);
    }

    // Help and settings, by position in items(), so reordering the items needs this changed too.
    static bool hasArrow(int index) { return index == 7 || index == 8; }

protected:
    void enterEvent(QEnterEvent *) override { m_list->setHovered(m_index); }
    void leaveEvent(QEvent *) override { m_list->setHovered(-1); }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press is accepted whatever the button, so it does not reach the list. Only the left
        // button acts, and it passes the global point where the pop-ups should appear.
        event->accept();
        if (event->button() == Qt::LeftButton) {
            m_list->tapRow(m_index, event->globalPosition().toPoint());
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = m_list->m_selected == m_index;
        // Selection and hover both colour the icon and title, but only selection changes the
        // background.
        const bool highlighted = selected || m_list->m_hovered == m_index;
        painter.fillRect(rect(), selected ? selectedBackground : QColor(Qt::white));
        const PortalItem &item = m_list->m_items.at(m_index);
        const bool shop = item.icon.contains(QLatin1String("portal_shop"));
        // The shop icon is drawn at 13 in the 15 wide slot and offset by (15 − 13) / 2 = 1 so it
        // stays centred. Vertically it sits at (50 − 13) / 2 = 18.5.
        const int iconSize = shop ? 13 : 15;
        const QString picture = item.icon + (highlighted ? QStringLiteral("_sel.svg") : QStringLiteral("_nor.svg"));
        painter.drawPixmap(QPointF(kIconLeft + (15 - iconSize) / 2.0, (height() - iconSize) / 2.0),
                           PortalPaint::svg(picture, QSize(iconSize, iconSize), devicePixelRatioF()));
        if (hasArrow(m_index)) {
            // The arrow follows only hover, not selection, unlike the icon and title.
            painter.drawPixmap(QPointF(width() - kRightPadding - kSelectArrowWidth, (height() - kSelectArrowWidth) / 2.0),
                               PortalPaint::svg(QStringLiteral("icon_arrow_right_nor.svg"),
                                                QSize(kSelectArrowWidth, kSelectArrowWidth),
                                                devicePixelRatioF(),
                                                m_list->m_hovered == m_index ? accent : plain));
        }
        painter.setPen(highlighted ? accent : plain);
        // The row has no font of its own and draws with the one the list set in its constructor,
        // which Qt passes on to child widgets.
        painter.drawText(m_list->titleRect(m_index), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, item.title);
    }

private:
    PortalSelectItemWidget *m_list;
    int m_index;
};

PortalSelectItemWidget::PortalSelectItemWidget(QWidget *parent)
    : QWidget(parent)
    , m_items(items())
{
    setObjectName(QStringLiteral("portalNavigation"));
    // The column is as wide in every language: the titles of the language take the size at which
    // all of them fit.
    QList<std::pair<QString, int>> titles;
    for (int i = 0; i < m_items.size(); ++i) {
        // Measured against the column's fixed width rather than the widget's current width, so the
        // chosen size does not depend on layout. For a row 149 wide a plain row has 149 − 8 − 37 =
        // 104 and an arrow row 104 − 16 = 88.
        titles.append({m_items.at(i).title, titleWidth(i, PortalPage::kNavigationWidth - 1)});
    }
    QFont titleFont = font();
    titleFont.setPixelSize(fittingFontSize(titleFont, titles, kTitleSize, kSmallestTitleSize));
    // Set before the rows are made, so they all start with this size.
    setFont(titleFont);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *row = new PortalNavigationRow(this, i);
        m_rows.append(row);
        layout->addWidget(row);
    }
    // The stretch keeps the rows at the top at their fixed height when the column is taller than
    // nine rows.
    layout->addStretch();

    PortalBloc &bloc = read<PortalBloc>(this);
    // Starts from the current state, since listen reports only later changes. For `User` (position
    // 9) no row matches, so no row is highlighted.
    setSelected(portalTypeIndex(bloc.state().portalType));
    bloc.listen(this, [this](const portal::PortalState &, const portal::PortalState &current) {
        setSelected(portalTypeIndex(current.portalType));
    });
}

QList<PortalItem> PortalSelectItemWidget::items()
{
    const S &s = S::current();
    return {
        {QStringLiteral("portal_home"), s.portal_home()},
        {QStringLiteral("portal_share"), s.portal_share_template()},
        {QStringLiteral("portal_cloud"), s.portal_local_template()},
        {QStringLiteral("portal_cloud"), s.portal_cloud_template()},
        {QStringLiteral("portal_cloud_data"), s.portal_cloud_data()},
        {QStringLiteral("portal_document"), s.portal_document_print()},
        {QStringLiteral("portal_shop"), s.portal_store()},
        {QStringLiteral("portal_help"), s.portal_help()},
        {QStringLiteral("portal_set"), s.portal_set()},
    };
}

QWidget *PortalSelectItemWidget::row(int index) const
{
    // QList::value gives nullptr for a position outside the rows instead of failing.
    return m_rows.value(index);
}

int PortalSelectItemWidget::titleWidth(int index, int rowWidth)
{
    // Subtracts the right padding, the arrow and its gap on rows 7 and 8, and the title's left
    // offset from the row width.
    return rowWidth - kRightPadding - (PortalNavigationRow::hasArrow(index) ? kSelectArrowWidth + kSelectArrowGap : 0) - kTitleLeft;
}

QRect PortalSelectItemWidget::titleRect(int index) const
{
    // Uses the list's width, so it follows the column when it is resized.
    return QRect(kTitleLeft, 0, titleWidth(index, width()), kRowHeight);
}

void PortalSelectItemWidget::setHovered(int index)
{
    // Both the old and the new row change look, and all rows are repainted because the old index
    // is not kept. Nothing is done when the index is unchanged.
    if (index != m_hovered) {
        m_hovered = index;
        for (QWidget *row : std::as_const(m_rows)) {
            row->update();
        }
    }
}

void PortalSelectItemWidget::setSelected(int index)
{
    if (index != m_selected) {
        m_selected = index;
        for (QWidget *row : std::as_const(m_rows)) {
            row->update();
        }
    }
}

void PortalSelectItemWidget::tapRow(int index, QPoint globalPosition)
{
    // Read at tap time, so it always reflects the current user.
    const bool signedIn = read<AppBloc>(this).state().currentUser != nullptr;
    QWidget *context = this;
    switch (index) {
    case 0:
    case 1:
    case 2:
        // The row's position is the enum position, so row 2 selects `Local`.
        portal::PortalEvent::changePortalType(portalTypeAt(index)).send(this);
        break;
    case 3:
    case 4:
        // Without a web service there is nothing to sign in to: the page says so itself.
        if (!signedIn && NoServiceNotice::serviceConfigured()) {
            LoginGate::openLoginDialog(this);
            break;
        }
        portal::PortalEvent::changePortalType(portalTypeAt(index)).send(this);
        break;
    case 5:
        PortalPages::pushRoute(this, QStringLiteral("/pdf"));
        break;
    case 6:
        portal::PortalEvent::openStore().send(this);
        break;
    case 7: {
        const S &s = S::current();
        // The pop-up's actions run later and may outlive this widget. Each one checks the guard
        // and does nothing once the list is gone.
        QPointer<QWidget> guard(context);
        HelpCenterDialog({
                             ActionModel{s.portal_download_center(),
                                         [guard] {
                                             if (guard) {
                                                 portal::PortalEvent::downloadCenter().send(guard);
                                             }
                                         }},
                             ActionModel{s.portal_help(),
                                         [guard] {
                                             if (guard) {
                                                 portal::PortalEvent::helpCenter().send(guard);
                                             }
                                         }},
                             ActionModel{s.portal_feedback(),
                                         [guard] {
                                             if (!guard) {
                                                 return;
                                             }
                                             // Sign-in is checked again when feedback is chosen,
                                             // since the user may have changed after the pop-up
                                             // opened.
                                             if (read<AppBloc>(guard).state().currentUser) {
                                                 PortalPages::openFeedback(guard);
                                             } else {
                                                 LoginGate::openLoginDialog(guard);
                                             }
                                         }},
                         })
            .show(globalPosition, context);
        break;
    }
    case 8: {
        const S &s = S::current();
        QPointer<QWidget> guard(context);
        UserCenterDialog settings({
            ActionModel{s.switch_language(), {}},
            ActionModel{s.portal_version_update(),
                        [guard] {
                            if (guard) {
                                portal::PortalEvent::checkUpdate(true).send(guard);
                            }
                        }},
        });
        settings.show(context, globalPosition);
        break;
    }
    // Positions without a row do nothing.
    default:
        break;
    }
}

} // namespace tessivane
