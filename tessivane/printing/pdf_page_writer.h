#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

class QFileDevice;
class QIODevice;

namespace tessivane {

/// Writes a PDF of picture pages straight into a device, one page at a time: each page is one
/// picture, stored losslessly (Flate) in grey or in colour, one or three bytes a pixel, centred
/// and as large as fits in an area that starts at the page's top left corner (the page itself
/// unless told otherwise). Nothing of a page stays in memory
/// once it is added, so a job of ten thousand pages costs what one page costs.
///
/// Qt's own PDF writer stores every picture in colour and converts it pixel by pixel first; for
/// the black-and-white pages of a label batch that is most of the time a page takes.
class TESSIVANE_EXPORT PdfPageWriter
{
public:
    /// Pages of `pagePt` points. Pictures are placed in `areaPt` from the page's top left corner,
    /// which may be a little larger than the page: a print service's paper is whole points, a
    /// label's size is not, and a label drawn at its own size keeps its dots on the printer's.
    PdfPageWriter(QIODevice *device, QSizeF pagePt, QString creator, QSizeF areaPt = {});

    /// Why the writer stopped: the device refused bytes, the job has no pages, or the file would
    /// outgrow what a PDF's cross-reference table can point into.
    enum class Failure { None, Device, NoPages, TooLarge };

    /// The largest file written: every object's offset is written in the cross-reference table
    /// as ten digits, so no byte may lie beyond 9,999,999,999.
    static constexpr qint64 maxFileSize = 9'999'999'999;

    /// Adds `page` as the next page: Format_Grayscale8 goes in grey, any other format in colour
    /// (laid on white where it has transparency). False when the device refuses the bytes or the
    /// file would grow past its limit; nothing is written past it.
    bool addPage(const QImage &page);
    /// Writes the page tree and the file's trailer. False for a job without pages: an empty
    /// page handed to a printer is paper wasted, not a print.
    bool finish();

    int pageCount() const { return int(m_pages.size()); }
    Failure failure() const { return m_failure; }
    /// Why the writer stopped, in the current language; empty while it has not.
    QString errorString() const;

    /// A smaller limit than `maxFileSize`, so that a test sees a job outgrow it.
    void setSizeLimit(qint64 bytes) { m_limit = bytes; }

    /// `page` laid on white where it has transparency, in `format`: paper has no transparency.
    static QImage onWhite(const QImage &page, QImage::Format format);

    /// Copies the file at `from` to `to`, replacing `to` only once the copy is whole: a copy that
    /// fails leaves what was there before. False with the reason when it cannot be written (a
    /// full disk said as `spaceFailure` says it, with the folder of `to`).
    static bool saveCopy(const QString &from, const QString &to, QString *reason);

    /// What the user is told of `file` that could not be written in `folder`: a full disk, with
    /// that folder (Qt tells a write that found no space as a resource error); empty for any
    /// other failure.
    static QString spaceFailure(const QFileDevice &file, const QString &folder);

private:
    int newObject();
    bool beginObject(int number);
    bool write(const QByteArray &bytes);
    bool writeStream(int number, const QByteArray &dictionary, const QByteArray &data);
    bool fail(Failure failure);

    QIODevice *m_device;
    QSizeF m_page;
    QSizeF m_area;
    QString m_creator;
    qint64 m_written = 0;
    qint64 m_limit = maxFileSize;
    Failure m_failure = Failure::None;
    /// The file offset of every object, by number less one.
    QList<qint64> m_offsets;
    QList<int> m_pages;
    int m_catalog = 0;
    int m_tree = 0;
};

} // namespace tessivane
