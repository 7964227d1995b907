#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tessivane::editor {

/// The text a hint bubble shows; views that draw it follow its changes.
class TESSIVANE_EXPORT EditorTipNotifier final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    const QString &value() const { return m_value; }
    void setValue(const QString &value);

Q_SIGNALS:
    void changed(const QString &value);

private:
    QString m_value;
};

/// A small dark bubble with one line of white text beside a control (the operation bar's and the
/// zoom bar's hover hints). It floats over the window, lets every pointer event through to the
/// views beneath and fades in over 200 ms. A small triangle points at the anchor.
class TESSIVANE_EXPORT EditorOperateHintDialog final
{
public:
    /// Where the bubble hangs relative to its anchor.
    enum class Side { Below, Above };

    explicit EditorOperateHintDialog(Side side = Side::Below);
    ~EditorOperateHintDialog();
    EditorOperateHintDialog(const EditorOperateHintDialog &) = delete;
    EditorOperateHintDialog &operator=(const EditorOperateHintDialog &) = delete;

    /// Opens the bubble beside `anchor` with `text`; `side`, when given, replaces the stored one.
    /// An open bubble moves to the new anchor and text.
    void show(const QString &text, QWidget *anchor, std::optional<Side> side = std::nullopt);
    void dismiss();

    bool isShowing() const;
    const QString &tag() const { return m_tag; }
    EditorTipNotifier &text() { return m_text; }
    /// The bubble's view while it shows, else nullptr.
    QWidget *view() const { return m_view; }

private:
    QString m_tag;
    EditorTipNotifier m_text;
    Side m_side;
    QPointer<QWidget> m_view;
};

} // namespace tessivane::editor
