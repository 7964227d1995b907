#pragma once

#include "tessivane_export.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace tessivane {

class TextEditingController;

/// A one-field dialog with Cancel and Save, used to rename labels, files and folders and to name
/// new folders. The field works on the caller's text controller (the caller may put the current
/// name in first). Save always calls `onSave` with the text and closes the dialog only when the
/// text is not empty; Cancel and a click beside the dialog close it without a call. The dialog
/// makes its own tag.
class TESSIVANE_EXPORT InputTextDialog
{
public:
    InputTextDialog(TextEditingController *controller,
                    QString hint,
                    std::function<void(const QString &)> onSave,
                    QString subtitle,
                    QString title,
                    std::function<void(const QString &)> onInputChange = {});

    QFuture<void> show(QWidget *context = nullptr) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    QString m_title;
    QString m_subtitle;
    QString m_hint;
    QPointer<TextEditingController> m_controller;
    std::function<void(const QString &)> m_onInputChange;
    std::function<void(const QString &)> m_onSave;
};

} // namespace tessivane
