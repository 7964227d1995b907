/*
 * Builds one notice card per call and hands it to the overlay's notice display for kShowMs
 * milliseconds over the given context. The three public entry points differ only in the kind, and
 * the kind picks only the icon. The card's layout margins leave kShadow pixels on every side,
 * where paintEvent draws the shadow around the white rounded card.
 */
#include "widget/toast_holder.h"

#include "common/text_style_builder.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tessivane {

namespace {

constexpr int kShadow = 8;

/// The card of one notice: icon and text on white, with a soft shadow.
class NoticeCard final : public QWidget
{
public:
    NoticeCard(ToastHolder::Kind kind, const QString &text)
    {
        setObjectName(QStringLiteral("notice"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(this);
        // Each margin is the shadow band plus inner padding: for example, 8 + 16 = 24 on the left.
        row->setContentsMargins(kShadow + 16, kShadow + 12, kShadow + 18, kShadow + 12);
        row->setSpacing(8);
        // Any kind that is neither Success nor Warn takes the error icon.
        const QString icon = kind == ToastHolder::Kind::Success ? QStringLiteral("toast_success.svg")
                             : kind == ToastHolder::Kind::Warn  ? QStringLiteral("toast_warn.svg")
                                                                : QStringLiteral("toast_error.svg");
        auto *picture = new SvgIcon(icon, QSize(18, 18), this);
        picture->setObjectName(icon);
        row->addWidget(picture, 0, Qt::AlignTop);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        TextStyleBuilder::instance().build(13, {.color = WidgetColors::text()}).applyTo(label);
        // One line when it fits, wrapped at 320 pixels otherwise.
        label->setFixedWidth(std::min(label->fontMetrics().horizontalAdvance(text) + 2, 320));
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        // Draws kShadow rings from the widest inwards, each shifted 2 pixels down and growing
        // darker. i = 8 spreads 8 pixels at alpha 3, and i = 1 spreads 1 pixel at alpha 10, so the
        // overlapping layers are darkest near the card.
        for (int i = kShadow; i > 0; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 3 + (kShadow - i)));
            painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 6 + i, 6 + i);
        }
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 6, 6);
    }
};

} // namespace

void ToastHolder::warn(const QString &text, QWidget *context)
{
    show(Kind::Warn, text, context);
}

void ToastHolder::success(const QString &text, QWidget *context)
{
    show(Kind::Success, text, context);
}

void ToastHolder::error(const QString &text, QWidget *context)
{
    show(Kind::Error, text, context);
}

void ToastHolder::show(Kind kind, const QString &text, QWidget *context)
{
    OverlayDialog::showNotice(new NoticeCard(kind, text), kShowMs, context);
}

} // namespace tessivane
