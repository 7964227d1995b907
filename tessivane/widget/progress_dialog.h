#pragma once

#include "widget/dialog_holder.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

/// The busy overlay a screen keeps for its whole life: a dark box with a turning loading mark
/// and, when a text is set, the text under it on one line (a long text widens the box). The
/// window behind it takes no input while it shows. Showing it while open changes the text in
/// place; its own tag closes it. With a cancel action, a "Cancel" button under the text ends
/// the wait (the overlay stays until its owner closes it).
class TESSIVANE_EXPORT ProgressDialog final : public DialogHolder
{
public:
    /// `context` is the screen the overlay lies over (the application window when none).
    explicit ProgressDialog(QWidget *context = nullptr);

    std::optional<QString> text() const { return m_state->text; }
    void setText(std::optional<QString> text) { m_state->text = std::move(text); }
    /// What the "Cancel" button does; none shows no button. Takes effect at the next `show`,
    /// also on the overlay already open.
    void setCancel(std::function<void()> cancel) { m_state->cancel = std::move(cancel); }

    /// Opens the overlay with the current text, or gives the text to the open overlay.
    void show();

    /// Gives the open overlay its text and whether it offers to cancel.
    using Update = std::function<void(const std::optional<QString> &text, bool cancellable)>;

    struct State
    {
        std::optional<QString> text;
        std::function<void()> cancel;
        Update updateCallback;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace tessivane
