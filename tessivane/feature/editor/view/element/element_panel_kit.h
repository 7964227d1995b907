#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QMouseEvent;
class QScrollArea;
class QVBoxLayout;

namespace zuno::editor {
class LabelEditorConfigController;
} // namespace zuno::editor

namespace tessivane {
class EditorBloc;
class InputCountWidget;
class InputValueNotifier;
class SvgIcon;
} // namespace tessivane

namespace tessivane::editor {

struct EditorState;

/// Keeps a panel from writing back what it is loading: while a load scope is open the panel's
/// change listeners stay silent, so filling the fields from an element changes nothing and
/// records no undo step. Scopes nest.
class TESSIVANE_EXPORT PanelLoadGuard
{
public:
    class Scope
    {
    public:
        explicit Scope(PanelLoadGuard &guard)
            : m_guard(&guard)
        {
            ++m_guard->m_depth;
        }
        Scope(Scope &&other) noexcept
            : m_guard(std::exchange(other.m_guard, nullptr))
        {}
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        Scope &operator=(Scope &&) = delete;
        ~Scope()
        {
            if (m_guard) {
                --m_guard->m_depth;
            }
        }

    private:
        PanelLoadGuard *m_guard;
    };

    bool isLoading() const { return m_depth > 0; }
    /// Open while the returned scope lives.
    [[nodiscard]] Scope load() { return Scope(*this); }

private:
    int m_depth = 0;
};

/// Keeps one field of a panel in step with its element. A load puts the element's value, as the
/// field shows it, into the field's holder. While the user types in the field a load leaves the
/// typed text alone, unless the element's value changed by other means (an undo, the canvas)
/// since the panel last showed or wrote it: then the field shows the element's value again, so
/// that leaving the field cannot write the stale text back. Panels call `applied` after each
/// write with what the field now stands for.
class TESSIVANE_EXPORT PanelFieldSync
{
public:
    /// `editor`: the widget that holds the keyboard focus while the user types; `force` shows a
    /// text in the field at once (for fields that only reload from their holder unfocused).
    PanelFieldSync(InputValueNotifier *holder, QWidget *editor, std::function<void(const QString &)> force = {});

    /// `all`: the element was (re)selected; the holder takes the value whatever the focus.
    void load(const QString &shown, bool all);
    void applied(const QString &shown) { m_lastShown = shown; }
    const QString &lastShown() const { return m_lastShown; }

private:
    InputValueNotifier *m_holder;
    QPointer<QWidget> m_editor;
    std::function<void(const QString &)> m_force;
    QString m_lastShown;
};

/// What the element panels share: the units their fields show, the rule that only a changed
/// value is written, and the building blocks of their layout.
namespace ElementPanelKit {

// ---- units. The canvas ratio is canvas pixels per millimetre; a ratio that is not positive
// counts as 1 so that a half-built document never divides by zero.
TESSIVANE_EXPORT double pixelsToMillimetres(double pixels, double ratio);
TESSIVANE_EXPORT double millimetresToPixels(double millimetres, double ratio);
/// Text and barcode font sizes are shown in quarter millimetres.
TESSIVANE_EXPORT double fontSizeToQuarterMm(double fontSize, double ratio);
TESSIVANE_EXPORT double quarterMmToFontSize(double quarterMm, double ratio);

/// `value` as a field shows it with `decimals` decimals ("-0.0" shows as "0.0").
TESSIVANE_EXPORT QString fieldText(double value, int decimals);
/// The number a field's text stands for: blanks around it allowed; none for an empty text,
/// a lone sign or point, or anything else that is not a finite number.
TESSIVANE_EXPORT std::optional<double> parseNumber(const QString &text);
/// The number `text` stands for when it differs from `shown` (the element's current value in
/// the field's unit) at the field's precision; none when the text is no number or shows the same
/// value. Panels write only what this gives, so loading an element writes nothing back.
TESSIVANE_EXPORT std::optional<double> changedValue(const QString &text, double shown, int decimals);

/// Calls `onChange` with each new text of `notifier` unless `guard` is loading; the connection
/// lives as long as `context`.
TESSIVANE_EXPORT void listen(InputValueNotifier *notifier,
                             const PanelLoadGuard &guard,
                             QObject *context,
                             std::function<void(const QString &)> onChange);

/// Whether `element` is the last one of `selection`: the one a panel edits.
template<typename Selection, typename Element>
bool isLastSelected(const Selection &selection, const Element &element)
{
    return element && !selection.isEmpty() && selection.last() == element;
}

/// Takes down a panel's rows while `guard` is loading: fields that lose the focus as they go
/// hand in their text, and nothing of it may reach an element.
TESSIVANE_EXPORT void closeRows(QWidget *panel, PanelLoadGuard &guard);

/// Calls `refresh` while `panel` lives whenever the selection changes or `alsoWhen` (if given)
/// says a state change matters, and after every change of the document.
TESSIVANE_EXPORT void followSelection(EditorBloc &bloc,
                                      zuno::editor::LabelEditorConfigController &controller,
                                      QWidget *panel,
                                      std::function<void()> refresh,
                                      std::function<bool(const EditorState &, const EditorState &)> alsoWhen = {});

/// Keeps a panel that edits `element` in step: `load(true)` when the element is selected again,
/// `refresh` on every state change while `panel` lives, and `load(false)` after every change of
/// the document.
TESSIVANE_EXPORT void followElement(EditorBloc &bloc,
                                    zuno::editor::LabelEditorConfigController &controller,
                                    QWidget *panel,
                                    zuno::editor::ElementWidgetPtr element,
                                    std::function<void(bool)> load,
                                    std::function<void()> refresh);

/// Appends a row to `column` each call, in calling order, ahead of the column's closing stretch.
TESSIVANE_EXPORT std::function<void(QWidget *)> rowAdder(QVBoxLayout *column);

/// Closes a panel's rows with a rule and the position block of `element`, when there is one;
/// `add` appends a row to the panel's column.
TESSIVANE_EXPORT void addPositionRows(const std::function<void(QWidget *)> &add,
                                      const zuno::editor::ElementWidgetPtr &element,
                                      QWidget *content);

/// `fn` made safe to call after `object` is gone: it then does nothing. For listeners of state
/// machines, which may call a listener of a view that an earlier listener of the same state
/// deleted.
template<typename Fn>
auto whileAlive(QObject *object, Fn fn)
{
    return [guard = QPointer<QObject>(object), fn = std::move(fn)](const auto &...args) {
        if (guard) {
            fn(args...);
        }
    };
}

// ---- layout
/// Outer size of a panel's column content and its common gaps.
constexpr int kColumnWidth = 270;
constexpr int kHalfWidth = 85;
constexpr int kFieldHeight = 30;
constexpr int kRowGap = 15;
constexpr int kTitleGap = 6;

/// The grey 10-point caption above a field.
TESSIVANE_EXPORT QLabel *fieldTitle(const QString &text, QWidget *parent);
/// `field` under its caption, left-aligned, in a widget of its own.
TESSIVANE_EXPORT QWidget *titled(const QString &title, QWidget *field, QWidget *parent);
/// A full-width 1-pixel rule between a panel's sections.
TESSIVANE_EXPORT QWidget *divider(QWidget *parent);
/// A white, vertically scrolling column filling `panel`; the returned layout takes the rows,
/// with a stretch kept at its end.
TESSIVANE_EXPORT QVBoxLayout *scrollColumn(QWidget *panel, QScrollArea **area = nullptr);

} // namespace ElementPanelKit

/// The sync of an `InputCountWidget` bound to `holder`.
TESSIVANE_EXPORT PanelFieldSync countFieldSync(InputCountWidget *field, InputValueNotifier *holder);

/// A check box with its caption on one row (auto wrap, proportional resizing): the checked or
/// unchecked box icon by the value the owner gives, a tap calls back.
class TESSIVANE_EXPORT PanelCheckRow final : public QWidget
{
    Q_OBJECT

public:
    PanelCheckRow(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SvgIcon *m_box = nullptr;
    std::function<void()> m_onTap;
    bool m_checked = false;
};

} // namespace tessivane::editor
