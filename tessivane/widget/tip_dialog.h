#pragma once

#include "widget/dialog_holder.h"

#include <QString>

#include <functional>
#include <memory>

namespace tessivane {

/// The one-button message dialog that a screen keeps for its whole life to show its error
/// texts. Showing it while its dialog is open replaces the texts of that dialog in place; the
/// holder's own tag closes it again.
class TESSIVANE_EXPORT TipDialog final : public DialogHolder
{
public:
    /// `context` is the screen the dialog opens over (the application window when none).
    explicit TipDialog(QWidget *context = nullptr);

    QString text() const { return m_state->text; }
    void setText(const QString &text) { m_state->text = text; }
    QString operationText() const { return m_state->operationText; }
    /// Sets the caption of the button.
    void setOperation(const QString &operationText) { m_state->operationText = operationText; }

    /// Opens the dialog with the current texts, or gives them to the open dialog.
    void show();

    struct State
    {
        QString text;
        QString operationText;
        std::function<void(const QString &, const QString &)> updateCallback;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace tessivane
