#pragma once

#include "tessivane_export.h"

#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace tessivane {

/// Gives a scrolling list of the data-source dialogs a white ground (viewport and content).
TESSIVANE_EXPORT void whiteScrollGround(QScrollArea *area);

/// One row of the data-source dialogs' lists (the kinds of a connection, the connections, the
/// cloud spreadsheets): an optional picture, a text on one line cut with an ellipsis and an
/// optional text at the right. The chosen row is highlighted (its text in the accent colour when
/// asked), the row under the pointer lightly shaded; a press calls back.
class TESSIVANE_EXPORT SqlRowWidget final : public QWidget
{
    Q_OBJECT

public:
    SqlRowWidget(QString text, std::function<void()> onTap, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setIcon(const QString &assetName);
    void setTrailingText(const QString &text);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    /// The chosen row shows its text in the accent colour.
    void setAccentWhenSelected(bool accent);
    void setCentred(bool centred);
    void setFontSize(double size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_text;
    QString m_icon;
    QString m_trailing;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_accent = false;
    bool m_centred = false;
};

} // namespace tessivane
