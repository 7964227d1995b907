#pragma once

#include "tessivane_export.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tessivane {

/// What the message, busy and two-button holders share: a tag of their own (a random
/// version-4 UUID made at first use, fixed for the holder's life), whether their dialog is open,
/// and the screen it opens over (the application window when none). A holder opens at most one
/// dialog at a time; neither Escape nor a click beside it closes it, and it closes with the
/// holder.
class TESSIVANE_EXPORT DialogHolder
{
public:
    DialogHolder(const DialogHolder &) = delete;
    DialogHolder &operator=(const DialogHolder &) = delete;

    /// Closes the holder's dialog; nothing happens when it is not open.
    void dismiss();
    bool isShowing() const { return m_core->showing; }
    QString tag() const;

protected:
    explicit DialogHolder(QWidget *context);
    ~DialogHolder();

    /// Opens `content` under the holder's tag over a mask of `maskColor`.
    void open(QWidget *content, QColor maskColor);

private:
    struct Core
    {
        QString tag;
        bool showing = false;
    };
    std::shared_ptr<Core> m_core;
    QPointer<QWidget> m_context;
};

} // namespace tessivane
