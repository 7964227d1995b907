#pragma once

#include <QImage>

class QWidget;

namespace tessivane::test {

/// The window `host` with every open dialog, pop-up and notice as they lie over it: what the
/// user sees, for the screenshot galleries.
QImage captureWithOverlays(QWidget *host);

} // namespace tessivane::test
