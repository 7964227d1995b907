#pragma once
// Pages whose number shows as a black bar, and the PDFs they end up in read back with poppler's
// tools: what the printing tests print and what they find in the files that come out.

#include <printing/pdf_job.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QUuid>
#include <QtDebug>

#include <memory>
#include <stdexcept>

namespace tessivane::test {

/// A white page with a black bar whose place tells the page number (0 to 7).
inline QImage numberedPage(int page, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int bar = width / 8;
    painter.fillRect(QRect(page * bar, 0, bar, height), Qt::black);
    return image;
}

/// The page number a rendered page shows: where its black bar is (-1: none).
inline int pageNumberOf(const QImage &image)
{
    const int bar = image.width() / 8;
    const int y = image.height() / 2;
    for (int page = 0; page < 8; ++page) {
        const int x = page * bar + bar / 2;
        if (qGray(image.pixel(x, y)) < 100) {
            return page;
        }
    }
    return -1;
}

/// A page of the dialog's tests: its number as a bar (pageNumberOf) under a red band, which
/// shows whether it printed in colour.
inline QImage colouredPage(int page)
{
    QImage image = numberedPage(page, 400, 300);
    QPainter(&image).fillRect(QRect(0, 0, 400, 40), Qt::red);
    return image;
}

inline bool printedInColour(const QImage &page)
{
    const QColor band = page.pixelColor(page.width() / 2, page.height() * 20 / 300);
    return band.red() - band.green() > 80;
}

/// A stream of `count` pages, page i showing the number i modulo 8 (colouredPage), that counts
/// in `made` the pages made. The page `broken` (-1: none) cannot be made: it has no image or,
/// with `throws`, its making throws; once `cancelAfter` pages are made (-1: never) the job is
/// cancelled.
inline PrintingUtil::PageStream countedPages(int count, std::shared_ptr<int> made, int broken = -1,
                                             bool throws = false, int cancelAfter = -1)
{
    return PrintingUtil::PageStream{
        .count = count,
        .page = [made, broken, throws](int index) -> QCoro::Task<std::optional<QImage>> {
            ++*made;
            if (index == broken && throws) {
                throw std::runtime_error("the page cannot be drawn");
            }
            if (index == broken) {
                co_return std::nullopt;
            }
            co_return colouredPage(index % 8);
        },
        .ink = PrintingUtil::PageInk::Colour,
        .cancelled = [made, cancelAfter] { return cancelAfter >= 0 && *made >= cancelAfter; },
    };
}

/// What a program printed; empty (with a warning) when it failed.
inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

struct PdfInfo
{
    int pages = 0;
    QList<QSizeF> sizes;
};

/// The page count and the sizes of the first hundred pages of a PDF, as `pdfinfo` gives them.
inline PdfInfo infoOf(const QString &path)
{
    PdfInfo info;
    const QString text = QString::fromUtf8(run(QStringLiteral("pdfinfo"),
                                               {QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("100"), path}));
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            info.pages = line.mid(6).trimmed().toInt();
        }
        static const QRegularExpression size(QStringLiteral("size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const QRegularExpressionMatch m = size.match(line);
        if (line.startsWith(QStringLiteral("Page")) && m.hasMatch()) {
            info.sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        }
    }
    return info;
}

/// The pages of a PDF rendered at `dpi`.
inline QList<QImage> rendered(const QString &pdf, double dpi)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("p"))});
    QList<QImage> pages;
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        pages.append(QImage(dir.filePath(file)));
    }
    return pages;
}

/// The page numbers (pageNumberOf) of a PDF's pages, in order.
inline QList<int> pageNumbersIn(const QString &pdf)
{
    QList<int> numbers;
    for (const QImage &page : rendered(pdf, 72)) {
        numbers.append(pageNumberOf(page));
    }
    return numbers;
}

/// `bytes` in a new file of `dir`.
inline QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

} // namespace tessivane::test
