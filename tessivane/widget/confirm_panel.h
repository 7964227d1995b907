#pragma once

#include "widget/dialog_panel.h"

#include <QColor>

namespace tessivane {

/// The body of the two question dialogs: a close mark at the top right, the question, and a
/// cancel and an action button at the bottom right.
class TESSIVANE_EXPORT ConfirmPanel : public DialogPanel
{
    Q_OBJECT

public:
    ConfirmPanel(const QString &content,
                 const QString &cancelText,
                 const QString &actionText,
                 QColor actionColor,
                 std::function<void()> onClose,
                 std::function<void()> onCancel,
                 std::function<void()> onAction);
};

} // namespace tessivane
