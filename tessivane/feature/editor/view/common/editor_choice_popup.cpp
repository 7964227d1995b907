/*
 * Builds the small choice pop-up. `showEditorChoicePopup` lays out one `ChoiceRow` per
 * `EditorChoiceRow` inside a `ChoiceCard` and shows the card through `OverlayDialog` beside the
 * anchor. Each row's tap runs its action and then dismisses the overlay by its tag. `ChoiceRow`
 * tracks the pointer itself and paints only its highlight, while `ChoiceCard` paints its shape
 * through `paintEditorPopupCard`. The card's fixed size is reckoned from the row count and the
 * shadow margin.
 */
#include "feature/editor/view/common/editor_choice_popup.h"

#include "common/text_style_builder.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// These sizes fix the card's size below; the shadow also sets the layout margins and the anchor
// offset.
constexpr int kChoiceRowHeight = 36;
constexpr int kChoicePopupWidth = 190;
constexpr int kChoiceShadow = 6;

/// One choice: icon and text, highlighted while the pointer is over it.
class ChoiceRow final : public QWidget
{
public:
    ChoiceRow(const EditorChoiceRow &row, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(kChoiceRowHeight);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(8);
        auto *icon = new SvgIcon(row.icon, QSize(18, 18), this);
        // The icon and label let mouse events through, so the row itself receives enter, leave and
        // the tap.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        auto *text = new QLabel(row.text, this);
        text->setObjectName(QStringLiteral("text"));
        text->setTextFormat(Qt::PlainText);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(text);
        line->addWidget(text, 1);
    }

protected:
    // `update()` schedules a repaint so the highlight follows the pointer; only these two handlers
    // change `m_hovered`.
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        // With no hover nothing is painted, and the card's white shows through.
        if (m_hovered) {
            QPainter painter(this);
            painter.fillRect(rect(), WidgetColors::selected());
        }
    }

private:
    bool m_hovered = false;
};

/// The white card with a light shadow that holds the rows.
class ChoiceCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintEditorPopupCard(painter, rect(), kChoiceShadow);
    }
};

} // namespace

void paintEditorPopupCard(QPainter &painter, const QRectF &area, int shadow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = area.adjusted(shadow, shadow, -shadow, -shadow);
    // Each pass draws a faint black rounded rect one pixel larger and shifted 2 pixels down. With
    // shadow 6 the six layers overlap, so their alpha of 6 adds up near the card and fades
    // outwards.
    for (int i = shadow; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 6));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 6 + i, 6 + i);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 6, 6);
    painter.restore();
}

QString showEditorChoicePopup(QWidget *context, const QPoint &anchor, QList<EditorChoiceRow> rows, const QString &objectName)
{
    const QString tag = OverlayDialog::newTag();
    auto *card = new ChoiceCard;
    card->setObjectName(objectName);
    // Width is 190 + 2·6 = 202. For three rows the height is 3·36 + 8 + 12 = 128, where the 8 is
    // the 4-pixel top and bottom padding set on the layout.
    card->setFixedSize(kChoicePopupWidth + 2 * kChoiceShadow, int(rows.size()) * kChoiceRowHeight + 8 + 2 * kChoiceShadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kChoiceShadow, kChoiceShadow + 4, kChoiceShadow, kChoiceShadow + 4);
    column->setSpacing(0);
    for (const EditorChoiceRow &row : rows) {
        auto *view = new ChoiceRow(row, card);
        // The object name is the icon text before its first dot; for example, "rect.svg" gives
        // "rect".
        view->setObjectName(row.icon.section(u'.', 0, 0));
        column->addWidget(view);
        // The action is copied into the lambda; an empty action still closes the pop-up.
        tessivane::onTap(view, [tag, action = row.action] {
            if (action) {
                action();
            }
            OverlayDialog::dismiss(tag);
        });
    }
    // A transparent mask that dismisses on click or back lets the pop-up close without a choice
    // while the page stays visible.
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    options.maskColor = Qt::transparent;
    // The card's shadow lies outside the visible card: pull it back so the card starts at the point.
    options.attachTarget = QRect(anchor - QPoint(kChoiceShadow, kChoiceShadow), QSize(0, 0));
    options.attachAlignment = Qt::AlignRight;
    OverlayDialog::show(tag, card, options, context);
    return tag;
}

} // namespace tessivane::editor
