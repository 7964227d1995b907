#pragma once

// The document the document benchmarks share: 20 A4 pages written by QPdfWriter, each with text,
// a photo-like picture and a gradient, written once per run.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace benchmark_document {

inline constexpr int kPages = 20;

/// A photo-like picture: smooth colour fields with noise, which compresses like a photograph.
inline QImage photo()
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24u));
            line[x] = qRgb((x * 255 / image.width() + noise) % 256, (y * 200 / image.height() + noise) % 256,
                           (128 + (x + y) / 16 + noise) % 256);
        }
    }
    return image;
}

/// Writes a document of `pages` A4 pages to `file`, each with text, a photo-like picture and a
/// gradient.
inline void writeDocument(const QString &file, int pages)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    const QImage picture = photo();
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            writer.newPage();
        }
        QLinearGradient gradient(page.topLeft(), page.bottomRight());
        gradient.setColorAt(0, QColor(0xFFE8F0FFu));
        gradient.setColorAt(1, QColor(0xFFFFF4E0u));
        painter.fillRect(QRect(150, 150, page.width() - 300, 500), gradient);
        QFont font = painter.font();
        font.setPointSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QPointF(200, 450), QStringLiteral("Page %1 of the benchmark document").arg(i + 1));
        painter.drawImage(QRect(150, 750, 1500, 1000), picture);
        font.setPointSize(10);
        font.setBold(false);
        painter.setFont(font);
        for (int line = 0; line < 40; ++line) {
            painter.drawText(QPointF(150, 1900 + line * 45),
                             QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, 0123456789.")
                                 .arg(line + 1));
        }
    }
    painter.end();
}

/// The 20-page document, written once per run.
inline const QString &documentPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("document.pdf"));
        writeDocument(file, kPages);
        return file;
    }();
    return path;
}

} // namespace benchmark_document
