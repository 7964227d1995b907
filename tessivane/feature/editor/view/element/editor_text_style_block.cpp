/*
 * Builds the shared font and layout rows of text panels and keeps them in step with one element's
 * TextElementConfig. PanelToggle is a small painted button that shows an on or off icon,
 * optionally with a caption, and runs a callback on a left click. EditorTextStyleBlock lays out
 * the font family, size, bold, italic and underline, rotation, alignment, spacing, wrap, mirror
 * and black reverse rows. Each toggle reads the current flag from model() and sends its inverse to
 * the controller, but only while the owner's isCurrent callback holds. Numeric fields pass through
 * PanelFieldSync and the owner's guard. refresh redraws the toggles after element or bloc changes,
 * while the owning panel drives load and setResetKey.
 */
#include "feature/editor/view/element/editor_text_style_block.h"

#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_element_align_text_widget.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_rotate_widget.h"
#include "feature/editor/view/common/editor_font_dialog.h"
#include "widget/editor_picker_row.h"
#include "generated/l10n.h"
#include "widget/formatted_line_edit.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/text/text_element_config.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// The box holds three 30-pixel buttons with no spacing inside margins of 2 and 2: 2+90+2 = 94 fits
// in 95.
constexpr int kStyleBoxWidth = 95;
constexpr int kStyleButton = 30;
constexpr int kStyleIcon = 15;
constexpr int kFlagIcon = 13;
/// The gap between two half-width fields, which puts the second under the position block's Y.
constexpr int kTextStylePairGap = 25;

QHBoxLayout *textStylePairRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTextStylePairGap);
    return row;
}

} // namespace

// ---- PanelToggle

PanelToggle::PanelToggle(QString icon, const QString &caption, QSize size, int iconSize, std::function<void()> onTap,
                         QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_caption(caption)
    , m_iconSize(iconSize)
    , m_onTap(std::move(onTap))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // Without a caption, the icon base name serves as the accessible name.
    setAccessibleName(caption.isEmpty() ? m_icon : caption);
}

void PanelToggle::setOn(bool on)
{
    // A repaint is requested only when the state actually changes.
    if (on != m_on) {
        m_on = on;
        update();
    }
}

void PanelToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_on ? WidgetColors::primary() : WidgetColors::grey();
    // The file name is the base name plus a state suffix, e.g. "bold" gives bold_sel.svg when on
    // and bold_nor.svg when off.
    const QString iconName = m_icon + (m_on ? QStringLiteral("_sel.svg") : QStringLiteral("_nor.svg"));
    const QPixmap picture = SvgIcon::pixmap(iconName, QSize(m_iconSize, m_iconSize), devicePixelRatioF());
    // An icon-only toggle is drawn centred with no frame.
    if (m_caption.isEmpty()) {
        painter.drawPixmap(QPoint((width() - m_iconSize) / 2, (height() - m_iconSize) / 2), picture);
        return;
    }
    painter.setPen(QPen(m_on ? WidgetColors::primary() : WidgetColors::border(), 1));
    painter.setBrush(Qt::white);
    // Inset by half a pixel so that the 1-pixel border covers whole pixels instead of blurring
    // across two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const int gap = 4;
    const QFont font = captionFont();
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_caption);
    // Icon, gap and text are centred as one group, e.g. width 120, icon 13 and text 50 give left =
    // (120-13-4-50)/2 = 26.
    const int left = (width() - m_iconSize - gap - textWidth) / 2;
    painter.drawPixmap(QPoint(left, (height() - m_iconSize) / 2), picture);
    painter.setPen(colour);
    painter.drawText(QRect(left + m_iconSize + gap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_caption);
}

QSize PanelToggle::captionRoom() const
{
    // The room is the width less 12 pixels of padding, the icon and the 4-pixel gap, e.g.
    // 120-12-13-4 = 91.
    return QSize(width() - 12 - m_iconSize - 4, height());
}

QFont PanelToggle::captionFont() const
{
    // The caption shrinks rather than being cut when a language's word is long.
    QFont font = TextStyleBuilder::instance().build(10).font(this->font());
    // The pixel size is chosen between the bounds 10 and 7 so that the caption fits captionRoom's
    // width.
    font.setPixelSize(fittingFontSize(font, {{m_caption, captionRoom().width()}}, 10, 7));
    return font;
}

void PanelToggle::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap fires only when the release happens inside the widget, so pressing and dragging off
    // cancels it, and an empty callback is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
    }
}

// ---- EditorTextStyleBlock

EditorTextStyleBlock::EditorTextStyleBlock(zuno::editor::LabelEditorConfigController &controller,
                                           EditorBloc &bloc,
                                           zuno::editor::ElementWidgetPtr element,
                                           double canvasRatio,
                                           const PanelLoadGuard &guard,
                                           std::function<bool()> isCurrent,
                                           bool sizeForOneOnly,
                                           QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bloc(bloc)
    , m_element(std::move(element))
    , m_ratio(canvasRatio)
    , m_guard(guard)
    , m_isCurrent(std::move(isCurrent))
    , m_sizeForOneOnly(sizeForOneOnly)
{
    setObjectName(QStringLiteral("textStyleBlock"));
    const S &s = S::current();
    using namespace ElementPanelKit;
    // Each notifier carries typed text from its count field to the listen handlers attached at the
    // end of the constructor.
    m_fontSize = new InputValueNotifier({}, this);
    m_letterSpacing = new InputValueNotifier({}, this);
    m_lineSpacing = new InputValueNotifier({}, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);

    m_fontField = new EditorElementComboBoxWidget(EditorElementComboBoxWidget::kPanelSize, {},
                                                  [this](QMouseEvent *) { openFonts(); });
    m_fontField->setObjectName(QStringLiteral("fontFamily"));
    column->addWidget(titled(s.font_family(), m_fontField, this));

    const QSize half(kHalfWidth, kFieldHeight);
    auto *sizeRow = textStylePairRow();
    m_fontSizeField = new InputCountWidget(half, {}, false, InputType::FontSize, m_fontSize, {}, true);
    m_fontSizeField->setObjectName(QStringLiteral("fontSize"));
    sizeRow->addWidget(titled(s.font_size(), m_fontSizeField, this));
    auto *styleBox = new EditorPickerRow;
    styleBox->setObjectName(QStringLiteral("fontStyle"));
    styleBox->setFixedSize(kStyleBoxWidth, kFieldHeight);
    auto *styles = new QHBoxLayout(styleBox);
    styles->setContentsMargins(2, 0, 2, 0);
    styles->setSpacing(0);
    // With no model the flag reads as false, so a click then asks the controller to set it to
    // true.
    const auto flagOf = [this](bool zuno::editor::TextElementConfig::*flag) {
        const auto text = model();
        return text && (*text).*flag;
    };
    // This captures by reference only while the constructor runs; the tap lambdas copy flagOf
    // because they outlive it.
    const auto styleButton = [&](const QString &icon, const QString &name, std::function<void()> onTap) {
        auto *button = new PanelToggle(icon, {}, QSize(kStyleButton, kStyleButton), kStyleIcon, std::move(onTap), styleBox);
        button->setObjectName(name);
        styles->addWidget(button);
        return button;
    };
    m_bold = styleButton(QStringLiteral("bold"), QStringLiteral("bold"), [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementFontBold(!flagOf(&zuno::editor::TextElementConfig::isBold));
        }
    });
    m_italic = styleButton(QStringLiteral("italic"), QStringLiteral("italic"), [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementItalic(!flagOf(&zuno::editor::TextElementConfig::isItalic));
        }
    });
    m_underline = styleButton(QStringLiteral("underline"), QStringLiteral("underline"), [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementUnderline(!flagOf(&zuno::editor::TextElementConfig::isUnderline));
        }
    });
    sizeRow->addWidget(titled(s.font_style(), styleBox, this));
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);

    m_rotate = new EditorElementRotateWidget(m_element, this);
    column->addWidget(m_rotate);
    m_align = new EditorElementAlignTextWidget(m_element, m_controller, this);
    column->addWidget(m_align);

    auto *spacingRow = textStylePairRow();
    m_letterSpacingField = new InputCountWidget(half, {}, false, InputType::WordSpacing, m_letterSpacing, {}, true);
    m_letterSpacingField->setObjectName(QStringLiteral("letterSpacing"));
    spacingRow->addWidget(titled(s.letter_spacing(), m_letterSpacingField, this));
    m_lineSpacingField = new InputCountWidget(half, {}, false, InputType::LineSpacing, m_lineSpacing, {}, true);
    m_lineSpacingField->setObjectName(QStringLiteral("lineSpacing"));
    spacingRow->addWidget(titled(s.line_spacing(), m_lineSpacingField, this));
    spacingRow->addStretch(1);
    column->addLayout(spacingRow);

    m_wrap = new PanelCheckRow(s.auto_wrap(), [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementWrap(!flagOf(&zuno::editor::TextElementConfig::isWordWrap));
        }
    }, this);
    m_wrap->setObjectName(QStringLiteral("autoWrap"));
    column->addWidget(m_wrap);

    auto *flagRow = textStylePairRow();
    m_mirror = new PanelToggle(QStringLiteral("mirror"), s.mirror(), half, kFlagIcon, [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementMirror(!flagOf(&zuno::editor::TextElementConfig::isMirror));
        }
    }, this);
    m_mirror->setObjectName(QStringLiteral("mirror"));
    flagRow->addWidget(m_mirror);
    m_blackReverse = new PanelToggle(QStringLiteral("black_reverse"), s.black_reverse(), half, kFlagIcon, [this, flagOf] {
        if (m_isCurrent()) {
            m_controller.updateTextElementAntiMirror(!flagOf(&zuno::editor::TextElementConfig::isAntiMirror));
        }
    }, this);
    m_blackReverse->setObjectName(QStringLiteral("blackReverse"));
    flagRow->addWidget(m_blackReverse);
    flagRow->addStretch(1);
    column->addLayout(flagRow);

    // The syncs are emplaced only after their fields exist, because each one binds a field to its
    // notifier.
    m_fontSizeSync.emplace(countFieldSync(m_fontSizeField, m_fontSize));
    m_letterSpacingSync.emplace(countFieldSync(m_letterSpacingField, m_letterSpacing));
    m_lineSpacingSync.emplace(countFieldSync(m_lineSpacingField, m_lineSpacing));
    listen(m_fontSize, m_guard, this, [this](const QString &text) { onFontSize(text); });
    listen(m_letterSpacing, m_guard, this, [this](const QString &text) { onSpacing(true, text); });
    listen(m_lineSpacing, m_guard, this, [this](const QString &text) { onSpacing(false, text); });
    // With a null element no listener is added, and the destructor removes one only under the same
    // condition.
    if (m_element) {
        m_listener = m_element->controller().addListener([this] { refresh(); });
    }
    // Every bloc state change redraws the toggles, whatever changed.
    m_bloc.listen(this, ElementPanelKit::whileAlive(this, [this](const EditorState &, const EditorState &) { refresh(); }));
    // Only the font name and toggles show at first; numeric fields wait for the owner's load.
    refresh();
}

EditorTextStyleBlock::~EditorTextStyleBlock()
{
    if (m_element) {
        m_element->controller().removeListener(m_listener);
    }
}

QWidget *EditorTextStyleBlock::boldButton() const
{
    return m_bold;
}
QWidget *EditorTextStyleBlock::italicButton() const
{
    return m_italic;
}
QWidget *EditorTextStyleBlock::underlineButton() const
{
    return m_underline;
}
QWidget *EditorTextStyleBlock::wrapRow() const
{
    return m_wrap;
}
QWidget *EditorTextStyleBlock::mirrorButton() const
{
    return m_mirror;
}
QWidget *EditorTextStyleBlock::blackReverseButton() const
{
    return m_blackReverse;
}

QString EditorTextStyleBlock::fontSizeText(double fontSize, double ratio)
{
    // The stored size is converted with the canvas ratio into quarter millimetres and shown with
    // one decimal.
    return ElementPanelKit::fieldText(ElementPanelKit::fontSizeToQuarterMm(fontSize, ratio), 1);
}

std::shared_ptr<const zuno::editor::TextElementConfig> EditorTextStyleBlock::model() const
{
    return m_element ? m_element->controller().valueAs<zuno::editor::TextElementConfig>() : nullptr;
}

void EditorTextStyleBlock::load(bool all)
{
    const auto text = model();
    if (!text) {
        return;
    }
    // Spacing is shown as stored, while only the font size goes through the quarter-millimetre
    // conversion.
    m_fontSizeSync->load(fontSizeText(text->fontSize, m_ratio), all);
    m_letterSpacingSync->load(ElementPanelKit::fieldText(text->wordSpace, 1), all);
    m_lineSpacingSync->load(ElementPanelKit::fieldText(text->lineSpace, 1), all);
}

void EditorTextStyleBlock::setResetKey(const QString &key)
{
    m_fontSizeField->setRefreshKey(key);
    m_letterSpacingField->setRefreshKey(key);
    m_lineSpacingField->setRefreshKey(key);
}

void EditorTextStyleBlock::refresh()
{
    const auto text = model();
    if (!text) {
        return;
    }
    // Numeric fields are not touched here and change only through load or after an edit.
    m_fontField->setText(text->fontFamily);
    m_bold->setOn(text->isBold);
    m_italic->setOn(text->isItalic);
    m_underline->setOn(text->isUnderline);
    m_wrap->setChecked(text->isWordWrap);
    m_mirror->setOn(text->isMirror);
    m_blackReverse->setOn(text->isAntiMirror);
}

void EditorTextStyleBlock::onFontSize(const QString &text)
{
    const auto current = model();
    if (!current || !m_isCurrent()) {
        return;
    }
    // In the text panel a size typed with several elements selected would give them all one
    // size: sizes stay each element's own then.
    if (m_sizeForOneOnly && (m_controller.isPressCtrl() || m_controller.selectElementList().size() >= 2)) {
        return;
    }
    // The text is compared in quarter millimetres, and a value comes back only when changedValue
    // reports a change, so an unchanged field writes nothing.
    const auto value = ElementPanelKit::changedValue(
        text, ElementPanelKit::fontSizeToQuarterMm(current->fontSize, m_ratio), 1);
    if (value) {
        // The typed value is converted back to a font size with the same ratio before it is
        // stored.
        m_controller.updateTextElementFontSize(ElementPanelKit::quarterMmToFontSize(*value, m_ratio));
        if (const auto now = model()) {
            // The field is re-synced from what the model now holds, so it shows the stored value
            // after conversion.
            m_fontSizeSync->applied(fontSizeText(now->fontSize, m_ratio));
        }
    }
}

void EditorTextStyleBlock::onSpacing(bool letter, const QString &text)
{
    const auto current = model();
    if (!current || !m_isCurrent()) {
        return;
    }
    // Spacing uses no unit conversion; the typed value is compared with, and stored as, the raw
    // wordSpace or lineSpace.
    const auto value = ElementPanelKit::changedValue(text, letter ? current->wordSpace : current->lineSpace, 1);
    if (!value) {
        return;
    }
    if (letter) {
        m_controller.updateTextElementLetterSpacing(*value);
    } else {
        m_controller.updateTextElementLineSpacing(*value);
    }
    if (const auto now = model()) {
        (letter ? m_letterSpacingSync : m_lineSpacingSync)
            ->applied(ElementPanelKit::fieldText(letter ? now->wordSpace : now->lineSpace, 1));
    }
}

void EditorTextStyleBlock::openFonts()
{
    const auto text = model();
    // The dialog starts on the current family, or on an empty name without a model. The choice
    // goes to the bloc as an EditorFontDataChangeEvent carrying the list position, not to the
    // controller directly, and the dialog opens anchored to the font field.
    EditorFontDialog(OverlayDialog::newTag(), text ? text->fontFamily : QString(), m_bloc.state().fontList,
                     [bloc = &m_bloc](int position) { bloc->add(EditorFontDataChangeEvent{position}); })
        .show(m_fontField);
}

} // namespace tessivane::editor
