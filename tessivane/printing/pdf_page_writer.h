#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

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

    /// Adds `page` as the next page: Format_Grayscale8 goes in grey, any other format in colour
    /// (laid on white where it has transparency). False when the device refuses the bytes.
    bool addPage(const QImage &page);
    /// Writes the page tree and the file's trailer. A PDF without pages gets one empty page.
    bool finish();

    int pageCount() const { return int(m_pages.size()); }

    /// `page` laid on white where it has transparency, in `format`: paper has no transparency.
    static QImage onWhite(const QImage &page, QImage::Format format);

private:
    int newObject();
    bool beginObject(int number);
    bool write(const QByteArray &bytes);
    bool writeStream(int number, const QByteArray &dictionary, const QByteArray &data);

    QIODevice *m_device;
    QSizeF m_page;
    QSizeF m_area;
    QString m_creator;
    qint64 m_written = 0;
    bool m_failed = false;
    /// The file offset of every object, by number less one.
    QList<qint64> m_offsets;
    QList<int> m_pages;
    int m_catalog = 0;
    int m_tree = 0;
};

} // namespace tessivane
