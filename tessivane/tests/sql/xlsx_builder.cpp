/*
 * Builds .xlsx test workbooks as lists of named parts and packs them into zip bytes, and can also
 * reopen such bytes. `parts` turns a `Book` into the content-types, relationship, workbook,
 * worksheet, shared-strings and styles XML, and `zip` packs any part list in order, so a test can
 * edit the list between the two. `unzip` and `recordOf` read an archive back. `recording` patches
 * the CRC-32 and size fields of one part directly in the archive bytes, so the recorded values
 * stop matching the data.
 */
#include "xlsx_builder.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

namespace XlsxBuilder {

namespace {

// Namespace URIs put into the generated XML: the spreadsheet namespace, the relationship attribute
// namespace and the package relationships namespace.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";

// Sheet names go into a quoted attribute, so `<`, `>`, `&` and `"` must be escaped before the text
// is encoded as UTF-8.
QByteArray escape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// Parts are written in list order, each one under its own name. When `stored` is true, method 0
// keeps the bytes uncompressed; otherwise each part is deflated.
QByteArray zip(const Parts &parts, bool stored)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto &[name, data] : parts) {
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, stored ? 0 : Z_DEFLATED);
        file.write(data);
        file.close();
    }
    archive.close();
    return bytes;
}

// The input is copied because `QBuffer` needs a mutable array. A part that fails to open is left
// out of the result.
Parts unzip(const QByteArray &archive)
{
    Parts out;
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        return out;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly)) {
            out.append({zip.getCurrentFileName(), file.readAll()});
        }
    }
    return out;
}

// A missing archive, a missing part, or unreadable info all give a default `Record` of zeros. The
// 64-bit uncompressed size is narrowed to 32 bits.
Record recordOf(const QByteArray &archive, const QString &part)
{
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    QuaZipFileInfo64 info;
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part) || !zip.getCurrentFileInfo(&info)) {
        return {};
    }
    return {info.crc, quint32(info.uncompressedSize)};
}

// Every header whose recorded name equals `part` is patched. This covers one local header and one
// central header per copy of the name, and the entry data itself is never touched.
QByteArray recording(QByteArray archive, const QString &part, Record record)
{
    const QByteArray name = part.toUtf8();
    // Local headers: the name at 30, its length at 26, the CRC at 14 and the size at 22.
    // Central headers: the name at 46, its length at 28, the CRC at 16 and the size at 24.
    struct Header
    {
        QByteArray signature;
        int nameAt, nameLengthAt, crcAt, sizeAt;
    };
    // For the part "xl/workbook.xml" (15 bytes), a local header at offset `at` matches only if the
    // 16-bit field at at+26 reads 15 and bytes at+30 to at+44 spell the name. The CRC then goes to
    // at+14 and the uncompressed size to at+22.
    const Header headers[] = {{QByteArray("PK\x03\x04", 4), 30, 26, 14, 22},
                              {QByteArray("PK\x01\x02", 4), 46, 28, 16, 24}};
    for (const Header &h : headers) {
        for (qsizetype at = archive.indexOf(h.signature); at >= 0;
             at = archive.indexOf(h.signature, at + 1)) {
            // The bounds test comes first, so the length field and the name are read only when the
            // whole name fits inside the archive.
            if (at + h.nameAt + name.size() > archive.size()
                || qFromLittleEndian<quint16>(archive.constData() + at + h.nameLengthAt)
                       != name.size()
                || archive.mid(at + h.nameAt, name.size()) != name) {
                continue;
            }
            qToLittleEndian(record.crc, archive.data() + at + h.crcAt);
            qToLittleEndian(record.size, archive.data() + at + h.sizeAt);
        }
    }
    return archive;
}

// Sheets are numbered from 1. For example, sheet index 0 gets sheetId "1", relationship "rId1" and
// the part "xl/worksheets/sheet1.xml", and these must agree across the workbook, its relationships
// and the worksheet part names.
Parts parts(const Book &book)
{
    Parts out;
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    out.append({QStringLiteral("[Content_Types].xml"), types});
    out.append({QStringLiteral("_rels/.rels"),
                "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel
                    + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});

    QByteArray sheets;
    QByteArray rels = "<Relationships xmlns=\"" + kPkg + "\">";
    for (int i = 0; i < book.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"" + escape(book.sheets.at(i).name) + "\" sheetId=\"" + n
                  + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel
                + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    // The shared-strings and styles relationships are listed for every book, whatever the book
    // holds.
    rels += "<Relationship Id=\"rIdS\" Type=\"" + kRel + "/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
    rels += "<Relationship Id=\"rIdT\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>";
    rels += "</Relationships>";
    out.append({QStringLiteral("xl/workbook.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMain
                    + "\" xmlns:r=\"" + kRel + "\">"
                    + (book.date1904 ? QByteArray("<workbookPr date1904=\"1\"/>") : QByteArray())
                    + "<sheets>" + sheets + "</sheets></workbook>"});
    out.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    for (int i = 0; i < book.sheets.size(); ++i) {
        out.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain
                        + "\"><sheetData>" + book.sheets.at(i).rows
                        + "</sheetData></worksheet>"});
    }
    // The `<si>` items are wrapped as given, without escaping, so each one must already be
    // well-formed XML.
    if (!book.sharedStrings.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMain + "\">";
        for (const QByteArray &si : book.sharedStrings) {
            sst += "<si>" + si + "</si>";
        }
        out.append({QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>"});
    }
    // Each entry of `cellXfs` becomes one `<xf>` in order. The entry's position is the style index
    // that cells refer to: with `cellXfs = {14, 164}`, style 1 uses numFmtId 164.
    if (!book.numFmts.isEmpty() || !book.cellXfs.isEmpty()) {
        QByteArray xfs;
        for (int id : book.cellXfs) {
            xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
        }
        out.append({QStringLiteral("xl/styles.xml"),
                    "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + book.numFmts
                        + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
                        + xfs + "</cellXfs></styleSheet>"});
    }
    return out;
}

QByteArray workbook(const Book &book)
{
    return zip(parts(book));
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The result is false if the file cannot be opened or if fewer bytes were written than given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace XlsxBuilder
