#pragma once

#include "tessivane_export.h"

#include <QScrollArea>

class QLabel;

namespace tessivane {

/// The message of a dialog: wrapped text of a fixed width that scrolls once it is taller than
/// 300 pixels. The text can be selected and copied.
class TESSIVANE_EXPORT DialogMessage : public QScrollArea
{
    Q_OBJECT

public:
    explicit DialogMessage(int width, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    static constexpr int kMaxHeight = 300;

private:
    QLabel *m_label;
};

} // namespace tessivane
