#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QWidget>

#include <optional>

namespace zuno::editor {
class LabelEditorConfigController;
class TextElementConfig;
} // namespace zuno::editor

namespace tessivane {
class EditorBloc;
class EditorElementAlignTextWidget;
class EditorElementComboBoxWidget;
class EditorElementRotateWidget;
class InputCountWidget;
class InputValueNotifier;
} // namespace tessivane

namespace tessivane::editor {

class PanelToggle;

/// The rows a text and a date element share in their panels: font, font size with bold, italic
/// and underline, rotation, alignment, letter and line spacing, automatic wrap, mirror and black
/// reverse. Every edit goes to all selected text and date elements in one undo step, except
/// rotation, which turns only this element (and, in the text panel, the font size: see below). Only values that differ from what the fields
/// show are written, so loading writes nothing back.
class TESSIVANE_EXPORT EditorTextStyleBlock final : public QWidget
{
    Q_OBJECT

public:
    /// `isCurrent` tells whether the element is still the one the panel shows (edits are dropped
    /// otherwise); `guard` is the panel's. With `sizeForOneOnly` (the text panel) a typed font
    /// size is left alone while the Ctrl key is held or several elements are selected; the date
    /// panel gives it to every selected text and date element.
    EditorTextStyleBlock(zuno::editor::LabelEditorConfigController &controller,
                         EditorBloc &bloc,
                         zuno::editor::ElementWidgetPtr element,
                         double canvasRatio,
                         const PanelLoadGuard &guard,
                         std::function<bool()> isCurrent,
                         bool sizeForOneOnly,
                         QWidget *parent = nullptr);
    ~EditorTextStyleBlock() override;

    /// Puts the element's values into the number fields (under the panel's load guard); a field
    /// being typed into keeps its text unless `all`.
    void load(bool all);
    /// Hands the fields a new reset key, which makes them show their values again.
    void setResetKey(const QString &key);
    /// Redraws the font name and the toggles from the element.
    void refresh();

    InputCountWidget *fontSizeField() const { return m_fontSizeField; }
    InputCountWidget *letterSpacingField() const { return m_letterSpacingField; }
    InputCountWidget *lineSpacingField() const { return m_lineSpacingField; }
    EditorElementComboBoxWidget *fontField() const { return m_fontField; }
    QWidget *boldButton() const;
    QWidget *italicButton() const;
    QWidget *underlineButton() const;
    QWidget *wrapRow() const;
    QWidget *mirrorButton() const;
    QWidget *blackReverseButton() const;
    EditorElementRotateWidget *rotateWidget() const { return m_rotate; }
    EditorElementAlignTextWidget *alignWidget() const { return m_align; }

    /// The size the font field shows for `fontSize` at `ratio`.
    static QString fontSizeText(double fontSize, double ratio);

private:
    std::shared_ptr<const zuno::editor::TextElementConfig> model() const;
    void onFontSize(const QString &text);
    void onSpacing(bool letter, const QString &text);
    void openFonts();

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    zuno::editor::ElementWidgetPtr m_element;
    zuno::editor::BaseElementController::ListenerId m_listener{};
    double m_ratio;
    const PanelLoadGuard &m_guard;
    std::function<bool()> m_isCurrent;
    bool m_sizeForOneOnly;
    InputValueNotifier *m_fontSize = nullptr;
    InputValueNotifier *m_letterSpacing = nullptr;
    InputValueNotifier *m_lineSpacing = nullptr;
    std::optional<PanelFieldSync> m_fontSizeSync;
    std::optional<PanelFieldSync> m_letterSpacingSync;
    std::optional<PanelFieldSync> m_lineSpacingSync;
    EditorElementComboBoxWidget *m_fontField = nullptr;
    InputCountWidget *m_fontSizeField = nullptr;
    InputCountWidget *m_letterSpacingField = nullptr;
    InputCountWidget *m_lineSpacingField = nullptr;
    PanelToggle *m_bold = nullptr;
    PanelToggle *m_italic = nullptr;
    PanelToggle *m_underline = nullptr;
    PanelCheckRow *m_wrap = nullptr;
    PanelToggle *m_mirror = nullptr;
    PanelToggle *m_blackReverse = nullptr;
    EditorElementRotateWidget *m_rotate = nullptr;
    EditorElementAlignTextWidget *m_align = nullptr;
};

/// A button of a panel that shows a flag: an icon alone (bold, italic, underline) or an icon and
/// a caption in a bordered box (mirror, black reverse), drawn selected while the flag is set.
class TESSIVANE_EXPORT PanelToggle final : public QWidget
{
    Q_OBJECT

public:
    /// `icon`: the asset name without "_nor.svg" / "_sel.svg"; an empty `caption` makes an icon
    /// button without a frame.
    PanelToggle(QString icon, const QString &caption, QSize size, int iconSize, std::function<void()> onTap,
                QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    const QString &caption() const { return m_caption; }
    /// The font the caption is drawn in (smaller for a long word) and the room it has.
    QFont captionFont() const;
    QSize captionRoom() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_icon;
    QString m_caption;
    int m_iconSize;
    std::function<void()> m_onTap;
    bool m_on = false;
};

} // namespace tessivane::editor
