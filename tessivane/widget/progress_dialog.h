#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

/// The busy overlay a screen keeps for its whole life: a dark box with a turning loading mark
/// and, when a text is set, the text under it. The window behind it takes no input while it
/// shows. Showing it while open changes the text in place; its own tag closes it.
class TESSIVANE_EXPORT ProgressDialog
{
public:
    /// `context` is the screen the overlay lies over (the application window when none).
    explicit ProgressDialog(QWidget *context = nullptr);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog &) = delete;
    ProgressDialog &operator=(const ProgressDialog &) = delete;

    std::optional<QString> text() const { return m_state->text; }
    void setText(std::optional<QString> text) { m_state->text = std::move(text); }

    void show();
    void dismiss();

    bool isShowing() const { return m_state->showing; }
    QString tag() const;

    struct State
    {
        QString tag;
        std::optional<QString> text;
        bool showing = false;
        std::function<void(const std::optional<QString> &)> updateCallback;
    };

private:
    std::shared_ptr<State> m_state;
    QPointer<QWidget> m_context;
};

} // namespace tessivane
