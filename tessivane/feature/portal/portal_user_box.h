#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace tessivane {

/// The user box under the navigation: the avatar (a circle 30 across: the user's picture, or the
/// stand-in picture), the name on one line (cut with an ellipsis) and a right arrow. Name and
/// arrow turn to the accent colour while the pointer is over the box. A press is reported with
/// its global position.
class PortalUserBox final : public QWidget
{
    Q_OBJECT

public:
    explicit PortalUserBox(std::function<void(QPoint globalPosition)> onPress, QWidget *parent = nullptr);

    /// Shows `name`; `pictureAddress` is the user's picture (empty: the stand-in).
    void setUser(const QString &name, const QString &pictureAddress);
    QString name() const { return m_name; }
    QString pictureAddress() const { return m_pictureAddress; }
    bool isHovered() const { return m_hovered; }
    /// Whether the user's own picture has arrived and is shown.
    bool showsPicture() const { return !m_picture.isNull(); }

    static constexpr int kHeight = 45;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QPoint)> m_onPress;
    QString m_name;
    QString m_pictureAddress;
    QImage m_picture;
    bool m_hovered = false;
};

} // namespace tessivane
