/*
 * Shows the home page's ad carousel. The constructor asks the image loader for each ad's picture,
 * sized to the screen's width. Each picture that arrives fades in through its own short animation.
 * `m_position` is a page coordinate that only grows or shrinks and never wraps. Three things move
 * it: `slideTo` animations, drags in the mouse handlers, and the auto-play timer through `next`.
 * `paintEvent` maps it to the at most two pages in view. A press stops the running slide and
 * auto-play for good. A release either taps the ad in view or snaps to a whole page.
 */
#include "feature/home/banner_widget.h"

#include "feature/home/header_picture.h"

#include "util/launch_url_util.h"
#include "widget/network_image_loader.h"

#include <log_util/log_util.h>

#include <QEasingCurve>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// Horizontal travel in pixels a press must exceed before it counts as a drag; anything shorter can
// still end as a tap.
constexpr double kDragStart = 6;

/// The page of `position` among `count` pages (positions keep growing past the last page).
int wrapped(double position, int count)
{
    // Floor, not truncation, so a position just below zero (say -0.3) belongs to page -1 rather
    // than 0.
    const int page = int(std::floor(position));
    // Keeps negative pages in range: page -1 of 3 gives (-1 % 3 + 3) % 3 = 2, the last ad, and
    // page 4 of 3 gives 1. `count` must be above zero; both callers return before this when there
    // are no ads.
    return ((page % count) + count) % count;
}

/// The "ease" curve of a slide.
QEasingCurve easeCurve()
{
    // Cubic Bézier from (0,0) to (1,1) through (0.25, 0.1) and (0.25, 1.0): the slide speeds up
    // quickly and settles gently on its page.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

BannerWidget::BannerWidget(AdListData data, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("banner"));
    const int count = int(m_data.advertise.size());
    // One picture slot and one opacity per ad, kept the same length as `advertise` so an ad's
    // index works in all three lists; slots stay null and opacity 0 until their picture comes.
    m_pictures.resize(count);
    m_opacity.fill(0.0, count);
    // Decoded to cover the widest banner the screen can show.
    const QScreen *screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // Device pixels: a 1920-wide screen at ratio 2 asks for 3840 x 300. Without any screen an
    // empty size is passed on.
    const QSize drawn = screen != nullptr ? QSize(screen->availableSize().width(), kPictureHeight)
                                                * screen->devicePixelRatio()
                                          : QSize();
    for (int i = 0; i < count; ++i) {
        // The loader gets `this` as its context, and each callback captures its ad's index so the
        // picture lands in the matching slot.
        NetworkImageLoader::instance().load(
            QUrl(m_data.advertise[i].file),
            drawn,
            this,
            [this, i](const QImage &image) {
                // A failed load leaves the slot null, so that page keeps showing the header
                // picture.
                if (image.isNull()) {
                    return;
                }
                // Checked before storing the picture, so this is true only for the first picture
                // that actually arrives, and `pictureArrived` is emitted once.
                const bool first = !hasPicture();
                m_pictures[i] = image;
                // Each picture fades from 0 to 1 over `kFadeMs`; every step stores the opacity and
                // repaints, and the animation deletes itself when done.
                auto *fade = new QVariantAnimation(this);
                fade->setDuration(kFadeMs);
                fade->setStartValue(0.0);
                fade->setEndValue(1.0);
                connect(fade,
                        &QVariantAnimation::valueChanged,
                        this,
                        [this, i](const QVariant &value) {
                            m_opacity[i] = value.toDouble();
                            update();
                        });
                fade->start(QAbstractAnimation::DeleteWhenStopped);
                if (first) {
                    Q_EMIT pictureArrived();
                }
            },
            Qt::KeepAspectRatioByExpanding);
    }
    // Only two or more ads slide and auto-play, every `kAutoPlayMs`. A single ad gets the hand
    // cursor only when a tap on it would open something.
    if (canSwipe()) {
        setCursor(Qt::PointingHandCursor);
        m_autoPlay.setInterval(kAutoPlayMs);
        connect(&m_autoPlay, &QTimer::timeout, this, &BannerWidget::next);
        m_autoPlay.start();
    } else if (count == 1 && opensLink(m_data.advertise.first())) {
        setCursor(Qt::PointingHandCursor);
    }
}

BannerWidget::~BannerWidget() = default;

bool BannerWidget::hasPicture() const
{
    // True as soon as any slot holds a non-null picture.
    return std::any_of(m_pictures.cbegin(), m_pictures.cend(), [](const QImage &picture) { return !picture.isNull(); });
}

bool BannerWidget::opensLink(const Advertise &ad)
{
    // Both conditions must hold: link type 1, 3 or 4, and `aUrl` recognised as a web address.
    const bool linkType = ad.aUrlType == 1 || ad.aUrlType == 3 || ad.aUrlType == 4;
    return linkType && LaunchUrlUtil::isWebUrl(ad.aUrl);
}

int BannerWidget::currentIndex() const
{
    const int count = int(m_data.advertise.size());
    // Rounds first, so during a slide it reports the page mostly in view: at 2.6 with 3 ads this
    // gives round 3, which wraps to 0. With no ads it returns -1.
    return count == 0 ? -1 : wrapped(std::round(m_position), count);
}

void BannerWidget::next()
{
    // Steps from the nearest whole page, so a slide started mid-way lands on a page boundary. The
    // position keeps growing: from 2 with 3 ads it goes to 3, which shows ad 0.
    slideTo(std::round(m_position) + 1);
}

void BannerWidget::stopAutoPlay()
{
    m_autoPlay.stop();
}

void BannerWidget::slideTo(double target)
{
    // Only one slide runs at a time. The old one stops emitting values and is deleted later; the
    // new one starts from wherever the old one left `m_position`.
    if (m_slide != nullptr) {
        m_slide->stop();
        m_slide->deleteLater();
    }
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(easeCurve());
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    // Pins the end value exactly, so later `m_position != std::round(m_position)` checks see a
    // whole page.
    connect(m_slide, &QVariantAnimation::finished, this, [this, target] {
        m_position = target;
        update();
    });
    m_slide->start();
}

void BannerWidget::tap(int index)
{
    // Also rejects the -1 that `currentIndex` gives when there are no ads.
    if (index < 0 || index >= m_data.advertise.size()) {
        return;
    }
    const Advertise &ad = m_data.advertise.at(index);
    // Links come from the web service: only web addresses of the link kinds that open a page.
    if (!opensLink(ad)) {
        return;
    }
    // An opening failure is only logged; the tap otherwise has no effect.
    try {
        LaunchUrlUtil::openUrl(ad.aUrl);
    } catch (const LaunchUrlException &error) {
        LogUtil::d(lcApp(), QString::fromUtf8(error.what()));
    }
}

void BannerWidget::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a press; others leave `m_pressed` unset, so their release is
    // ignored too.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    // Freezes a running slide where it is, possibly between pages, so a drag continues from what
    // is on screen.
    if (m_slide != nullptr) {
        m_slide->stop();
    }
    m_pressPosition = m_position;
    // Any interaction ends the automatic play.
    stopAutoPlay();
}

void BannerWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The width check also keeps the division by `width()` below from dividing by zero.
    if (!m_pressed || width() <= 0) {
        return;
    }
    const double dx = event->position().x() - m_pressPoint.x();
    // Until the threshold is passed the press may still be a tap; once dragging, every pixel
    // counts.
    if (!m_dragging && std::abs(dx) < kDragStart) {
        return;
    }
    // A drag is never a tap, also where there is nothing to swipe to.
    m_dragging = true;
    if (canSwipe()) {
        // One widget width of drag moves one page, against the pointer: with width 400, dragging
        // 100 px to the left (dx -100) adds 0.25 and shows more of the next ad.
        m_position = m_pressPosition - dx / width();
        update();
    }
}

void BannerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = false;
    if (!m_dragging) {
        // A tap counts only when released inside the widget, and it acts on the page mostly in
        // view.
        if (rect().contains(event->position().toPoint())) {
            tap(currentIndex());
        }
        // A press that froze a slide between pages, with no drag, snaps to the nearest page: 1.4
        // goes back to 1.
        if (canSwipe() && m_position != std::round(m_position)) {
            slideTo(std::round(m_position));
        }
        return;
    }
    m_dragging = false;
    // With one ad a drag ends here; the position never moved.
    if (!canSwipe()) {
        return;
    }
    // A fifth of the width is enough to move on to the neighbour.
    const double moved = m_position - m_pressPosition;
    // Measured from the page nearest the press point. Pressing at 1, a drag to 1.3 moves on to 2,
    // while a drag to 1.15 springs back to 1.
    double target = std::round(m_pressPosition);
    if (moved > 0.2) {
        target += 1;
    } else if (moved < -0.2) {
        target -= 1;
    }
    slideTo(target);
}

void BannerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The same colour `HeaderPicture` falls back to, so pages look alike while nothing is drawn.
    painter.fillRect(rect(), QColor(0xFFE1E7F2u));
    const int count = int(m_data.advertise.size());
    if (count == 0) {
        return;
    }
    // At most two pages are in view: the one at floor(position) and the next. At 1.25 with width
    // 400, `first` is 1 and `offset` is 100. Page 1 is drawn from x -100 and page 2 from x 300.
    const double first = std::floor(m_position);
    const double offset = (m_position - first) * width();
    for (int k = 0; k < 2; ++k) {
        const int index = wrapped(first + k, count);
        const QRectF page(-offset + k * width(), 0, width(), height());
        // At a whole position the second page starts at the right edge; it only touches the widget
        // there and is skipped.
        if (!page.intersects(QRectF(rect()))) {
            continue;
        }
        // The header picture is drawn under a picture still fading in, so the fade goes from the
        // header picture to the ad rather than from the background colour.
        if (m_pictures[index].isNull() || m_opacity[index] < 1) {
            HeaderPicture::paint(painter, page);
        }
        if (m_pictures[index].isNull()) {
            continue;
        }
        // The picture covers the page, cut to its middle.
        const QImage &picture = m_pictures[index];
        // Scaled to cover the whole page while keeping its aspect ratio, then centred; the clip
        // below cuts away what overflows the page on either side.
        const QSizeF cover = QSizeF(picture.size()).scaled(page.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(page.center().x() - cover.width() / 2,
                            page.center().y() - cover.height() / 2,
                            cover.width(),
                            cover.height());
        painter.save();
        painter.setClipRect(page);
        painter.setOpacity(m_opacity[index]);
        painter.drawImage(target, picture);
        painter.restore();
    }
}

} // namespace tessivane
