#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace tessivane::test {

/// The window `host` with every open dialog, pop-up and notice as they lie over it: what the
/// user sees, for the screenshot galleries.
QImage captureWithOverlays(QWidget *host);

/// Saves what `captureWithOverlays(host)` gives as `<dir>/<scene>_<language>.png`, making `dir`
/// first; whether the file was written.
bool saveGalleryScene(QWidget *host, const QString &dir, const QString &scene, const QString &language);

} // namespace tessivane::test
