#pragma once

#include "tessivane_export.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace tessivane {

/// A drop-down field of the side panels: a white bordered box with the current choice cut to
/// one line and a down arrow at its right end. A press on it calls back; the caller opens the
/// list (an `EditorComboBoxDialog` attached to this field) and applies the choice.
class TESSIVANE_EXPORT EditorElementComboBoxWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorElementComboBoxWidget(QSize size,
                                QString text,
                                std::function<void(QMouseEvent *)> onPress,
                                QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    static constexpr QSize kPanelSize{185, 30};

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_text;
    std::function<void(QMouseEvent *)> m_onPress;
};

} // namespace tessivane
