#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane::editor {

/// The editor's keyboard layer: Control + L, Z, Y, C, R, A, S, P and the forward-delete key act
/// on the design while the focus is anywhere in the page and no text field takes the key.
/// Holding Control turns presses on the canvas into multiple selection until it is released.
/// The page takes the focus back when shown, on a press that no inner control takes, and when
/// the selection becomes empty, so the shortcuts work again after typing into a side panel.
class TESSIVANE_EXPORT EditorHotkeyWidget final : public QObject
{
    Q_OBJECT

public:
    EditorHotkeyWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *page);
    ~EditorHotkeyWidget() override;

    /// The modifier the shortcuts use: the Control key (on a Mac keyboard too, not Command).
    static Qt::KeyboardModifier controlModifier();
    static Qt::Key controlKey();

    /// Runs the shortcut of `key` pressed with exactly `modifiers`; false when none matches.
    bool handleShortcut(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inPage(QObject *object) const;

    zuno::editor::LabelEditorConfigController &m_controller;
    QPointer<QWidget> m_page;
};

} // namespace tessivane::editor
