/*
 * Builds the update announcement as a white rounded box. The box holds a header picture with the
 * title and version, an "update content" heading, a scrolling item with the release message, and
 * two buttons side by side. showUpdateDialog assembles these widgets under a fresh overlay tag and
 * hands the box to OverlayDialog::show with back and mask dismissal turned off, so only the two
 * buttons, which both dismiss that tag, close it. shouldShow is the separate check, made
 * beforehand, of whether an automatic check announces the update at all.
 */
#include "feature/portal/update/introduce_dialog.h"

#include "common/text_style_builder.h"
#include "generated/l10n.h"
#include "model/local/cache_util.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

namespace {

// The one colour shared by the list dot and the postpone button.
const QColor brand(0xFF003591u);
// Side margin of the header text, heading, list item and buttons, and the bottom margin of the
// whole column.
constexpr int kIntroducePadding = 20;

/// The white box of the dialog with its rounded corners; the header picture is clipped to them.
class IntroduceView final : public QWidget
{
public:
    explicit IntroduceView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // Without a filled background the area outside the rounded path stays see-through, so only
        // the 4 px rounded rectangle painted below is visible.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(box, Qt::white);
    }
};

/// The header picture, its top corners rounded like the box.
class UpdateHeader final : public QWidget
{
public:
    explicit UpdateHeader(QWidget *parent)
        : QWidget(parent)
    {
        // The header spans the full dialog width (kWidth, 320) and is 135 high; the title and
        // version are laid over the picture.
        setFixedSize(IntroduceDialog::kWidth, 135);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The clip rectangle reaches 8 px below the widget, so its lower rounded corners fall
        // outside it. Only the top two corners round the picture, and its bottom edge meets the
        // content below straight.
        clip.addRoundedRect(QRectF(0, 0, width(), height() + 8), 4, 4);
        painter.setClipPath(clip);
        // The picture is rendered at the widget's size and the screen's pixel ratio, so it is
        // drawn without scaling on high-density displays.
        painter.drawPixmap(0, 0, SvgIcon::pixmap(QStringLiteral("update.svg"), size(), devicePixelRatioF()));
    }
};

// Plain-text format keeps text from the update data, such as the version or message, from being
// read as rich text.
QLabel *label(const QString &text, double size, QColor colour, QFont::Weight weight, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(size, {.color = colour, .fontWeight = weight}).applyTo(shown);
    return shown;
}

/// The small round dot in front of the list item.
class Dot final : public QWidget
{
public:
    explicit Dot(QWidget *parent)
        : QWidget(parent)
    {
        // A 6 by 6 box, so drawEllipse(rect()) below paints a circle 6 across.
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawEllipse(rect());
    }
};

} // namespace

bool IntroduceDialog::shouldShow(const UpgradeAppData &data,
                                 bool isUserAction,
                                 const std::optional<QString> &postponedOn,
                                 const QDate &today)
{
    // A check the user asked for always shows the dialog, whatever the force flag or a stored
    // postponement.
    if (isUserAction) {
        return true;
    }
    // Exact, case-sensitive comparison: only the string "true" counts as forced, so "True" or "1"
    // keeps the automatic announcement away.
    if (data.isForce != QLatin1String("true")) {
        return false;
    }
    // An empty optional compares unequal to any string, so with nothing stored a forced update is
    // always shown.
    return postponedOn != today.toString(QStringLiteral("yyyy-MM-dd"));
}

QFuture<std::any> IntroduceDialog::showUpdateDialog(QWidget *context,
                                                    const UpgradeAppData &data,
                                                    std::function<void()> onUpdate)
{
    const S &s = S::current();
    // Each call gets its own tag, and both buttons dismiss by it, so a button closes only the
    // dialog it belongs to.
    const QString tag = OverlayDialog::newTag();
    auto *view = new IntroduceView;
    view->setObjectName(QString::fromLatin1(kObjectName));
    view->setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(view);
    // No top margin, so the header picture touches the box's top edge and its rounded corners line
    // up with the box's.
    column->setContentsMargins(0, 0, 0, kIntroducePadding);
    column->setSpacing(0);

    auto *header = new UpdateHeader(view);
    auto *headerText = new QVBoxLayout(header);
    headerText->setContentsMargins(kIntroducePadding, 26, kIntroducePadding, 0);
    headerText->setSpacing(6);
    QLabel *title = label(s.mine_set_discover_new_version(), 18, WidgetColors::text(), QFont::Bold, header);
    title->setObjectName(QStringLiteral("title"));
    headerText->addWidget(title);
    QLabel *version = label(data.version, 14, QColor(0xFF8A8F99u), QFont::Normal, header);
    version->setObjectName(QStringLiteral("version"));
    headerText->addWidget(version);
    // The stretch keeps the title and version at the top of the 135 px header.
    headerText->addStretch();
    column->addWidget(header);

    column->addSpacing(4);
    QLabel *heading = label(s.mine_set_update_content(), 14, QColor(0xFF8A8F99u), QFont::Normal, view);
    // The column has no side margins, so the heading is indented here to match the 20 px used
    // elsewhere.
    heading->setContentsMargins(kIntroducePadding, 0, kIntroducePadding, 0);
    column->addWidget(heading);
    column->addSpacing(8);

    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(QStringLiteral("updateContent"));
    // At a fixed 150 px a long message scrolls instead of growing the dialog.
    scroll->setFixedHeight(150);
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the item always takes the viewport's width,
    // so the message wraps rather than scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *item = new QWidget;
    auto *itemRow = new QHBoxLayout(item);
    itemRow->setContentsMargins(kIntroducePadding, 0, kIntroducePadding, 0);
    itemRow->setSpacing(8);
    auto *dotBox = new QVBoxLayout;
    // The 7 px drop lines the dot up with the first line of text; the stretch below keeps it there
    // when the message wraps onto several lines.
    dotBox->setContentsMargins(0, 7, 0, 0);
    dotBox->addWidget(new Dot(item));
    dotBox->addStretch();
    itemRow->addLayout(dotBox);
    QLabel *message = label(data.refreshPointMsg, 14, WidgetColors::text(), QFont::Bold, item);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Stretch factor 1 gives the message all the width left after the dot and the 8 px spacing.
    itemRow->addWidget(message, 1, Qt::AlignTop);
    scroll->setWidget(item);
    // The scroll area fills its widget with the window colour; the box is white below it.
    item->setAutoFillBackground(false);
    column->addWidget(scroll);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(kIntroducePadding, 0, kIntroducePadding, 0);
    buttons->setSpacing(12);
    // (320 - 2 * 20 - 12) / 2 = 134, so both buttons plus the 12 px gap exactly fill the width
    // between the margins.
    const int buttonWidth = (kWidth - 2 * kIntroducePadding - 12) / 2;
    auto *later = new ButtonLineWidget(
        s.mine_set_ignore(),
        [tag] {
            OverlayDialog::dismiss(tag);
            CacheUtil::setCheckUpdateData();
        },
        buttonWidth,
        48,
        14,
        brand);
    later->setObjectName(QStringLiteral("ignore"));
    auto *now = new ButtonPrimaryWidget(
        s.mine_set_immediately_update(),
        [tag, onUpdate = std::move(onUpdate)] {
            OverlayDialog::dismiss(tag);
            if (onUpdate) {
                onUpdate();
            }
        },
        buttonWidth,
        48,
        14);
    now->setObjectName(QStringLiteral("update"));
    buttons->addWidget(later);
    buttons->addWidget(now);
    column->addLayout(buttons);
    // The view is sized to its layout before the overlay places it.
    view->adjustSize();

    OverlayOptions options;
    options.backDismiss = false;
    options.clickMaskDismiss = false;
    return OverlayDialog::show(tag, view, options, context);
}

} // namespace tessivane
