/*
 * Builds the canvas's right-click menu as one overlay widget. MenuView places the main list at its
 * top-left and both submenu lists, hidden, at one spot to its right. Entering a main row shows the
 * align or layer list when that row is an enabled entry of that type, and hides the other. Every
 * row click first dismisses the whole overlay by its tag. show fades the view in over 150 ms and
 * attaches it near the pointer with a transparent mask that dismisses on click.
 */
#include "feature/editor/view/common/editor_mouse_right_dialog.h"

#include "common/text_style_builder.h"
#include "feature/editor/view/common/editor_choice_popup.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// Sizes in pixels. kShadow is the margin each card leaves around its white body for the shadow,
// and kListPadding is the room above the first row and below the last.
constexpr int kRowHeight = 34;
constexpr int kMainWidth = 190;
constexpr int kSubWidth = 170;
constexpr int kShadow = 6;
constexpr int kListPadding = 4;

const QColor kDisabled(0xFFBBC4D4u);
const QColor kNormal(0xFF535D6Cu);
const QColor kDanger(0xFFF73E3Eu);

/// A white card with a soft shadow, the background of a list.
class MenuCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintEditorPopupCard(painter, rect(), kShadow);
    }
};

/// One row: text on the left, the shortcut or an arrow on the right, highlighted under the pointer.
class MenuRow final : public QWidget
{
public:
    MenuRow(const EditorMouseRightTypeModel &entry, bool withArrow, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(kRowHeight);
        setCursor(entry.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setProperty("enabledEntry", entry.enabled);
        // Disabled wins over Delete: a disabled Delete row is drawn in kDisabled, not kDanger.
        const QColor colour = !entry.enabled                             ? kDisabled
                              : entry.type == EditorOperateType::Delete ? kDanger
                                                                         : kNormal;
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(14, 0, 12, 0);
        line->setSpacing(8);
        auto *text = new QLabel(entry.name, this);
        text->setObjectName(QStringLiteral("text"));
        text->setTextFormat(Qt::PlainText);
        // The labels pass mouse events through, so enter, leave and press reach the row itself.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextStyleBuilder::instance().build(13, {.color = colour}).applyTo(text);
        line->addWidget(text, 1);
        // A submenu row shows the arrow and never its shortcut.
        if (withArrow) {
            auto *arrow = new ArrowIcon(entry.enabled ? kNormal : kDisabled, this);
            line->addWidget(arrow);
        } else if (!entry.shortcut.isEmpty()) {
            auto *shortcut = new QLabel(entry.shortcut, this);
            shortcut->setObjectName(QStringLiteral("shortcut"));
            shortcut->setAttribute(Qt::WA_TransparentForMouseEvents);
            TextStyleBuilder::instance().build(12, {.color = entry.enabled ? WidgetColors::hint() : kDisabled}).applyTo(shortcut);
            line->addWidget(shortcut);
        }
    }

    std::function<void()> onEnter;
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
        if (onEnter) {
            onEnter();
        }
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The row acts on press, not release.
        if (event->button() == Qt::LeftButton && onClick) {
            onClick();
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        // Only the hovered row paints; otherwise the card's white shows through.
        if (m_hovered) {
            QPainter painter(this);
            painter.fillRect(rect(), WidgetColors::hover());
        }
    }

private:
    /// The submenu arrow, tinted like the row's text.
    class ArrowIcon final : public QWidget
    {
    public:
        ArrowIcon(const QColor &colour, QWidget *parent)
            : QWidget(parent)
            , m_colour(colour)
        {
            setFixedSize(15, 15);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            // SourceIn keeps the icon's alpha and replaces its colour with m_colour. The tint
            // painter is closed by the inner scope before the pixmap is drawn.
            QPixmap pixmap = SvgIcon::pixmap(QStringLiteral("arrow_right.svg"), size(), devicePixelRatioF());
            {
                QPainter tint(&pixmap);
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(pixmap.rect(), m_colour);
            }
            QPainter(this).drawPixmap(0, 0, pixmap);
        }

    private:
        QColor m_colour;
    };

    bool m_hovered = false;
};

/// The whole menu: the main list and, beside it, the submenu of the entered entry. A press on
/// the empty room beside the lists closes the menu.
class MenuView final : public QWidget
{
public:
    MenuView(const QString &tag,
             const QList<EditorMouseRightTypeModel> &entries,
             const QList<EditorMouseRightTypeModel> &alignEntries,
             const QList<EditorMouseRightTypeModel> &layerEntries)
        : m_tag(tag)
    {
        setObjectName(QStringLiteral("editorMouseRightDialog"));
        // For example, 5 main entries give 5*34 + 8 + 12 = 190.
        const int mainHeight = int(entries.size()) * kRowHeight + 2 * kListPadding + 2 * kShadow;
        const int subHeight = int(std::max(alignEntries.size(), layerEntries.size())) * kRowHeight + 2 * kListPadding
                              + 2 * kShadow;
        // The width is 190 + 170 + 24 = 384. The height covers the taller of the main list and a
        // submenu hung at kSubmenuTop: 6 align entries give 100 + 6*34 + 20 = 324, more than a 190
        // main list.
        setFixedSize(kMainWidth + kSubWidth + 4 * kShadow, std::max(mainHeight, EditorMouseRightDialog::kSubmenuTop + subHeight));
        m_main = list(entries, kMainWidth, QStringLiteral("mainList"), true);
        m_main->move(0, 0);
        m_align = list(alignEntries, kSubWidth, QStringLiteral("alignList"), false);
        m_layer = list(layerEntries, kSubWidth, QStringLiteral("layerList"), false);
        for (QWidget *sub : {m_align, m_layer}) {
            // x = 190 + 12 - 4 = 198 lets a submenu's shadow overlap the main card's by 4 px; y =
            // 100 - 6 = 94 puts its body's top at kSubmenuTop.
            sub->move(kMainWidth + 2 * kShadow - 4, EditorMouseRightDialog::kSubmenuTop - kShadow);
            sub->hide();
        }
    }

protected:
    // A press on a row is taken by the row. Presses that reach the view itself close the menu.
    void mousePressEvent(QMouseEvent *) override { OverlayDialog::dismiss(m_tag); }

private:
    QWidget *list(const QList<EditorMouseRightTypeModel> &entries, int width, const QString &name, bool main)
    {
        auto *card = new MenuCard(this);
        card->setObjectName(name);
        card->setFixedSize(width + 2 * kShadow, int(entries.size()) * kRowHeight + 2 * kListPadding + 2 * kShadow);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(kShadow, kShadow + kListPadding, kShadow, kShadow + kListPadding);
        column->setSpacing(0);
        for (const EditorMouseRightTypeModel &entry : entries) {
            // Only Align and LayerOrder entries of the main list open submenus; the same types
            // inside a submenu list are plain rows.
            const bool submenu = main && (entry.type == EditorOperateType::Align || entry.type == EditorOperateType::LayerOrder);
            auto *row = new MenuRow(entry, submenu, card);
            row->setObjectName(QStringLiteral("entry_%1").arg(int(entry.type)));
            column->addWidget(row);
            if (main) {
                row->onEnter = [this, entry] { enterMain(entry); };
            }
            // Dismiss comes first, so any action runs with the menu already closed. A main row
            // needs enabled set; a submenu-list row runs its action without that check; a submenu
            // opener runs nothing.
            row->onClick = [tag = m_tag, entry, submenu, main] {
                OverlayDialog::dismiss(tag);
                if ((entry.enabled || !main) && !submenu && entry.action) {
                    entry.action();
                }
            };
        }
        return card;
    }

    void enterMain(const EditorMouseRightTypeModel &entry)
    {
        // Both lists are set on every entry, so moving onto a plain entry hides whichever submenu
        // was open, and a disabled Align or LayerOrder entry opens none.
        m_align->setVisible(entry.enabled && entry.type == EditorOperateType::Align);
        m_layer->setVisible(entry.enabled && entry.type == EditorOperateType::LayerOrder);
    }

    QString m_tag;
    QWidget *m_main = nullptr;
    QWidget *m_align = nullptr;
    QWidget *m_layer = nullptr;
};

} // namespace

EditorMouseRightDialog::EditorMouseRightDialog(QList<EditorMouseRightTypeModel> entries,
                                               QList<EditorMouseRightTypeModel> alignEntries,
                                               QList<EditorMouseRightTypeModel> layerEntries)
    : m_tag(OverlayDialog::newTag())
    , m_entries(std::move(entries))
    , m_alignEntries(std::move(alignEntries))
    , m_layerEntries(std::move(layerEntries))
{
}

void EditorMouseRightDialog::show(QWidget *context, const QPoint &pointer)
{
    // Each show builds a fresh view from copies of the three entry lists.
    auto *view = new MenuView(m_tag, m_entries, m_alignEntries, m_layerEntries);
    auto *fade = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", view);
    animation->setDuration(150);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect is dropped at the end: a widget under an opacity effect paints through an
    // off-screen copy on every update.
    QObject::connect(animation, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    OverlayOptions options;
    options.clickMaskDismiss = true;
    options.backDismiss = true;
    options.maskColor = Qt::transparent;
    // The target is a zero-size rect at pointer + (75,10) - (6,6). A press at (400,300) gives
    // (469,304); subtracting kShadow accounts for the shadow margin around the cards.
    options.attachTarget = QRect(pointer + kOffset - QPoint(kShadow, kShadow), QSize(0, 0));
    options.attachAlignment = Qt::AlignRight;
    OverlayDialog::show(m_tag, view, options, context);
}

} // namespace tessivane::editor
