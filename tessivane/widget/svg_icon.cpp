/*
 * Draws SVG assets either as a fixed-size widget or as a pixmap for a given pixel ratio. Both
 * paths go through one process-wide cache of parsed renderers keyed by asset name, as does
 * naturalSize.
 */
#include "widget/svg_icon.h"

#include "util/file_assets.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace tessivane {

namespace {

QSvgRenderer *rendererFor(const QString &name)
{
    // Parsed once per asset; the pictures are small and few.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto renderer = std::make_shared<QSvgRenderer>(FileAssets::resource(name));
        // A name that fails to parse is cached as null, so it is not parsed again and every caller
        // treats it as missing.
        it = cache.insert(name, renderer->isValid() ? renderer : nullptr);
    }
    return it->get();
}

} // namespace

SvgIcon::SvgIcon(const QString &name, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgIcon::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        update();
    }
}

QPixmap SvgIcon::pixmap(const QString &name, QSize size, qreal devicePixelRatio)
{
    QSvgRenderer *renderer = rendererFor(name);
    if (renderer == nullptr || size.isEmpty()) {
        return {};
    }
    // The pixmap holds size times the ratio in device pixels and keeps size as its logical size:
    // 15×15 at 2.0 gives 30×30 pixels.
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QSize SvgIcon::naturalSize(const QString &name)
{
    QSvgRenderer *renderer = rendererFor(name);
    return renderer != nullptr ? renderer->defaultSize() : QSize();
}

void SvgIcon::paintEvent(QPaintEvent *)
{
    QSvgRenderer *renderer = rendererFor(m_name);
    if (renderer == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is stretched to the widget's rect, so the fixed size sets the drawn size.
    renderer->render(&painter, QRectF(rect()));
}

} // namespace tessivane
