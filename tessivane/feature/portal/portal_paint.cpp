/*
 * Draws a named SVG asset into a transparent pixmap sized for the screen's pixel ratio, and can
 * tint every painted pixel one colour. Renderers are cached by name for the life of the process.
 */
#include "feature/portal/portal_paint.h"

#include "util/file_assets.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace tessivane::PortalPaint {

QPixmap svg(const QString &name, QSize size, qreal dpr, const QColor &colour)
{
    // Failed loads are cached as null too, so a missing asset is looked up once and not on every
    // paint.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(name);
    if (it == renderers.end()) {
        auto renderer = std::make_shared<QSvgRenderer>(FileAssets::resource(name));
        it = renderers.insert(name, renderer->isValid() ? renderer : nullptr);
    }
    // An empty size returns a null pixmap, so nothing is painted for it.
    if (!*it || size.isEmpty()) {
        return {};
    }
    // Made in device pixels: 15×15 at a ratio of 2 gives 30×30, and setDevicePixelRatio below
    // makes it draw as 15×15 logical pixels.
    QPixmap picture(size * dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    (*it)->render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    if (colour.isValid()) {
        // SourceIn keeps the alpha of what the SVG drew and replaces only its colour, so
        // transparent areas stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), colour);
    }
    painter.end();
    picture.setDevicePixelRatio(dpr);
    return picture;
}

} // namespace tessivane::PortalPaint
