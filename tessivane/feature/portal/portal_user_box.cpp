/*
 * Paints the user box: a round avatar, the name cut to fit and an arrow, with name and arrow in
 * the hover colour while the pointer is over it. setUser stores the name and starts an
 * asynchronous picture load only when the address changes. A left press passes its global position
 * to the callback given at construction.
 */
#include "feature/portal/portal_user_box.h"

#include "feature/portal/portal_paint.h"
#include "widget/network_image_loader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <cmath>

namespace tessivane {

namespace {

constexpr int kUserBoxPadding = 16;
constexpr int kAvatar = 30;
constexpr int kArrow = 10;

} // namespace

PortalUserBox::PortalUserBox(std::function<void(QPoint)> onPress, QWidget *parent)
    : QWidget(parent)
    , m_onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("portalUserBox"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    setFont(nameFont);
}

void PortalUserBox::setUser(const QString &name, const QString &pictureAddress)
{
    m_name = name;
    setAccessibleName(name);
    // The same address keeps the current picture without reloading. A new address clears it first,
    // so the default avatar shows until the download arrives. An empty address leaves the default
    // avatar for good.
    if (pictureAddress != m_pictureAddress) {
        m_pictureAddress = pictureAddress;
        m_picture = QImage();
        if (!pictureAddress.isEmpty()) {
            const QString asked = pictureAddress;
            // Decoded to cover the avatar circle.
            const int side = int(std::ceil(kAvatar * devicePixelRatioF()));
            NetworkImageLoader::instance().load(
                QUrl(pictureAddress),
                QSize(side, side),
                this,
                [this, asked](const QImage &image) {
                    // A reply for an address that is no longer current is dropped, so a slow older
                    // download cannot replace a newer user's picture.
                    if (asked == m_pictureAddress) {
                        m_picture = image;
                        update();
                    }
                },
                Qt::KeepAspectRatioByExpanding);
        }
    }
    // Always repaints, since the name may have changed even when the address did not.
    update();
}

void PortalUserBox::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void PortalUserBox::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void PortalUserBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // An empty callback is allowed and makes presses do nothing, but they are still accepted.
    if (event->button() == Qt::LeftButton && m_onPress) {
        m_onPress(event->globalPosition().toPoint());
    }
}

void PortalUserBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF avatar(kUserBoxPadding, (height() - kAvatar) / 2.0, kAvatar, kAvatar);
    if (!m_picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(avatar);
        painter.save();
        painter.setClipPath(circle);
        // White under the picture, so its transparent parts do not show the box behind the circle.
        painter.fillRect(avatar, Qt::white);
        // The picture covers the circle, cut to its middle.
        const QSizeF source = QSizeF(m_picture.size()).scaled(avatar.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(avatar.center().x() - source.width() / 2,
                            avatar.center().y() - source.height() / 2,
                            source.width(),
                            source.height());
        painter.drawImage(target, m_picture);
        painter.restore();
    } else {
        painter.drawPixmap(avatar.topLeft(),
                           PortalPaint::svg(QStringLiteral("user_avatar_login.svg"),
                                            QSize(kAvatar, kAvatar),
                                            devicePixelRatioF()));
    }
    const QColor colour = m_hovered ? QColor(0xFF003591u) : QColor(0xFF1A1D21u);
    const QColor arrowColour = m_hovered ? QColor(0xFF003591u) : QColor(0xFF535D6Cu);
    const int arrowLeft = width() - kUserBoxPadding - kArrow;
    painter.drawPixmap(QPointF(arrowLeft, (height() - kArrow) / 2.0),
                       PortalPaint::svg(QStringLiteral("icon_arrow_right_nor.svg"),
                                        QSize(kArrow, kArrow),
                                        devicePixelRatioF(),
                                        arrowColour));
    // avatar.right() is 16 + 30 = 46, so the name starts at 56 and ends 6 before the arrow, whose
    // left edge is width − 16 − 10.
    const int nameLeft = int(avatar.right()) + 10;
    const QRect nameRect(nameLeft, 0, arrowLeft - 6 - nameLeft, height());
    painter.setPen(colour);
    // Elided at the right so a long name stays on one line and stops before the arrow.
    painter.drawText(nameRect,
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_name, Qt::ElideRight, nameRect.width()));
}

} // namespace tessivane
