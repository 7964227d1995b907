/*
 * Exercises the local SQLite store and what sits on it: the schema version check, opening one
 * LocalStore per folder, jobs run through LocalStore::run, and the client, printer-record and
 * template collections. Each test builds its own LocalStoreFixture, and test::await waits for each
 * returned task so results can be compared in order. LocalClientStore keeps users in the database
 * but their tokens in a CredentialStore, so several tests scan the raw files to show the secrets
 * are absent. execOnFile writes rows through a separate connection to imitate data written by
 * other code.
 */
#include "await_task.h"
#include "exception/app_exception.h"
#include "local_store_fixture.h"
#include "model/local/cache_util.h"
#include "model/local/client_collection.h"
#include "model/local/credential_store.h"
#include "model/local/local_client_store.h"
#include "model/local/local_store.h"
#include "model/local/printer_record_collection.h"
#include "model/local/template_collection.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tessivane;

namespace {

// Derives userId and token from the id and name, e.g. client(12, "ann", t) has userId "1012" and
// token "token-of-ann", so a test can tell which save a stored row came from.
ClientEntity client(qint64 clientId, const QString &username, const QDateTime &updateTime)
{
    ClientEntity c;
    c.clientId = clientId;
    c.userId = QString::number(clientId + 1000);
    c.username = username;
    c.token = QStringLiteral("token-of-") + username;
    c.updateTime = updateTime;
    return c;
}

QStringList usernames(const QList<ClientEntity> &clients)
{
    QStringList names;
    for (const ClientEntity &c : clients) {
        names.append(c.username);
    }
    return names;
}

// Runs SQL on the database file with a connection of the test's own, as another program would.
void execOnFile(const QString &file, const QStringList &statements)
{
    // The inner block destroys the QSqlDatabase handle before removeDatabase, so the connection is
    // no longer in use when Qt removes it.
    const QString name = QStringLiteral("raw");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(sql));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class LocalStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only versions 1 and 2 are accepted; a missing db_version setting is treated as 1, and any
    // other value fails with a message naming it.
    void versionCheck_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");
        QTest::newRow("absent counts as 1") << QVariant() << QString();
        QTest::newRow("1") << QVariant(1) << QString();
        QTest::newRow("2") << QVariant(2) << QString();
        QTest::newRow("0") << QVariant(0) << "Unknown version: 0";
        QTest::newRow("-1") << QVariant(-1) << "Unknown version: -1";
        QTest::newRow("3") << QVariant(3) << "Unknown version: 3";
    }
    void versionCheck()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        LocalStoreFixture fixture;
        // An invalid QVariant row leaves the setting unwritten rather than storing an empty value.
        if (stored.isValid()) {
            fixture.setRawSetting(QStringLiteral("db_version"), stored);
        }
        try {
            // Passing rows expect no exception and an empty error; failing rows must throw
            // StoreException with exactly the listed message.
            test::await(performMigrationIfNeeded());
            QVERIFY2(error.isEmpty(), "the version passed");
        } catch (const StoreException &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void firstStartMakesFolderAndEmptyCollections()
    {
        LocalStoreFixture fixture;
        // The folder must not exist yet, so the check after openStore shows that opening creates
        // it and default.sqlite.
        QVERIFY(!QDir(fixture.databaseFolder()).exists());
        std::shared_ptr<LocalStore> store = fixture.openStore();
        QVERIFY(QFile::exists(fixture.databaseFolder() + QStringLiteral("/default.sqlite")));
        // All three collections are counted inside one run job, which hands the callback the
        // store's connection.
        const auto counts = test::await(store->run([](QSqlDatabase &db) {
            return QList<qsizetype>{ClientCollection::all(db).size(),
                                    PrinterRecordCollection::all(db).size(),
                                    TemplateCollection::all(db).size()};
        }));
        QCOMPARE(counts, (QList<qsizetype>{0, 0, 0}));
        // The journal mode is read back through the same connection; wal means writes also go to a
        // write-ahead log beside the file, which the secrets test scans too.
        const auto mode = test::await(store->run([](QSqlDatabase &db) {
            QSqlQuery query(QStringLiteral("PRAGMA journal_mode"), db);
            return query.next() ? query.value(0).toString() : QString();
        }));
        QCOMPARE(mode, QStringLiteral("wal"));
    }

    // Two handles on one file would each believe they own it; the second is refused until the
    // first is gone, and what the first stored is there for the next one.
    void oneHandlePerFolderAndRecordsSurviveIt()
    {
        LocalStoreFixture fixture;
        std::shared_ptr<LocalStore> store = fixture.openStore();
        TemplateData data;
        data.name = QStringLiteral("Kept");
        const qint64 id = test::await(
            store->run([data](QSqlDatabase &db) { return TemplateCollection::put(db, data); }));
        // While store is alive, a second open on the same folder throws.
        QVERIFY_THROWS_EXCEPTION(StoreException, fixture.openStore());
        // Dropping the last shared pointer closes the store and frees the folder for the next
        // open.
        store.reset();
        store = fixture.openStore();
        const QList<TemplateData> all = test::await(
            store->run([](QSqlDatabase &db) { return TemplateCollection::all(db); }));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, id);
        QCOMPARE(all.first().name, QStringLiteral("Kept"));
    }

    void damagedFileIsRefused()
    {
        LocalStoreFixture fixture;
        QVERIFY(QDir().mkpath(fixture.databaseFolder()));
        QFile file(fixture.databaseFolder() + QStringLiteral("/default.sqlite"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' are not a valid SQLite file, so opening must throw.
        file.write(QByteArray(8192, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(StoreException, fixture.openStore());
        // The refused folder is not left marked as open.
        QVERIFY(file.remove());
        // With the file gone a new open must succeed, which shows the failed open released the
        // folder.
        QVERIFY(fixture.openStore());
    }

    // A job that fails half-way stores nothing of what it did before the failure.
    void failedJobLeavesTheRecordsAsTheyWere()
    {
        LocalStoreFixture fixture;
        std::shared_ptr<LocalStore> store = fixture.openStore();
        TemplateData data;
        data.name = QStringLiteral("Half");
        // The put and the throw run in one job; the exception comes back through await and the put
        // is undone, as the empty list below shows.
        QVERIFY_THROWS_EXCEPTION(AppException, test::await(store->run([data](QSqlDatabase &db) {
                                     TemplateCollection::put(db, data);
                                     throw AppException(QStringLiteral("failed after the put"));
                                 })));
        const QList<TemplateData> all = test::await(
            store->run([](QSqlDatabase &db) { return TemplateCollection::all(db); }));
        QVERIFY(all.isEmpty());
    }

    void sameClientIdReplaces()
    {
        LocalStoreFixture fixture;
        // MemoryCredentialStore holds tokens in memory for the life of the shared object, so the
        // test needs no keyring.
        LocalClientStore clients(fixture.openStore(), std::make_shared<MemoryCredentialStore>());
        const QDateTime t0 = QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00.000"),
                                                   Qt::ISODateWithMs);
        // Saves ids 12, 13 and then 12 again, each one minute later than the one before.
        test::await(clients.saveClient(client(12, QStringLiteral("first"), t0)));
        test::await(clients.saveClient(client(13, QStringLiteral("other"), t0.addSecs(60))));
        test::await(clients.saveClient(client(12, QStringLiteral("again"), t0.addSecs(120))));
        const QList<ClientEntity> stored = test::await(clients.getLocalClientList());
        // The list is newest updateTime first: the resaved 12 at t0+120s comes before 13 at
        // t0+60s, and only one row is left for id 12, holding the later name, time and token.
        QCOMPARE(usernames(stored), (QStringList{"again", "other"}));
        QCOMPARE(stored.first().clientId, 12);
        QCOMPARE(stored.first().updateTime, t0.addSecs(120));
        QCOMPARE(stored.first().token, QStringLiteral("token-of-again"));
    }

    void storedClientKeepsEveryFieldButThePassword()
    {
        LocalStoreFixture fixture;
        LocalClientStore clients(fixture.openStore(), std::make_shared<MemoryCredentialStore>());
        ClientEntity full = client(7, QStringLiteral("ann"), QDateTime::currentDateTime());
        full.password = QStringLiteral("typed password");
        full.userType = 2;
        full.address = QStringLiteral("Road 1");
        full.score = -5;
        full.registerTime = 1714550400;
        full.thirdType = 3;
        // Both optional states are covered: email and outUserId absent, headPic present but empty,
        // so the store must keep "none" and "empty" apart.
        full.email = std::nullopt;
        full.headPic = QStringLiteral(""); // empty, not none
        full.province = 11;
        full.city = 1101;
        full.outUserId = std::nullopt;
        full.phone = QStringLiteral("13800000000");
        test::await(clients.saveClient(full));
        const QList<ClientEntity> stored = test::await(clients.getLocalClientList());
        QCOMPARE(stored.size(), 1);
        // Only the password is dropped on save; every other field, including the negative score,
        // must compare equal.
        ClientEntity expected = full;
        expected.password.clear();
        QCOMPARE(stored.first(), expected);
        QVERIFY(stored.first().headPic.has_value());
        QVERIFY(!stored.first().outUserId.has_value());
    }

    // The token and the password are secrets: whatever happens at sign-in, neither may reach the
    // database files (write-ahead log included) or the settings file.
    void secretsNeverReachTheFiles()
    {
        LocalStoreFixture fixture;
        const QString token = QStringLiteral("tok-5f1e9a-SECRET");
        const QString password = QStringLiteral("pw-typed-42");
        const QString username = QStringLiteral("visible-name-77");
        auto credentials = std::make_shared<MemoryCredentialStore>();
        {
            LocalClientStore clients(fixture.openStore(), credentials);
            ClientEntity signedIn = client(12, username, QDateTime::currentDateTime());
            signedIn.token = token;
            signedIn.password = password;
            test::await(clients.saveClient(signedIn));
            // Sign-in state is written as at a real sign-in, so whatever it stores is covered by
            // the scan below.
            CacheUtil::setLoginClientId(12);
            CacheUtil::setAutoLoginState(true);
            // The token still comes back in the list, supplied by the credential store.
            QCOMPARE(test::await(clients.getLocalClientList()).first().token, token);

            const QByteArray files = LocalStoreFixture::contentsOfFilesUnder(fixture.path({}));
            // Finding the visible username proves the scan read the stored rows, so the absence
            // checks below mean something.
            QVERIFY2(files.contains(username.toUtf8()), "the files were not read");
            QVERIFY(!files.contains(token.toUtf8()));
            QVERIFY(!files.contains(password.toUtf8()));
        }
        // After the store is closed (log folded into the file) nothing has surfaced either.
        const QByteArray closed = LocalStoreFixture::contentsOfFilesUnder(fixture.path({}));
        QVERIFY(closed.contains(username.toUtf8()));
        QVERIFY(!closed.contains(token.toUtf8()));
        QVERIFY(!closed.contains(password.toUtf8()));

        // The token comes back from the credential store alone; without it the user is still
        // listed but the sign-in cannot be restored.
        LocalClientStore keyring(fixture.openStore(), credentials);
        // The same credentials object is passed to the new store, so the token returns even though
        // the database never held it.
        QCOMPARE(test::await(keyring.getLocalClientList()).first().token, token);
    }

    void noKeyringMeansNoRestoredSignIn()
    {
        LocalStoreFixture fixture;
        {
            LocalClientStore clients(fixture.openStore(), std::make_shared<MemoryCredentialStore>());
            // An empty QDateTime is enough, since this test cares only about the token.
            test::await(clients.saveClient(client(12, QStringLiteral("ann"), {})));
        }
        // A fresh MemoryCredentialStore has no entry for the earlier token, so the user is listed
        // with an empty token.
        LocalClientStore nextStart(fixture.openStore(), std::make_shared<MemoryCredentialStore>());
        const QList<ClientEntity> stored = test::await(nextStart.getLocalClientList());
        QCOMPARE(usernames(stored), QStringList{"ann"});
        QVERIFY(stored.first().token.isEmpty());
    }

    // Without a keyring (no session bus answers) secrets are kept for the run only.
    void noKeyringFallsBackToMemory()
    {
        // Pointing the session bus at a path that does not exist makes the keyring unreachable, so
        // openCredentialStore must return a MemoryCredentialStore; the variable stays set for the
        // rest of this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessivane-test-bus");
        const std::shared_ptr<CredentialStore> store = test::await(openCredentialStore());
        QVERIFY(std::dynamic_pointer_cast<MemoryCredentialStore>(store));
        // A write and a read under s and k show the fallback works as a store; value_or turns a
        // missing secret into an empty string, which would fail the compare.
        test::await(
            store->writeSecret(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(test::await(store->readSecret(QStringLiteral("s"), QStringLiteral("k")))
                     .value_or(QString()),
                 QStringLiteral("v"));
    }

    void printerRecords()
    {
        LocalStoreFixture fixture;
        std::shared_ptr<LocalStore> store = fixture.openStore();
        PrinterRecordEntity first;
        first.identity = QStringLiteral("AA:BB");
        first.remoteId = QStringLiteral("AA:BB");
        first.name = QStringLiteral("P1");
        first.connectType = ConnectType::Ble;
        // second differs from first only by the case of its identity, so the look-up below shows
        // identity matching is case-sensitive.
        PrinterRecordEntity second = first;
        second.identity = QStringLiteral("aa:bb");
        const auto ids = test::await(store->run([first, second](QSqlDatabase &db) {
            return QList<qint64>{PrinterRecordCollection::put(db, first),
                                 PrinterRecordCollection::put(db, second)};
        }));
        // Ids rise with each put, so the second put has the larger id.
        QVERIFY(ids.at(0) < ids.at(1));
        const auto found = test::await(store->run([](QSqlDatabase &db) {
            return PrinterRecordCollection::firstWithIdentity(db, QStringLiteral("aa:bb"));
        }));
        QVERIFY(found);
        QCOMPARE(found->id, ids.at(1));
        PrinterRecordEntity expected = second;
        expected.id = ids.at(1);
        // The found record equals second plus its new id, so every field round-trips.
        QCOMPARE(*found, expected);

        PrinterRecordEntity renamed = *found;
        renamed.name = QStringLiteral("P2");
        const auto all = test::await(store->run([renamed](QSqlDatabase &db) {
            // renamed carries its stored id, so this put updates that record in place; the count
            // of 2 below shows no third one was added.
            PrinterRecordCollection::put(db, renamed);
            // Removing an id that is not stored returns false rather than throwing.
            const bool removed = PrinterRecordCollection::remove(db, 9999);
            return std::make_pair(PrinterRecordCollection::all(db), removed);
        }));
        // These two come back in ascending id order: the untouched AA:BB first, then the renamed
        // one.
        QCOMPARE(all.first.size(), 2);
        QCOMPARE(all.first.at(0).identity, QStringLiteral("AA:BB"));
        QCOMPARE(all.first.at(1).name, QStringLiteral("P2"));
        QVERIFY(!all.second);
    }

    // Rows written by another version (a missing column, a code this version does not know) read
    // with the documented fall-backs instead of failing.
    void valuesOutsideTheirCodesReadAsFallBacks()
    {
        LocalStoreFixture fixture;
        // The store is opened once so the tables exist, then closed at once so the raw connection
        // can write.
        fixture.openStore().reset();
        // Each row carries only a key and an out-of-range code, or just the key, leaving every
        // other column unset.
        execOnFile(
            fixture.databaseFolder() + QStringLiteral("/default.sqlite"),
            {QStringLiteral(
                 "INSERT INTO \"TemplateData\" (\"id\", \"templateUnit\") VALUES (50, 7)"),
             QStringLiteral(
                 "INSERT INTO \"TemplateData\" (\"id\", \"templateUnit\") VALUES (51, 0)"),
             QStringLiteral(
                 "INSERT INTO \"PrinterRecordEntity\" (\"id\", \"connectType\") VALUES (3, 9)"),
             QStringLiteral("INSERT INTO \"ClientEntity\" (\"clientId\") VALUES (5)")});
        std::shared_ptr<LocalStore> store = fixture.openStore();
        const auto templates = test::await(
            store->run([](QSqlDatabase &db) { return TemplateCollection::all(db); }));
        QCOMPARE(templates.size(), 2);
        TemplateData expected;
        expected.id = 50;
        // A template with unit code 7 reads as a default TemplateData with only its id set, so an
        // unknown unit code falls back to the default unit.
        QCOMPARE(templates.at(0), expected);
        QVERIFY(templates.at(1).templateUnit == TemplateUnit::Inch);
        const auto printers = test::await(
            store->run([](QSqlDatabase &db) { return PrinterRecordCollection::all(db); }));
        // Connect type 9 reads as Usb, and the missing identity as empty text.
        QVERIFY(printers.first().connectType == ConnectType::Usb);
        QVERIFY(printers.first().identity.isEmpty());
        const auto clients = test::await(
            store->run([](QSqlDatabase &db) { return ClientCollection::all(db); }));
        // A client row with only its id reads missing numbers as ClientEntity::unsetNumber,
        // missing optional text as none, missing username as empty and a missing updateTime as the
        // epoch.
        QCOMPARE(clients.first().score, ClientEntity::unsetNumber);
        QCOMPARE(clients.first().city, ClientEntity::unsetNumber);
        QVERIFY(!clients.first().email.has_value());
        QVERIFY(clients.first().username.isEmpty());
        QCOMPARE(clients.first().updateTime.toMSecsSinceEpoch(), 0);
    }
};

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "tst_local_store.moc"
