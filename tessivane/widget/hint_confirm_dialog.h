#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tessivane {

/// A yes/no question: the close mark and the cancel button close it and run `onCancel`, the
/// confirm button closes it and runs `onConfirm`. Neither Escape nor a click beside it closes
/// it. Made anew, with a new tag, for every question.
class TESSIVANE_EXPORT HintConfirmDialog
{
public:
    HintConfirmDialog(QString tag,
                      QString content,
                      std::optional<QString> cancelText,
                      std::function<void()> onCancel,
                      std::function<void()> onConfirm);

    /// Opens the question over the window of `context` (the application window when none).
    QFuture<void> show(QWidget *context = nullptr) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    QString m_content;
    std::optional<QString> m_cancelText;
    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
};

} // namespace tessivane
