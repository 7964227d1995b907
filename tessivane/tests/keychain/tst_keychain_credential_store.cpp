/*
 * Runs the keychain credential store against a private session bus and keyring daemon that the
 * test starts itself. initTestCase points HOME and three XDG folders at a temporary home, starts
 * dbus-daemon, reads the bus address it prints, starts gnome-keyring-daemon unlocked with a
 * password written to its input, and polls until the secrets service is registered on that bus.
 * cleanupTestCase ends both processes. In between, the tests check that opening a store chooses
 * the keychain one and that secrets round-trip by service and key, non-ASCII text included.
 */
#include "await_task.h"
#include "exception/app_exception.h"
#include "model/local/credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;

class KeychainCredentialStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;

    // Resolves a program on PATH; qFatal ends the whole run when it is missing, because no test
    // here can run without both daemons.
    static QString program(const QString &name)
    {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            qFatal("%s is missing: run scripts/setup", qPrintable(name));
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A private session: the keyring files live in the temporary home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each of the four variables gets its own folder in the temporary home, set both in this
        // process through qputenv and in the environment handed to the daemons.
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            const QString dir = m_home.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(dir));
            // Owner-only rights, which the runtime folder is required to have; without them the
            // daemons may refuse or complain about the folder.
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(name), dir);
            qputenv(name, dir.toLocal8Bit());
        }
        m_bus.setProcessEnvironment(env);
        m_bus.start(program(QStringLiteral("dbus-daemon")),
                    {QStringLiteral("--session"),
                     QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        // --print-address=1 makes the daemon write its address to standard output, so the first
        // line read is the address.
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Set before this process first uses QDBusConnection::sessionBus, so this process connects
        // to the private bus and not to the user's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));

        m_keyring.setProcessEnvironment(env);
        m_keyring.start(program(QStringLiteral("gnome-keyring-daemon")),
                        {QStringLiteral("--foreground"),
                         QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted());
        // With --unlock the keyring daemon reads its password from standard input; closing the
        // write channel ends that input.
        m_keyring.write("keyring-test-password");
        m_keyring.closeWriteChannel();

        QElapsedTimer waited;
        waited.start();
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY(bus);
        // Polls every 50 ms until the secrets service is on the bus, failing after 20 seconds.
        while (!bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
            QVERIFY2(waited.elapsed() < 20000, "the keyring did not come up");
            QTest::qWait(50);
        }
    }

    void cleanupTestCase()
    {
        // The keyring goes first, then the bus; each gets 5 seconds to end after TERM before it is
        // killed.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void keyringIsChosenWhenOneAnswers()
    {
        // With the secrets service answering, opening the store must yield a
        // KeychainCredentialStore.
        const std::shared_ptr<CredentialStore> store = test::await(openCredentialStore());
        QVERIFY(std::dynamic_pointer_cast<KeychainCredentialStore>(store));
    }

    // Secrets are found by service and key, replaced in place and gone after a delete; keys that
    // hold nothing are no error.
    void secretsRoundTrip()
    {
        KeychainCredentialStore keychain;
        const QString service = QStringLiteral("Tessivane sign-in");
        // A key that was never written reads as an empty optional, not as an error.
        QVERIFY(!test::await(keychain.readSecret(service, QStringLiteral("12"))));
        test::await(keychain.writeSecret(service, QStringLiteral("12"), QStringLiteral("tok-1")));
        test::await(keychain.writeSecret(service, QStringLiteral("13"), QStringLiteral("tok-2")));
        // The same key under another service is a separate secret and must not be touched by
        // writes to key 12 of the sign-in service.
        test::await(keychain.writeSecret(QStringLiteral("Tessivane database"),
                                         QStringLiteral("12"),
                                         QStringLiteral("db-pw")));
        // A second write to key 12 replaces "tok-1" with "tok-3" rather than adding an entry.
        test::await(keychain.writeSecret(service, QStringLiteral("12"), QStringLiteral("tok-3")));
        QCOMPARE(test::await(keychain.readSecret(service, QStringLiteral("12"))).value_or(QString()),
                 QStringLiteral("tok-3"));
        QCOMPARE(test::await(keychain.readSecret(service, QStringLiteral("13"))).value_or(QString()),
                 QStringLiteral("tok-2"));
        QCOMPARE(test::await(keychain.readSecret(QStringLiteral("Tessivane database"),
                                                 QStringLiteral("12")))
                     .value_or(QString()),
                 QStringLiteral("db-pw"));

        test::await(keychain.deleteSecret(service, QStringLiteral("12")));
        QVERIFY(!test::await(keychain.readSecret(service, QStringLiteral("12"))));
        // Deleting a key that is already gone is no error, and key 13 stays.
        test::await(keychain.deleteSecret(service, QStringLiteral("12")));
        QCOMPARE(test::await(keychain.readSecret(service, QStringLiteral("13"))).value_or(QString()),
                 QStringLiteral("tok-2"));
    }

    // Non-ASCII secrets and keys survive (a database password may hold anything).
    void anyTextIsKept()
    {
        KeychainCredentialStore keychain;
        // Mixes escaped non-ASCII characters with a space, both quote marks and a backslash; the
        // key holds '@' and ':'.
        const QString secret = QStringLiteral("p\u00E4ss w\u00F6rd \u5BC6\u7801 \"'\\");
        test::await(keychain.writeSecret(QStringLiteral("Tessivane database"),
                                         QStringLiteral("12@db.example:3306"),
                                         secret));
        QCOMPARE(test::await(keychain.readSecret(QStringLiteral("Tessivane database"),
                                                 QStringLiteral("12@db.example:3306")))
                     .value_or(QString()),
                 secret);
    }
};

QTEST_GUILESS_MAIN(KeychainCredentialStoreTest)
#include "tst_keychain_credential_store.moc"
