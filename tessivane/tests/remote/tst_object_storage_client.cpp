// The object-storage client against the fake service's store: a small file in one request, a
// large one in parts of the part size with at most five on their way, the stored object the
// same bytes, and the failures: a token not granted, a lost part, an unreadable file, an
// unencrypted address elsewhere.
#include <await_task.h>
#include <fake_backend.h>

#include <fake_service/editor_samples.h>
#include <model/remote/object_storage_client.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

class ObjectStorageClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    QTemporaryDir m_dir;

    fake::EditorSamples &store() { return *fake::EditorSamples::of(m_backend->service()); }

    QString file(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        const QString path = m_dir.filePath(QStringLiteral("file_%1.bin").arg(size));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    QByteArray bytesOf(const QString &path)
    {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

    QString token() { return store().grant().value("data").toString(); }

    /// What a put ended with: the key, or the error's text.
    QString outcome(ObjectStorageClient &client, const QString &path, const QString &key, const QString &token)
    {
        try {
            return await(client.put(path, key, token));
        } catch (const ObjectStorageException &e) {
            return QStringLiteral("ObjectStorageException: ") + e.message();
        }
    }

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->service().addSampleRoutes();
    }
    void cleanup() { m_backend.reset(); }

    // Up to one part: one request. Larger: init, the parts, complete; the parts numbered and
    // sized as the store requires, and the stored object the whole file.
    void storesTheFile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("parts");
        QTest::newRow("small") << qint64(1000) << 0;
        QTest::newRow("exactly one part") << qint64(4 * 1024 * 1024) << 0;
        QTest::newRow("one byte more") << qint64(4 * 1024 * 1024 + 4) << 2;
        QTest::newRow("9 MB") << qint64(9 * 1024 * 1024) << 3;
        QTest::newRow("30 MB") << qint64(30 * 1024 * 1024) << 8;
    }

    void storesTheFile()
    {
        QFETCH(qint64, size);
        QFETCH(int, parts);
        const QString path = file(size);
        // Each part is answered only after a while, so parts sent together are seen together
        // however slowly the store takes them in: the store shares this test's thread and takes
        // in 4 MB a part, which under the sanitizers on a machine loaded fifty deep took longer
        // than 3 s for five parts.
        store().partDelay = std::chrono::milliseconds(parts > 5 ? 10000 : 40);
        ObjectStorageClient client;
        QList<qint64> progress;
        const QString key = QStringLiteral("qv/5/excel/2024-05-06/1/book name+1.xlsx");
        qint64 told = 0;
        QString stored;
        try {
            stored = await(client.put(path, key, token(), [&](qint64 sent, qint64 total) {
                told = total;
                progress << sent;
            }));
        } catch (const ObjectStorageException &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(told, size);
        QCOMPARE(stored, key);
        QCOMPARE(store().objects.value(key), bytesOf(path));
        QCOMPARE(progress.last(), size);
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        auto &service = m_backend->service();
        QCOMPARE(service.requestsTo("storage/upload").size(), parts == 0 ? 1 : 0);
        QCOMPARE(service.requestsTo("storage/multipart/part").size(), parts);
        QCOMPARE(service.requestsTo("storage/multipart/complete").size(), parts == 0 ? 0 : 1);
        QVERIFY(store().mostPartsInFlight <= 5);
        if (parts > 5) {
            // Enough parts to keep five on their way, and never more.
            QCOMPARE(store().mostPartsInFlight, 5);
        }
        // The object is public at the grant's address followed by the key.
        QCOMPARE(store().objectUrl(key), m_backend->service().url("storage/files/" + key).toString());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("token not granted") << "token" << "refused the upload (401): upload token not valid";
        QTest::newRow("a lost part") << "part" << "refused part 2 (500): part 2 was lost";
        QTest::newRow("no file") << "file" << "Cannot read";
        QTest::newRow("plain http elsewhere") << "address" << "Refused an unencrypted connection";
        QTest::newRow("no address") << "none" << "No object storage address is set";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        ObjectStorageClient::Options options;
        if (kind == u"address") {
            options.baseUrl = QUrl("http://storage.example/");
        } else if (kind == u"none") {
            options.baseUrl = QUrl("nowhere");
        }
        ObjectStorageClient client(options);
        QString path = file(kind == u"part" ? 9 * 1024 * 1024 : 100);
        if (kind == u"part") {
            store().failPart = 2;
        } else if (kind == u"file") {
            path = m_dir.filePath("missing.bin");
        }
        const QString text = outcome(client, path, "k", kind == u"token" ? QStringLiteral("made-up") : token());
        QVERIFY2(text.startsWith("ObjectStorageException: ") && text.contains(expected), qPrintable(text));
        QVERIFY(!store().objects.contains("k"));
    }
};

QTEST_MAIN(ObjectStorageClientTest)
#include "tst_object_storage_client.moc"
