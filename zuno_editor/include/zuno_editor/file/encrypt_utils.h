#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The enciphered template container: a marker byte, the seed length, the seed and the template
/// bytes under AES-256-CBC with PKCS#7 padding. Key and IV are built from the seed alone, so the
/// container hides the text from a casual look but protects nothing; deciphered text is as
/// untrusted as any other template file.
namespace zuno::editor::EncryptUtils {

/// First byte of every container; written, never checked.
inline constexpr char containerMarker = 0x1A;

struct KeyIv
{
    QByteArray key; // 32 bytes: the lowercase MD5 hex text of the seed's hex text
    QByteArray iv;  // 16 bytes: its first and last 8 characters
};

/// Key and IV derived from a seed of any length.
KeyIv deriveKeyIv(const QByteArray &seed);

/// The 20-byte seed for a moment: SHA-1 of the decimal milliseconds since 1970.
QByteArray seedForTime(qint64 msecsSinceEpoch);

/// Wraps plain template bytes into a container with the given seed (at most 255 bytes).
QByteArray encipher(const QByteArray &plain, const QByteArray &seed);

/// Opens a container; on failure gives nothing and, when asked, the reason.
std::optional<QByteArray> decipher(const QByteArray &container, QString *error = nullptr);

/// Turns the file at `path` into a container in place (with a seed from the current time). The
/// file is replaced only once the container is complete. Returns `path`, or the empty text on
/// failure.
QString xmlEncryption(const QString &path, QString *error = nullptr);

/// Deciphers the container at `source` into `target` (replacing a file there). Nothing is
/// written when deciphering fails. Returns `target`, or the empty text on failure.
QString xmlDecryption(const QString &source, const QString &target, QString *error = nullptr);

} // namespace zuno::editor::EncryptUtils

/// File-name checks of the container: the extension alone tells whether a downloaded or uploaded
/// file is enciphered.
namespace zuno::editor::StringExt {

/// True when the extension of the last path segment (from its last ".") contains "tkvqs".
bool isEncryptFile(const QString &path);

/// The plain path for a container path: "tkvqs" becomes "tkvq" in the final extension only;
/// folder names are left alone.
QString toDecryptFilePath(const QString &path);

} // namespace zuno::editor::StringExt
