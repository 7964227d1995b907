#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tessivane {

/// The white box of the main window's pop-up menus (help, settings, user, language): rows 30
/// high with their names on one line on the left, 113 wide in every language, corners of
/// radius 3 and a soft shadow that lies outside the box. The hovered row is light with its name
/// in the accent colour.
class PortalMenuPanel final : public QWidget
{
    Q_OBJECT

public:
    /// How a row looks when it is not hovered, and whether it ends with a right arrow.
    struct RowLook
    {
        QColor idleName = QColor(0xFF535D6Cu);
        bool arrow = false;
    };

    PortalMenuPanel(QStringList names,
                    QList<RowLook> looks,
                    std::function<void(int row)> onTap,
                    QWidget *parent = nullptr);

    /// The box itself, without its shadow, in the panel's coordinates.
    QRect box() const;
    int hoveredRow() const { return m_hovered; }
    int rowAt(const QPoint &position) const;
    /// Where row `row`'s name is drawn, in the panel's coordinates.
    QRect nameRect(int row) const;

    static constexpr int kWidth = 113;
    static constexpr int kRowHeight = 30;
    static constexpr int kShadow = 8;
    static constexpr int kFontSize = 12;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(int row);

    QStringList m_names;
    QList<RowLook> m_looks;
    std::function<void(int)> m_onTap;
    int m_hovered = -1;
    int m_pressed = -1;
};

} // namespace tessivane
