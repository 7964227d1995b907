/*
 * Shows a short floating hint beside an anchor widget. EditorTipNotifier holds the text and
 * signals only real changes. HintBubble listens to it and resizes itself to fit, so new text
 * updates an open bubble in place. EditorOperateHintDialog creates the bubble as a child of the
 * anchor's window on first show, fades it in over 200 ms, and places it centred above or below the
 * anchor on every show. A change of side or window drops the old bubble, so a fresh one is built.
 */
#include "feature/editor/view/common/editor_operate_hint_dialog.h"

#include "common/text_style_builder.h"
#include "widget/overlay_dialog.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>

namespace tessivane::editor {

namespace {

constexpr int kBubbleHeight = 26;
constexpr int kBubbleMinWidth = 80;
constexpr int kBubblePadding = 10;
constexpr int kTriangle = 5;
constexpr int kFadeMs = 200;

/// The drawn bubble: a rounded translucent box with the triangle on the anchor's side.
class HintBubble final : public QWidget
{
public:
    HintBubble(EditorTipNotifier &text, EditorOperateHintDialog::Side side, QWidget *parent)
        : QWidget(parent)
        , m_side(side)
    {
        setObjectName(QStringLiteral("editorOperateHint"));
        // The bubble lets clicks pass to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(TextStyleBuilder::instance().build(12).font(font()));
        setText(text.value());
        QObject::connect(&text, &EditorTipNotifier::changed, this, [this](const QString &value) { setText(value); });
    }

    const QString &text() const { return m_text; }

    void setText(const QString &text)
    {
        m_text = text;
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text);
        // The width is the text plus 10 px per side, but at least 80; the height is 26 plus 5 for
        // the triangle. A 40 px text gives 80 by 31.
        resize(std::max(kBubbleMinWidth, textWidth + 2 * kBubblePadding), kBubbleHeight + kTriangle);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool below = m_side == EditorOperateHintDialog::Side::Below;
        // Below: the box starts at y=5 under a triangle whose tip points up to y=0. Above: the box
        // starts at 0 and the tip points down to y=31.
        const QRectF box(0, below ? kTriangle : 0, width(), kBubbleHeight);
        QPainterPath path;
        path.addRoundedRect(box, 3, 3);
        const double mid = width() / 2.0;
        QPainterPath triangle;
        if (below) {
            triangle.moveTo(mid - kTriangle, kTriangle);
            triangle.lineTo(mid, 0);
            triangle.lineTo(mid + kTriangle, kTriangle);
        } else {
            triangle.moveTo(mid - kTriangle, kBubbleHeight);
            triangle.lineTo(mid, kBubbleHeight + kTriangle);
            triangle.lineTo(mid + kTriangle, kBubbleHeight);
        }
        triangle.closeSubpath();
        // Filling the union paints box and triangle in one pass, so their overlap isn't drawn
        // twice and made darker.
        painter.fillPath(path.united(triangle), QColor(0, 0, 0, 0xAA));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, m_text);
    }

private:
    EditorOperateHintDialog::Side m_side;
    QString m_text;
};

} // namespace

void EditorTipNotifier::setValue(const QString &value)
{
    // An equal value emits nothing, so repeated shows with the same text don't resize the bubble.
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed(m_value);
}

EditorOperateHintDialog::EditorOperateHintDialog(Side side)
    : m_tag(OverlayDialog::newTag())
    , m_side(side)
{
}

EditorOperateHintDialog::~EditorOperateHintDialog()
{
    // The bubble is parented to the anchor's window, not to this object, so it is deleted here to
    // leave no hint behind.
    dismiss();
}

void EditorOperateHintDialog::show(const QString &text, QWidget *anchor, std::optional<Side> side)
{
    if (!anchor || !anchor->window()) {
        return;
    }
    // HintBubble fixes its side when it is built, so a new side needs a new bubble.
    if (side && *side != m_side) {
        m_side = *side;
        dismiss();
    }
    m_text.setValue(text);
    QWidget *window = anchor->window();
    // The bubble is a child of its window, so an anchor in another window gets a new bubble.
    if (m_view && m_view->parentWidget() != window) {
        dismiss();
    }
    if (!m_view) {
        auto *bubble = new HintBubble(m_text, m_side, window);
        bubble->setProperty("hintTag", m_tag);
        auto *fade = new QGraphicsOpacityEffect(bubble);
        bubble->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", bubble);
        animation->setDuration(kFadeMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        m_view = bubble;
    }
    const QRect target(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    // With the anchor's centre at 30 and a bubble 100 wide, x = 30 - 50 + 1 = -19, which the clamp
    // raises to 0. max(0, …) keeps the clamp's range valid when the bubble is wider than the
    // window; y is not clamped.
    const int x = target.center().x() - m_view->width() / 2 + 1;
    const int y = m_side == Side::Below ? target.bottom() + 3 : target.top() - m_view->height() - 3;
    m_view->move(std::clamp(x, 0, std::max(0, window->width() - m_view->width())), y);
    m_view->show();
    m_view->raise();
}

void EditorOperateHintDialog::dismiss()
{
    if (m_view) {
        // Deleting the bubble also ends its connection to m_text, since the bubble is that
        // connection's context.
        delete m_view.data();
    }
}

bool EditorOperateHintDialog::isShowing() const
{
    return !m_view.isNull();
}

} // namespace tessivane::editor
