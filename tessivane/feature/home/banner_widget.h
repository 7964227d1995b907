#pragma once

#include "model/bean/ad_list_data.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

namespace tessivane {

/// The home page's banner: one page per ad, each picture covering the page and fading in when it
/// arrives; a page whose picture has not come (or cannot be had) shows the header picture. With two or more ads it moves on by itself every 3 seconds (a 300 ms slide), wraps
/// around from the last ad to the first, and can be swiped by hand; a swipe or a press stops the
/// automatic play. A tap opens the ad's link in the browser when its link type is 1, 3 or 4 and
/// the link is a web address.
class BannerWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit BannerWidget(AdListData data, QWidget *parent = nullptr);
    ~BannerWidget() override;

    const AdListData &data() const { return m_data; }
    /// The ad shown (the one mostly in view during a slide).
    int currentIndex() const;
    bool isAutoPlaying() const { return m_autoPlay.isActive(); }
    bool canSwipe() const { return m_data.advertise.size() >= 2; }
    /// Whether a picture of any ad has arrived.
    bool hasPicture() const;

    /// Whether a tap on `ad` opens its link.
    static bool opensLink(const Advertise &ad);

    static constexpr int kAutoPlayMs = 3000;
    static constexpr int kSlideMs = 300;
    static constexpr int kFadeMs = 50;
    /// The height the banner's pictures are decoded for (the home page's header).
    static constexpr int kPictureHeight = 150;

Q_SIGNALS:
    /// The first picture of the banner has arrived.
    void pictureArrived();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void slideTo(double target);
    void next();
    void stopAutoPlay();
    void tap(int index);

    AdListData m_data;
    QList<QImage> m_pictures;
    QList<double> m_opacity;
    /// The page position: 0 shows the first ad, 1.5 is halfway to the third; it keeps growing
    /// past the last ad, which is how the carousel wraps around.
    double m_position = 0;
    QTimer m_autoPlay;
    QVariantAnimation *m_slide = nullptr;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    double m_pressPosition = 0;
};

} // namespace tessivane
