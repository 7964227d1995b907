#pragma once

#include "widget/dialog_holder.h"

#include <QString>

#include <functional>
#include <memory>

namespace tessivane {

/// The two-button message dialog held by the start screen: a message with an outlined left
/// button and a filled right button, each of which closes the dialog and then runs its action.
/// Showing it while open replaces the texts in place; its own tag closes it.
class TESSIVANE_EXPORT OperationDialog final : public DialogHolder
{
public:
    explicit OperationDialog(QWidget *context = nullptr);

    QString text() const { return m_state->text; }
    void setText(const QString &text) { m_state->text = text; }
    /// Caption and action of the left (outlined) button.
    void setOperationL(const QString &text, std::function<void()> action);
    /// Caption and action of the right (filled) button.
    void setOperationR(const QString &text, std::function<void()> action);

    /// Opens the dialog with the current texts, or gives them to the open dialog.
    void show();

    struct State
    {
        QString text;
        QString leftText;
        QString rightText;
        std::function<void(const QString &, const QString &, const QString &)> updateCallback;
        std::function<void()> leftAction;
        std::function<void()> rightAction;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace tessivane
