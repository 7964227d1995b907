/*
 * Builds label template text for the canvas benchmarks. drawObject wraps one element body,
 * busyLabelObjects places 200 elements on a 10 x 20 grid by index, and busyLabel puts them,
 * followed by any extra objects, inside the label's file header and object list. table and
 * picturePngBase64 make the pieces that tablesPicturesAndDates joins, and callers pass that result
 * to busyLabel as extraObjects. Each function builds new text on every call and keeps no state.
 */
#pragma once

// The busy label the canvas benchmarks draw: 200 elements of every kind on a 100 x 80 mm label
// (ten QR codes of 1,000 characters, PDF417 symbols, wrapped Chinese text, barcodes, shapes and
// lines), as template file text, optionally with more drawing objects on top.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace bench {

// The body is inserted as it stands, with no escaping, and the result is UTF-8 bytes that the
// other builders concatenate.
inline QByteArray drawObject(const QString &body)
{
    return QStringLiteral("<DrawObject>%1</DrawObject>").arg(body).toUtf8();
}

/// The 200 drawing objects of the busy label, in drawing order.
inline QByteArray busyLabelObjects()
{
    QByteArray objects;
    // A run of 1,000 'A's with a 20-character marker written over positions 7 to 26. Each QR code
    // takes the first 996 characters and appends 1000 + i, so every payload is exactly 1,000
    // characters long and no two are the same.
    const QString longText = QString(1000, QLatin1Char('A')).replace(7, 20, QStringLiteral("tessivane-label-1234"));
    // %1 is filled with each element's index, so no two texts are the same.
    const QString chinese = QStringLiteral("标签打印测试，中文自动换行的文字内容，第%1行。");
    for (int i = 0; i < 200; ++i) {
        // Index i sets the grid cell: column i % 10 at 10 mm steps and row i / 10 at 4 mm steps.
        // For example, i = 57 sits at (70, 20) mm, and the 20 rows span y 0 to 76 mm.
        const double x = (i % 10) * 10;
        const double y = (i / 10) * 4;
        const QString box = QStringLiteral("<StartX>%1</StartX><StartY>%2</StartY>").arg(x).arg(y);
        // Index ranges choose the kind: 0-9 QR codes, 10-19 QRcode elements of the second type
        // holding PDF417 text, 20-79 wrapped text, 80-119 barcodes, 120-159 shapes and 160-199
        // lines.
        if (i < 10) {
            objects += drawObject(QStringLiteral("<Type>QRcode</Type>%1<Width>9</Width><Height>9</Height>"
                                                 "<QrCodeType>1</QrCodeType><Data>%2%3</Data>")
                                      .arg(box, longText.left(996), QString::number(1000 + i)));
        } else if (i < 20) {
            objects += drawObject(QStringLiteral("<Type>QRcode</Type>%1<Width>9</Width><Height>4</Height>"
                                                 "<QrCodeType>2</QrCodeType><Data>PDF417 %2 TESSIVANE</Data>")
                                      .arg(box)
                                      .arg(i));
        } else if (i < 80) {
            objects += drawObject(QStringLiteral("<Type>Text</Type>%1<Width>9.5</Width><Height>3.8</Height>"
                                                 "<TextAutoLine>yes</TextAutoLine><Data>%2</Data>"
                                                 "<Font FontSize=\"1.2\" FontFamily=\"WenQuanYi Micro Hei\"/>")
                                      .arg(box, chinese.arg(i)));
        } else if (i < 120) {
            // The data runs from TS-100080 to TS-100119, one value per element.
            objects += drawObject(QStringLiteral("<Type>Barcode</Type>%1<Width>9.5</Width><Height>3.5</Height>"
                                                 "<BarCodeType>1</BarCodeType><Data>TS-%2</Data>"
                                                 "<BarcodeNumPosition>1</BarcodeNumPosition>"
                                                 "<Font FontSize=\"1\" FontFamily=\"DejaVu Sans\"/>")
                                      .arg(box)
                                      .arg(100000 + i));
        } else if (i < 160) {
            // Odd indices become ellipses and even ones rectangles, 20 of each.
            objects += drawObject(QStringLiteral("<Type>%1</Type>%2<Width>8</Width><Height>3</Height>"
                                                 "<PenWidth>0.3</PenWidth>")
                                      .arg(i % 2 ? QStringLiteral("Ellipse") : QStringLiteral("Rectangle"), box));
        } else {
            // Lines set their own ends instead of using box: from (x, y + 1) to (x + 9, y + 3) mm,
            // a short diagonal within the element's cell. Odd indices are dashed.
            objects += drawObject(QStringLiteral("<Type>Line</Type><StartX>%1</StartX><StartY>%2</StartY>"
                                                 "<EndX>%3</EndX><EndY>%4</EndY><PenWidth>0.3</PenWidth>"
                                                 "<Dash>%5</Dash>")
                                      .arg(x)
                                      .arg(y + 1)
                                      .arg(x + 9)
                                      .arg(y + 3)
                                      .arg(i % 2 ? QStringLiteral("yes") : QStringLiteral("no")));
        }
    }
    return objects;
}

/// A 100 x 80 mm label holding the busy label's elements and then `extraObjects`.
inline QByteArray busyLabel(const QByteArray &extraObjects = {})
{
    // extraObjects come after the 200 objects in the list, so they are drawn later.
    return "<KvqLable><FileInfo><Height>80</Height><Width>100</Width></FileInfo><ObjectList>"
           + busyLabelObjects() + extraObjects + "</ObjectList></KvqLable>";
}

/// A photo-like picture (a colour gradient with a few shapes) as base64 PNG text.
inline QByteArray picturePngBase64(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // The hues depend on the seed. Seed 0 gives hues 0 and 150, and seed 1 gives 70 and 220.
    gradient.setColorAt(0, QColor::fromHsv((seed * 70) % 360, 180, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 70 + 150) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    for (int i = 0; i < 12; ++i) {
        // The centres wrap into the image by modulo. In a 400 x 300 image with seed 0, i = 4 is
        // centred at (148, 212) with radii 13 and 10.
        painter.drawEllipse(QPointF((i * 37 + seed * 11) % width, (i * 53 + seed * 7) % height), 9 + i, 6 + i);
    }
    // The painter must end before the image is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64 lets the PNG bytes sit as text inside a Data tag.
    return png.toBase64();
}

/// A table of `rows` x `columns` cells of 12 x 5 mm with its top-left corner at (x, y) mm.
inline QByteArray table(double x, double y, int rows, int columns, const QString &id)
{
    // Cells are 12 x 5 mm with a 0.2 mm pen between them, so cell c starts at 0.2 + c * 12.2 mm.
    // In four columns the cells start at 0.2, 12.4, 24.6 and 36.8 mm, and the table is 49 mm wide.
    // Cell positions do not add x or y.
    constexpr double cellWidth = 12;
    constexpr double cellHeight = 5;
    constexpr double pen = 0.2;
    QString cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Each cell's ID is id-row-column, and its LocaltionStart and LocaltionEnd are the
            // same slot. Row 0 holds 列 followed by the column number, and later rows hold r * 100
            // + c, so row 2, column 3 holds 203.
            cells += QStringLiteral("<DrawObject><Type>Text</Type><ID>%1-%2-%3</ID><StartX>%4</StartX>"
                                    "<StartY>%5</StartY><Width>%6</Width><Height>%7</Height>"
                                    "<Data>%8</Data><TextAutoLine>yes</TextAutoLine><TextAlign>1</TextAlign>"
                                    "<LocaltionStart>%2,%3</LocaltionStart><LocaltionEnd>%2,%3</LocaltionEnd>"
                                    "<Font FontSize=\"2\" FontFamily=\"WenQuanYi Micro Hei\"/></DrawObject>")
                         .arg(id)
                         .arg(r)
                         .arg(c)
                         .arg(pen + c * (cellWidth + pen))
                         .arg(pen + r * (cellHeight + pen))
                         .arg(cellWidth)
                         .arg(cellHeight)
                         .arg(r == 0 ? QStringLiteral("列%1").arg(c + 1) : QString::number(r * 100 + c));
        }
    }
    // The table's height is 0.2 + rows * 5.2 mm: 21 mm for four rows and 15.8 mm for three. The
    // cells go inside TextList.
    return drawObject(QStringLiteral("<Type>Table</Type><ID>%1</ID><StartX>%2</StartX><StartY>%3</StartY>"
                                     "<Width>%4</Width><Height>%5</Height><PenWidth>%6</PenWidth>"
                                     "<TextList>%7</TextList>")
                          .arg(id)
                          .arg(x)
                          .arg(y)
                          .arg(pen + columns * (cellWidth + pen))
                          .arg(pen + rows * (cellHeight + pen))
                          .arg(pen)
                          .arg(cells));
}

/// Two tables, two pictures and two dates on top of the busy label: what a shelf label adds.
inline QByteArray tablesPicturesAndDates()
{
    // T1 is 49 x 21 mm at (4, 50) and T2 is 36.8 x 15.8 mm at (52, 50), both within the 80 mm
    // height.
    QByteArray objects = table(4, 50, 4, 4, QStringLiteral("T1")) + table(52, 50, 3, 3, QStringLiteral("T2"));
    for (int i = 0; i < 2; ++i) {
        // Pictures P0 and P1 are 30 x 22 mm at x 10 and 60, made from 400 x 300 PNGs with seeds 0
        // and 1. Base64 is ASCII, so fromLatin1 keeps it intact.
        objects += drawObject(QStringLiteral("<Type>Image</Type><ID>P%1</ID><StartX>%2</StartX><StartY>6</StartY>"
                                             "<Width>30</Width><Height>22</Height><Data>%3</Data>")
                                  .arg(i)
                                  .arg(10 + i * 50)
                                  .arg(QString::fromLatin1(picturePngBase64(400, 300, i))));
    }
    for (int i = 0; i < 2; ++i) {
        // D0 and D1 differ only in position and TimeType (0 and 1). Their Data, TimeStamp and
        // format string are the same.
        objects += drawObject(QStringLiteral("<Type>Text</Type><ID>D%1</ID><StartX>%2</StartX><StartY>36</StartY>"
                                             "<Width>36</Width><Height>5</Height><TimeText>yes</TimeText>"
                                             "<Data>2026/12/15 09:30:00</Data><TimeType>%3</TimeType>"
                                             "<TimeStamp>1797206400000</TimeStamp>"
                                             "<TimeFormatString>yyyy/MM/dd HH:mm:ss</TimeFormatString>"
                                             "<Font FontSize=\"3\" FontFamily=\"DejaVu Sans\"/>")
                                  .arg(i)
                                  .arg(8 + i * 50)
                                  .arg(i));
    }
    return objects;
}

} // namespace bench
