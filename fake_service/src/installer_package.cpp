/*
 * Builds the update file the fake service hands out: on macOS a short text carrying the version,
 * elsewhere a Debian package assembled in memory. The package is an ar archive of the format
 * version, a control tarball holding one control file, and a data tarball holding only its root
 * directory. Each tarball is made of ustar entries closed by two zero blocks. gzipStored then
 * wraps each tarball in stored deflate blocks, and their trailer needs the CRC-32 computed here.
 */
#include "installer_package_p.h"

#include <array>
#include <cstdint>

namespace tessivane::fake::detail {

namespace {

// Tar headers and file contents both come in whole blocks of this size.
constexpr int kBlock = 512;

/// A tar entry (ustar): a directory when `content` is null, else a file.
QByteArray tarEntry(const QByteArray &name, const QByteArray *content)
{
    // Unfilled bytes stay zero, which ends every text field and blanks the unused ustar fields.
    // Fields sit at fixed ustar offsets: name 0, mode 100, uid 108, gid 116, size 124, mtime 136,
    // checksum 148, type 156, magic 257, owner names 265 and 297. A name must fit in 100 bytes.
    QByteArray header(kBlock, '\0');
    const auto put = [&header](int at, const QByteArray &field) { header.replace(at, field.size(), field); };
    const auto octal = [](qint64 value, int width) {
        // Writes width - 1 octal digits and leaves the last byte of the field zero. A 300-byte
        // file gives size 00000000454 followed by the zero.
        return QByteArray::number(value, 8).rightJustified(width - 1, '0');
    };
    put(0, name);
    put(100, content != nullptr ? QByteArray("0000644") : QByteArray("0000755"));
    put(108, "0000000");
    put(116, "0000000");
    put(124, octal(content != nullptr ? content->size() : 0, 12));
    put(136, octal(1700000000, 12));
    // Type 0 marks a regular file, 5 a directory.
    put(156, content != nullptr ? "0" : "5");
    put(257, QByteArray("ustar\0" "00", 8));
    put(265, "root");
    put(297, "root");
    // The checksum counts its own field as eight blanks.
    put(148, QByteArray(8, ' '));
    unsigned sum = 0;
    for (const char c : header) {
        sum += static_cast<unsigned char>(c);
    }
    // Six octal digits and a zero, so the eighth byte stays the blank written above.
    put(148, octal(sum, 7) + '\0');
    QByteArray entry = header;
    if (content != nullptr) {
        entry += *content;
        // Pads the content to the next block: 300 bytes get 212 zeros, 512 bytes get none.
        entry += QByteArray((kBlock - content->size() % kBlock) % kBlock, '\0');
    }
    return entry;
}

QByteArray tarEnd()
{
    // Two zero blocks mark the end of a tar archive.
    return QByteArray(2 * kBlock, '\0');
}

quint32 crc32(const QByteArray &data)
{
    // The reflected CRC-32 that the gzip trailer carries; its lookup table is built once, on the
    // first call.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += char((value >> (8 * i)) & 0xFF);
    }
}

/// `data` as a gzip file of stored (uncompressed) deflate blocks: small archives need no
/// compression library.
QByteArray gzipStored(const QByteArray &data)
{
    // The fixed ten-byte gzip header comes before the deflate blocks.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    constexpr int kMaxStored = 65535;
    qsizetype at = 0;
    // A do-while, so empty data still yields one final block of length 0. A stored block holds at
    // most 65535 bytes: 70000 bytes become a 65535-byte block and then a final 4465-byte one.
    do {
        const int length = int(std::min<qsizetype>(kMaxStored, data.size() - at));
        const bool last = at + length >= data.size();
        // Byte 1 sets the final-block bit together with the stored block type. Byte 0 is a stored
        // block that is not the last.
        out += char(last ? 1 : 0);
        appendLittleEndian(out, quint32(length), 2);
        // LEN and then its ones' complement NLEN, both little-endian.
        appendLittleEndian(out, quint32(~length & 0xFFFF), 2);
        out += data.mid(at, length);
        at += length;
    } while (at < data.size());
    appendLittleEndian(out, crc32(data), 4);
    // The trailer ends with the input size modulo 2^32.
    appendLittleEndian(out, quint32(data.size()), 4);
    return out;
}

/// One member of an ar archive.
QByteArray arMember(const QByteArray &name, const QByteArray &content)
{
    // A 60-byte header with blank-padded columns: name 16, mtime 12, owner 6, group 6, mode 8 and
    // size 10, then the two-byte terminator.
    QByteArray header = name.leftJustified(16, ' ') + QByteArray("1700000000").leftJustified(12, ' ')
                        + QByteArray("0").leftJustified(6, ' ') + QByteArray("0").leftJustified(6, ' ')
                        + QByteArray("100644").leftJustified(8, ' ')
                        + QByteArray::number(content.size()).leftJustified(10, ' ') + "`\n";
    QByteArray member = header + content;
    // Members start at even offsets, so content of odd size gets one newline of padding.
    if (content.size() % 2 != 0) {
        member += '\n';
    }
    return member;
}

QByteArray debianPackage(const QString &version)
{
    const QByteArray control = "Package: tessivane-fake-update\n"
                               "Version: "
                               + version.toUtf8()
                               + "\n"
                                 "Architecture: all\n"
                                 "Maintainer: Tessivane fake service <fake-service@example.com>\n"
                                 "Description: update package of the fake web service\n"
                                 " It installs nothing: it shows that a downloaded update opens.\n";
    const QByteArray controlTar = tarEntry("./", nullptr) + tarEntry("./control", &control) + tarEnd();
    // The data tarball holds only its root directory, so installing the package puts no files on
    // the system.
    const QByteArray dataTar = tarEntry("./", nullptr) + tarEnd();
    // The ar magic line comes first, then the members in the order debian-binary, control, data,
    // as dpkg reads them.
    return QByteArray("!<arch>\n") + arMember("debian-binary", "2.0\n")
           + arMember("control.tar.gz", gzipStored(controlTar)) + arMember("data.tar.gz", gzipStored(dataTar));
}

} // namespace

QString installerPackageName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Tessivane.dmg");
#else
    return QStringLiteral("Tessivane.deb");
#endif
}

QByteArray installerPackage(const QString &version)
{
#ifdef Q_OS_MACOS
    // Plain text, not a disk image; only its name marks it as one.
    return "Tessivane " + version.toUtf8() + " installer package of the fake service\n";
#else
    return debianPackage(version);
#endif
}

} // namespace tessivane::fake::detail
