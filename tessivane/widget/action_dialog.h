#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// One row of an action menu: its caption and what choosing it does.
struct ActionModel
{
    QString name;
    std::function<void()> action;
};

/// The context menu of template cards, folders and files, opened at the pointer: below and to
/// the right of it (`openRight`) or centred under it. Choosing a row runs its action and then
/// closes the menu; a click beside it closes it without a choice. A row captioned with the
/// delete text is red.
class TESSIVANE_EXPORT ActionDialog
{
public:
    ActionDialog(bool openRight, QList<ActionModel> actions, QString tag);

    /// Opens the menu at `globalPosition`, the pointer position of the tap that asked for it.
    QFuture<void> show(QPoint globalPosition, QWidget *context = nullptr) const;

    const QString &tag() const { return m_tag; }

    static constexpr int kWidth = 113;

private:
    bool m_openRight;
    QList<ActionModel> m_actions;
    QString m_tag;
};

} // namespace tessivane
