#pragma once

#include "widget/action_dialog.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace tessivane {

/// The settings and user pop-ups beside the navigation. A row named like `switch_language` ends
/// with an arrow and opens the language sub-menu instead of running its action (the pop-up stays
/// open); a row named like `logout` is red until hovered. Every other row runs its action, then
/// the pop-up closes. Made anew for every opening, under a new tag.
class UserCenterDialog
{
public:
    explicit UserCenterDialog(QList<ActionModel> actions);

    /// Opens the pop-up over the window of `context` (the main window) at `target` (window
    /// coordinates; x 150 and the press's height when none), centred on it vertically.
    void show(QWidget *context, QPoint globalPress, std::optional<QPoint> target = std::nullopt);

    /// The language sub-menu: Chinese and English, further right (x 265) at the same height;
    /// a choice changes the app's language, closes this pop-up and rebuilds the main window
    /// half a second later.
    void changeLanguage();

    const QString &tag() const { return m_data->tag; }

    /// The pause between the language choice and the new main window.
    static constexpr int kRebuildDelayMs = 500;

private:
    struct Data
    {
        QList<ActionModel> actions;
        QString tag;
        QPointer<QWidget> context;
        QPoint press;
    };
    std::shared_ptr<Data> m_data;
};

/// Where a pop-up beside the navigation column is shown: its box starts at `windowPoint.x()`
/// and is centred on `windowPoint.y()` (window coordinates of `context`'s window).
void showBesideNavigation(const QString &tag, QWidget *panel, QWidget *context, QPoint windowPoint);

} // namespace tessivane
