#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tessivane {

/// The one-button message dialog that a screen keeps for its whole life to show its error
/// texts. Showing it while its dialog is open replaces the texts of that dialog in place; the
/// holder's own tag closes it again. Neither Escape nor a click beside it closes it.
class TESSIVANE_EXPORT TipDialog
{
public:
    /// `context` is the screen the dialog opens over (the application window when none).
    explicit TipDialog(QWidget *context = nullptr);
    ~TipDialog();
    TipDialog(const TipDialog &) = delete;
    TipDialog &operator=(const TipDialog &) = delete;

    QString text() const { return m_state->text; }
    void setText(const QString &text) { m_state->text = text; }
    QString operationText() const { return m_state->operationText; }
    /// Sets the caption of the button.
    void setOperation(const QString &operationText) { m_state->operationText = operationText; }

    /// Opens the dialog with the current texts, or gives them to the open dialog.
    void show();
    /// Closes the holder's dialog; nothing happens when it is not open.
    void dismiss();

    bool isShowing() const { return m_state->showing; }
    /// The holder's tag: a random version-4 UUID made at its first use.
    QString tag() const;

    struct State
    {
        QString tag;
        QString text;
        QString operationText;
        bool showing = false;
        std::function<void(const QString &, const QString &)> updateCallback;
    };

private:
    std::shared_ptr<State> m_state;
    QPointer<QWidget> m_context;
};

} // namespace tessivane
