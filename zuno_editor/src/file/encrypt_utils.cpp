/*
 * Enciphers template files in place and deciphers them to a separate target, using AES-256-CBC
 * through OpenSSL. A container holds containerMarker, one byte giving the seed length, the seed,
 * and then the ciphertext; the key and IV are derived from that seed. File reads and writes report
 * failures through an optional error string and an empty return, and writes go through QSaveFile
 * so a file is replaced only as a whole. The StringExt helpers recognise and rename paths by a
 * "tkvqs" extension.
 */
#include "zuno_editor/file/encrypt_utils.h"

#include <log_util/log_util.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <memory>

#include <openssl/evp.h>

namespace zuno::editor::EncryptUtils {

namespace {

void setError(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One AES-256-CBC pass with PKCS#7 padding (OpenSSL's default).
std::optional<QByteArray> runCipher(const QByteArray &input, const KeyIv &keyIv, bool encrypt)
{
    // The context is freed by the unique_ptr on every return path, including the failure returns.
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(),
                             EVP_aes_256_cbc(),
                             nullptr,
                             reinterpret_cast<const unsigned char *>(keyIv.key.constData()),
                             reinterpret_cast<const unsigned char *>(keyIv.iv.constData()),
                             encrypt ? 1 : 0)
               != 1) {
        return std::nullopt;
    }
    // One extra block of room is needed because PKCS#7 padding adds 1 to 16 bytes when
    // enciphering: 10 plain bytes give 16, and 16 give 32.
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(),
                         dst,
                         &written,
                         reinterpret_cast<const unsigned char *>(input.constData()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
        return std::nullopt;
    }
    // Truncated to what OpenSSL actually wrote; when deciphering, this is how the padding is
    // dropped.
    out.truncate(written + tail);
    return out;
}

bool readAll(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    // readAll returns whatever it got, so this check catches a read that failed partway.
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace

KeyIv deriveKeyIv(const QByteArray &seed)
{
    const QByteArray seedText = seed.toHex();
    // Hex text is hashed rather than the raw seed bytes; the MD5 digest as hex is 32 characters,
    // exactly the 32-byte AES-256 key.
    const QByteArray digestText = QCryptographicHash::hash(seedText, QCryptographicHash::Md5).toHex();
    // The IV is the first 8 plus the last 8 hex characters of the digest, the 16 bytes CBC needs.
    return {digestText, digestText.left(8) + digestText.right(8)};
}

QByteArray seedForTime(qint64 msecsSinceEpoch)
{
    // SHA-1 of the decimal millisecond count gives a 20-byte seed.
    return QCryptographicHash::hash(QByteArray::number(msecsSinceEpoch), QCryptographicHash::Sha1);
}

QByteArray encipher(const QByteArray &plain, const QByteArray &seed)
{
    // The seed length is stored in a single byte below, so it must fit 0–255.
    Q_ASSERT(seed.size() <= 255);
    const auto cipherText = runCipher(plain, deriveKeyIv(seed), true);
    Q_ASSERT(cipherText); // enciphering with a well-formed key cannot fail
    QByteArray out;
    // Example: a 20-byte seed and 10 plain bytes give 2 + 20 + 16 = 38 bytes.
    out.reserve(2 + seed.size() + (cipherText ? cipherText->size() : 0));
    out.append(containerMarker);
    out.append(static_cast<char>(static_cast<unsigned char>(seed.size())));
    out.append(seed);
    if (cipherText) {
        out.append(*cipherText);
    }
    return out;
}

std::optional<QByteArray> decipher(const QByteArray &container, QString *error)
{
    if (container.size() < 2) {
        setError(error, QStringLiteral("enciphered template too short"));
        return std::nullopt;
    }
    // Read as unsigned so lengths up to 255 stay positive.
    const int seedLength = static_cast<unsigned char>(container.at(1));
    // Header check before mid(): a 38-byte container with seed length 20 leaves 16 cipher bytes.
    if (container.size() < 2 + seedLength) {
        setError(error, QStringLiteral("enciphered template shorter than its header"));
        return std::nullopt;
    }
    const QByteArray cipherText = container.mid(2 + seedLength);
    // CBC with padding always yields whole, non-empty blocks, so anything else is rejected before
    // OpenSSL sees it.
    if (cipherText.isEmpty() || cipherText.size() % 16 != 0) {
        setError(error, QStringLiteral("enciphered template length is not a whole number of blocks"));
        return std::nullopt;
    }
    // A wrong key or bad padding shows up as a failed final step and an empty optional.
    auto plain = runCipher(cipherText, deriveKeyIv(container.mid(2, seedLength)), false);
    if (!plain) {
        setError(error, QStringLiteral("enciphered template could not be deciphered"));
    }
    return plain;
}

QString xmlEncryption(const QString &path, QString *error)
{
    QByteArray plain;
    if (!readAll(path, &plain, error)) {
        return {};
    }
    // The seed comes from the current time, so the same file enciphered at different milliseconds
    // gives different bytes.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Overwrites the source itself; on failure the plain file is left as it was.
    if (!writeAtomically(path, encipher(plain, seedForTime(now)), error)) {
        return {};
    }
    return path;
}

QString xmlDecryption(const QString &source, const QString &target, QString *error)
{
    QByteArray container;
    if (!readAll(source, &container, error)) {
        return {};
    }
    const auto plain = decipher(container, error);
    if (!plain) {
        return {};
    }
    // QSaveFile replaces an existing target in one step.
    if (!writeAtomically(target, *plain, error)) {
        return {};
    }
    LogUtil::d(lcEditor(),
               QStringLiteral("解密前文件路径：") + source + QLatin1Char('\n')
                   + QStringLiteral("解密后文件路径：") + target);
    return target;
}

} // namespace zuno::editor::EncryptUtils

namespace zuno::editor::StringExt {

namespace {

// Index of the last "." of the last path segment, or -1.
qsizetype extensionStart(const QString &path)
{
    // Both separator kinds count, so a dot in a directory name is not taken as an extension:
    // "a.b/c" gives -1.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                                     path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? dot : -1;
}

} // namespace

bool isEncryptFile(const QString &path)
{
    const qsizetype dot = extensionStart(path);
    // Example: "x.tkvqs" counts as encrypted, but "tkvqs.d/x" does not, since the match must lie
    // in the extension.
    return dot >= 0 && path.mid(dot).contains(QLatin1String("tkvqs"));
}

QString toDecryptFilePath(const QString &path)
{
    const qsizetype dot = extensionStart(path);
    if (dot < 0) {
        return path;
    }
    // Only the last occurrence is renamed, and only when it lies inside the extension: "x.tkvqs"
    // becomes "x.tkvq".
    const qsizetype at = path.lastIndexOf(QLatin1String("tkvqs"));
    if (at < dot) {
        return path;
    }
    QString out = path;
    out.replace(at, 5, QStringLiteral("tkvq"));
    return out;
}

} // namespace zuno::editor::StringExt
