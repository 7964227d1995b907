#pragma once

#include "widget/action_dialog.h"

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace tessivane {

/// The help pop-up beside the navigation: its rows run their action, then the pop-up closes.
/// Made anew for every opening, under a new tag.
class HelpCenterDialog
{
public:
    explicit HelpCenterDialog(QList<ActionModel> actions);

    /// Opens the pop-up over the window of `context` (the main window), to the right of the
    /// navigation column (x 150) and centred on the press's vertical position.
    void show(QPoint globalPress, QWidget *context) const;

    const QString &tag() const { return m_tag; }

private:
    QList<ActionModel> m_actions;
    QString m_tag;
};

} // namespace tessivane
