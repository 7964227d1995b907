/*
 * Checks the template cipher from four sides: how a key and IV come from a seed, that its
 * containers interoperate with the openssl command both ways, that the file-level encrypt and
 * decrypt calls rewrite or replace files and leave the target alone on bad input, and how file
 * names mark an enciphered template. The tests rely on one container layout: one marker byte, one
 * seed-length byte, the seed, then AES-256-CBC cipher text whose length is always a whole number
 * of 16-byte blocks. Only the openssl test needs an external program, and it skips when the
 * command is absent.
 */
#include <test_files.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zuno::editor;

namespace {


// Runs `openssl enc -aes-256-cbc` with the given key and IV over a file.
QByteArray openssl(bool decrypt, const EncryptUtils::KeyIv &k, const QString &in, const QString &out)
{
    QProcess p;
    // The key and IV go to openssl as hex through -K and -iv, with no password or salt, so the
    // command uses exactly the derived 32-byte key and 16-byte IV.
    QStringList args{QStringLiteral("enc"), decrypt ? QStringLiteral("-d") : QStringLiteral("-e"),
                     QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                     QString::fromLatin1(k.key.toHex()), QStringLiteral("-iv"),
                     QString::fromLatin1(k.iv.toHex()), QStringLiteral("-in"), in,
                     QStringLiteral("-out"), out};
    p.start(QStringLiteral("openssl"), args);
    // On a timeout or a nonzero exit, the stderr text comes back behind a fixed prefix. A QCOMPARE
    // against the plain text then fails and prints the reason instead of an empty array.
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        return QByteArray("openssl failed: ") + p.readAllStandardError();
    }
    return readFile(out);
}

} // namespace

class EncryptUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyAndIvFromSeed()
    {
        // Seed text is lowercase hex; key is the MD5 hex text of it; IV its first and last 8.
        const QByteArray seed = QByteArray::fromHex("00ff10ab");
        const QByteArray digest = QCryptographicHash::hash("00ff10ab", QCryptographicHash::Md5).toHex();
        // Worked: the 4 bytes print as the 8-character text "00ff10ab". Its MD5 hex text has 32
        // characters and is used as the key as it is. The IV is characters 0–7 followed by 24–31
        // of that same text, 16 bytes.
        const auto k = EncryptUtils::deriveKeyIv(seed);
        QCOMPARE(k.key, digest);
        QCOMPARE(k.key.size(), 32);
        QCOMPARE(k.iv, digest.left(8) + digest.right(8));
        // The time seed is the raw 20-byte SHA-1 of the decimal millisecond text, not its hex.
        QCOMPARE(EncryptUtils::seedForTime(1700000000123),
                 QCryptographicHash::hash("1700000000123", QCryptographicHash::Sha1));
    }

    void interoperatesWithOpenssl_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("seedLength");
        // The sizes sit around the padding: an empty input still gives one block, exactly 16 bytes
        // gives two, and 1000 bytes gives 1008. The last row cuts the seed to 16 bytes to show the
        // length byte is honoured.
        QTest::newRow("empty") << QByteArray() << 20;
        QTest::newRow("one block exactly") << QByteArray("0123456789abcdef") << 20;
        QTest::newRow("template text") << QByteArray("<KvqLable><FileInfo>中文</FileInfo></KvqLable>") << 20;
        QTest::newRow("16-byte seed") << QByteArray(1000, 'x') << 16;
    }
    void interoperatesWithOpenssl()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, seedLength);
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            QSKIP("openssl command not installed");
        }
        QTemporaryDir dir;
        // seedForTime yields 20 bytes, so a seedLength of 20 keeps the whole hash.
        const QByteArray seed = EncryptUtils::seedForTime(42).left(seedLength);
        const auto keyIv = EncryptUtils::deriveKeyIv(seed);

        // Ours enciphered, the command deciphers.
        const QByteArray container = EncryptUtils::encipher(plain, seed);
        QCOMPARE(container.at(0), char(0x1A));
        QCOMPARE(int(uchar(container.at(1))), seedLength);
        QCOMPARE(container.mid(2, seedLength), seed);
        // Worked: "one block exactly" gives 2 + 20 + 2 × 16 = 54 bytes. The 1000-byte row gives 2
        // + 16 + 1008 = 1026.
        QCOMPARE(container.size(), 2 + seedLength + (plain.size() / 16 + 1) * 16);
        // Only the cipher text after marker, length byte and seed goes to openssl, which knows
        // nothing of the header.
        QVERIFY(writeFile(dir.filePath("ct"), container.mid(2 + seedLength)));
        QCOMPARE(openssl(true, keyIv, dir.filePath("ct"), dir.filePath("pt")), plain);

        // The command enciphered, ours deciphers (with another marker byte: it is not checked).
        QVERIFY(writeFile(dir.filePath("plain"), plain));
        const QByteArray cipherText = openssl(false, keyIv, dir.filePath("plain"), dir.filePath("ct2"));
        QVERIFY(!cipherText.startsWith("openssl failed"));
        // Rebuilt by hand with a zero marker. decipher takes the seed length from byte 1 and
        // derives the key from the seed itself.
        const QByteArray foreign = QByteArray(1, '\x00') + char(seedLength) + seed + cipherText;
        QCOMPARE(EncryptUtils::decipher(foreign), std::optional<QByteArray>(plain));
    }

    void fileRoundTripReplacesTarget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.tkvqs");
        const QString target = dir.filePath("t.tkvq");
        const QByteArray plain("<KvqLable/>");
        QVERIFY(writeFile(path, plain));
        // The old target is longer than the result, so a write that only overwrote its start would
        // leave a tail and fail the final comparison.
        QVERIFY(writeFile(target, "old longer content that must go"));
        QCOMPARE(EncryptUtils::xmlEncryption(path), path);
        // Worked: "<KvqLable/>" is 11 bytes and pads to one 16-byte block. With the 2-byte header
        // and the 20-byte time seed, the file is 38 bytes.
        QCOMPARE(readFile(path).size(), 2 + 20 + 16);
        QCOMPARE(EncryptUtils::xmlDecryption(path, target), target);
        QCOMPARE(readFile(target), plain);
    }

    void badContainersFailWithoutTouchingTarget_data()
    {
        QTest::addColumn<QByteArray>("container");
        // "hello template" is 14 bytes, so the good container is 2 + 20 + 16 = 38 bytes.
        const QByteArray good = EncryptUtils::encipher("hello template", EncryptUtils::seedForTime(7));
        QTest::newRow("empty file") << QByteArray();
        // The length byte announces a 20-byte seed, but nothing follows it.
        QTest::newRow("header only") << QByteArray("\x1a\x14", 2);
        // The length byte points far past the three bytes that remain.
        QTest::newRow("seed longer than file") << QByteArray("\x1a" "P" "abc", 5);
        QTest::newRow("not whole blocks") << good.left(good.size() - 3);
        // 22 bytes is the header plus the whole 20-byte seed, leaving no cipher text at all.
        QTest::newRow("no cipher text") << good.left(22);
        QByteArray wrongSeed = good;
        // The seed occupies bytes 2 to 21, so byte 5 changes the seed and with it the derived key.
        wrongSeed[5] = char(wrongSeed[5] ^ 0x55); // another key: padding check fails
        QTest::newRow("wrong key") << wrongSeed;
    }
    void badContainersFailWithoutTouchingTarget()
    {
        QFETCH(QByteArray, container);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("in.tkvqs"), container));
        QVERIFY(writeFile(dir.filePath("out.tkvq"), "keep"));
        QString error;
        // A failure is an empty return together with error text. The target must still hold
        // "keep", so nothing is written before the decipher succeeds.
        QCOMPARE(EncryptUtils::xmlDecryption(dir.filePath("in.tkvqs"), dir.filePath("out.tkvq"), &error),
                 QString());
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(dir.filePath("out.tkvq")), QByteArray("keep"));
    }

    void missingFilesFail()
    {
        QTemporaryDir dir;
        QString error;
        QCOMPARE(EncryptUtils::xmlEncryption(dir.filePath("none.tkvq"), &error), QString());
        QVERIFY(!error.isEmpty());
        QCOMPARE(EncryptUtils::xmlDecryption(dir.filePath("none.tkvqs"), dir.filePath("x"), &error),
                 QString());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("plainPath");
        // isEncryptFile looks only at the last suffix of the file name. toDecryptFilePath drops
        // the trailing s of that suffix and returns every other path unchanged.
        QTest::newRow("container") << "/data/t/a.tkvqs" << true << "/data/t/a.tkvq";
        QTest::newRow("plain") << "/data/t/a.tkvq" << false << "/data/t/a.tkvq";
        QTest::newRow("folder with the extension")
            << "/data/x.tkvqs/a.tkvq" << false << "/data/x.tkvqs/a.tkvq";
        // Only the final suffix changes, a folder named after the extension stays.
        QTest::newRow("folder and file") << "/data/x.tkvqs/a.tkvqs" << true << "/data/x.tkvqs/a.tkvq";
        QTest::newRow("name contains it") << "/d/tkvqs_copy.tkvqs" << true << "/d/tkvqs_copy.tkvq";
        QTest::newRow("no extension") << "/d/tkvqs" << false << "/d/tkvqs";
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, encrypted);
        QFETCH(QString, plainPath);
        QCOMPARE(StringExt::isEncryptFile(path), encrypted);
        QCOMPARE(StringExt::toDecryptFilePath(path), plainPath);
    }
};

QTEST_GUILESS_MAIN(EncryptUtilsTest)
#include "tst_encrypt_utils.moc"
