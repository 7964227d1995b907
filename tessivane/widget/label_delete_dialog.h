#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

/// A delete confirmation with a red delete button: the close mark and the cancel button only
/// close it; the delete button closes it and then runs `onDelete`. Neither Escape nor a click
/// beside it closes it.
class TESSIVANE_EXPORT LabelDeleteDialog
{
public:
    LabelDeleteDialog(QString tag, QString content, std::function<void()> onDelete);

    QFuture<void> show(QWidget *context = nullptr) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    QString m_content;
    std::function<void()> m_onDelete;
};

} // namespace tessivane
