#include "feature/portal/placeholder_page.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane {

namespace {

/// The page's picture, large, on a light disc.
class PlaceholderBadge final : public QWidget
{
public:
    PlaceholderBadge(const QString &icon, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(96, 96);
        // The "_sel" suffix is appended to the icon name given, so callers pass the base name, for
        // example "portal_home".
        auto *picture = new SvgIcon(icon + QStringLiteral("_sel.svg"), QSize(44, 44), this);
        // Centres the 44-pixel icon in the 96-pixel badge: (96 - 44) / 2 = 26 pixels from the left
        // and the top.
        picture->move((width() - 44) / 2, (height() - 44) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetColors::selected());
        // The disc fills the whole fixed 96 by 96 rectangle.
        painter.drawEllipse(rect());
    }
};

QLabel *titleLabel(const QString &title, double size, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    // Plain text, so a title containing markup is shown exactly as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    TextStyleBuilder::instance()
        .build(size, {.color = WidgetColors::text(), .fontWeight = QFont::DemiBold})
        .applyTo(label);
    return label;
}

} // namespace

PlaceholderPage::PlaceholderPage(const QString &icon,
                                 const QString &title,
                                 std::function<void()> onBack,
                                 QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("placeholderPage"));
    setAccessibleName(title);
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The back bar is only built when a back callback is given; otherwise the page has just the
    // badge and the title.
    if (onBack) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("backBar"));
        bar->setFixedHeight(48);
        WidgetColors::fillBackground(*bar, Qt::white);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(8);
        auto *back = new SvgIcon(QStringLiteral("icon_back.svg"), QSize(16, 16), bar);
        back->setObjectName(QStringLiteral("back"));
        // The callback is moved into the tap handler; onBack is not used after this line.
        tessivane::onTap(back, std::move(onBack));
        row->addWidget(back);
        row->addWidget(titleLabel(title, 14, bar));
        row->addStretch();
        layout->addWidget(bar);
    }
    // With stretch 2 above and 3 below, two fifths of the spare height go above the badge, so the
    // badge and title sit a little above the middle.
    layout->addStretch(2);
    auto *badge = new PlaceholderBadge(icon, this);
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(titleLabel(title, 18, this), 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

QString PlaceholderDialog::show(QWidget *context, const QString &title, const QString &icon, std::function<void()> onClosed)
{
    // Each call makes its own tag; both the title row's close button and the returned value refer
    // to this one overlay.
    const QString tag = OverlayDialog::newTag();
    auto *panel = new DialogPanel(360);
    panel->setObjectName(QStringLiteral("placeholderDialog"));
    panel->setAccessibleName(title);
    panel->addTitleRow(title, [tag] { OverlayDialog::dismiss(tag); });
    auto *badge = new PlaceholderBadge(icon, panel);
    panel->body()->addSpacing(12);
    panel->body()->addWidget(badge, 0, Qt::AlignHCenter);
    panel->body()->addSpacing(24);
    OverlayOptions options;
    // Lets a back action dismiss the overlay as well as the close button; onClosed, which may be
    // empty, is given as the dismiss callback.
    options.backDismiss = true;
    options.onDismiss = std::move(onClosed);
    OverlayDialog::show(tag, panel, options, context);
    return tag;
}

} // namespace tessivane
