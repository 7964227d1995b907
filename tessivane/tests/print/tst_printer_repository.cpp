/*
 * Tests the printer repository against a fresh local store and a fake backend for every test
 * function. init builds the fixture, backend, store and repository in that order, and cleanup
 * tears them down in reverse, so the repository never outlives the store it writes to. The record
 * tests adopt printers through saveRecordIfNotExist and read them back through allRecords. They
 * check that each identity keeps one record, that deleting needs a matching identity, and that an
 * unknown connect type reads as usb. The catalogue tests queue a canned reply at the models path
 * and compare the model names, or the failure, with the page and size the request asked for.
 */
#include "await_task.h"
#include "fake_backend.h"
#include "local_store_fixture.h"
#include "print_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>

#include <printing/printer_repository.h>
#include <model/local/local_store.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;
using fake::FakeReply;

namespace {


// Builds a Bluetooth record as a scan would find it, with its identity equal to its remote id; its
// id is left unset here, and the ids of stored records are compared later.
PrinterRecordEntity found(const QString &remoteId, const QString &name)
{
    PrinterRecordEntity record;
    record.identity = remoteId;
    record.remoteId = remoteId;
    record.name = name;
    record.connectType = ConnectType::Ble;
    return record;
}

// Flattens records to "identity=name" strings, such as {"AA:01=ZT410_1", "AA:02=ZC58_2"}, so one
// QCOMPARE checks both the order and the content.
QStringList describe(const QList<PrinterRecordEntity> &records)
{
    QStringList out;
    for (const PrinterRecordEntity &r : records) {
        out.append(r.identity + u'=' + r.name);
    }
    return out;
}

// Fills every field a catalogue entry carries: text fields empty, numeric ones 0, and head width,
// print mode and dpi as numeric strings. A row below changes print_head_width to "384.5", and that
// single entry makes the whole list end in a ParseException.
QJsonObject modelEntry(int id, const QString &name)
{
    QJsonObject entry;
    for (const char *key : {"app_code",
                            "printer_type",
                            "sn_rules",
                            "printer_preview",
                            "paper_type",
                            "loading_position",
                            "mall_link",
                            "feats",
                            "remark",
                            "update_time",
                            "bluetooth_name",
                            "creation_dimension",
                            "refer_to_printer",
                            "print_head_width_mm"}) {
        entry.insert(QString::fromLatin1(key), QString());
    }
    for (const char *key : {"is_check",
                            "is_compress",
                            "subcontract_size",
                            "is_encipher",
                            "print_paper_width",
                            "is_two_tone",
                            "command_version",
                            "paper_length",
                            "label_learning",
                            "pre_detective_learning",
                            "print_self_page",
                            "restore_factory",
                            "tearing_mode",
                            "is_electric_quantity",
                            "is_printer_info",
                            "sort",
                            "create_time",
                            "create_uid"}) {
        entry.insert(QString::fromLatin1(key), 0);
    }
    entry.insert("model_id", id);
    entry.insert("model_name", name);
    entry.insert("print_head_width", "384");
    entry.insert("print_mode", "2");
    entry.insert("dpi", "203");
    entry.insert("params", QJsonArray());
    entry.insert("other_params", QJsonArray());
    return entry;
}

} // namespace

class PrinterRepositoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalStoreFixture> m_fixture;
    std::unique_ptr<test::FakeBackend> m_backend;
    std::shared_ptr<LocalStore> m_store;
    std::unique_ptr<PrinterRepository> m_repository;

    QList<PrinterRecordEntity> all() { return test::await(m_repository->allRecords()); }

private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, so no records or queued
    // replies carry over from one test to the next.
    void init()
    {
        m_fixture = std::make_unique<LocalStoreFixture>();
        m_backend = std::make_unique<test::FakeBackend>();
        m_store = m_fixture->openStore();
        m_repository = std::make_unique<PrinterRepository>(m_store, m_backend->businessService());
    }
    void cleanup()
    {
        // The repository goes first because it holds a shared pointer to the store and was built
        // from the backend's business service.
        m_repository.reset();
        m_store.reset();
        m_backend.reset();
        m_fixture.reset();
    }

    // Adopting a printer again (its name changed meanwhile) leaves the first record as it was.
    void oneRecordPerIdentityKeepingTheFirstName()
    {
        test::await(m_repository->saveRecordIfNotExist(found("AA:01", "ZT410_1")));
        test::await(m_repository->saveRecordIfNotExist(found("AA:02", "ZC58_2")));
        // This is the same identity with a new name; the expected list below shows that the stored
        // name stays "ZT410_1" and no second record appears.
        test::await(m_repository->saveRecordIfNotExist(found("AA:01", "Renamed")));
        const QList<PrinterRecordEntity> records = all();
        QCOMPARE(describe(records), QStringList({"AA:01=ZT410_1", "AA:02=ZC58_2"}));
        // Ids grow in insertion order, and allRecords lists the records in that order.
        QVERIFY(records[0].id < records[1].id);
        QCOMPARE(toString(records[0].connectType), toString(ConnectType::Ble));
        QCOMPARE(test::await(m_repository->getFirstWithIdentity("AA:02"))->name, QStringLiteral("ZC58_2"));
        // The identity lookup is case-sensitive: "aa:02" finds nothing even though "AA:02" is
        // stored.
        QVERIFY(!test::await(m_repository->getFirstWithIdentity("aa:02")));
    }

    // Two adoptions of one printer at once (both dialogs, a double click): still one record.
    void concurrentAdoptionsLeaveOneRecord()
    {
        // QCoro tasks start when they are created, so both saves are under way before either is
        // awaited; the store must still end with the first name only.
        QCoro::Task<> first = m_repository->saveRecordIfNotExist(found("BB:01", "first"));
        QCoro::Task<> second = m_repository->saveRecordIfNotExist(found("BB:01", "second"));
        test::await(std::move(first));
        test::await(std::move(second));
        QCOMPARE(describe(all()), QStringList({"BB:01=first"}));
    }

    void deleteOnlyWhenTheIdentityIsStored()
    {
        test::await(m_repository->saveRecordIfNotExist(found("CC:01", "one")));
        test::await(m_repository->saveRecordIfNotExist(found("CC:02", "two")));
        PrinterRecordEntity stranger = found("CC:09", "stranger");
        // The id matches a stored record but the identity does not, so deletePrinter must not
        // delete by id alone and the count stays 2.
        stranger.id = all().at(0).id; // the id of a stored record, but an identity nobody has
        test::await(m_repository->deletePrinter(stranger));
        QCOMPARE(all().size(), 2);

        test::await(m_repository->deletePrinter(all().at(0)));
        QCOMPARE(describe(all()), QStringList({"CC:02=two"}));
    }

    // A byte other than 0, 1 and 2 (a newer version, a damaged file) reads as usb.
    void unknownConnectTypeReadsAsUsb()
    {
        test::await(m_repository->saveRecordIfNotExist(found("DD:01", "p")));
        // Writes 7 straight into the connectType column, past the repository, so that the next
        // read meets a value outside 0 to 2.
        test::await(m_store->run([](QSqlDatabase &db) {
            QSqlQuery query(db);
            if (!query.exec(
                    QStringLiteral("UPDATE \"PrinterRecordEntity\" SET \"connectType\" = 7"))) {
                throw std::runtime_error("the record could not be changed");
            }
        }));
        QCOMPARE(toString(all().at(0).connectType), toString(ConnectType::Usb));
    }

    // `expected`: the model names read, or the failure.
    void catalogueRequest_data()
    {
        // Each row pairs a canned reply with the expected text: the comma-joined names, "" when no
        // models come back, or the failure text outcomeOf gives.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("expected");
        const QJsonArray two{modelEntry(1, "P1"), modelEntry(2, "P2")};
        QJsonObject bad = modelEntry(3, "P3");
        bad.insert("print_head_width", "384.5");
        QTest::newRow("list") << FakeReply::envelope(200, "ok", two) << "P1,P2";
        QTest::newRow("empty list") << FakeReply::envelope(200, "ok", QJsonArray()) << "";
        // A data field that is not a list, like a missing one below, reads as no models rather
        // than a failure.
        QTest::newRow("data not a list")
            << FakeReply::envelope(200, "ok", QJsonObject{{"a", 1}}) << "";
        QTest::newRow("no data") << FakeReply::envelope(200, "ok") << "";
        QTest::newRow("one bad entry fails the list")
            << FakeReply::envelope(200, "ok", QJsonArray{modelEntry(1, "P1"), bad})
            << "ParseException";
        QTest::newRow("service error")
            << FakeReply::envelope(500, "busy") << "ApiResponseException 500 busy";
    }
    void catalogueRequest()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, expected);
        // The reply is queued before the call so that the repository's one request receives it.
        m_backend->service().queueReply(modelsPath, reply);
        // The coroutine lambda captures nothing and takes the repository as a parameter, so its
        // body does not depend on the lambda object staying alive after the first suspension.
        auto call = [](PrinterRepository *repository) -> QCoro::Task<QString> {
            QCoro::Task<QList<PrinterModelData>> fetching = repository->getPrinterModels();
            const QList<PrinterModelData> models = co_await fetching;
            QStringList names;
            for (const PrinterModelData &m : models) {
                names.append(m.modelName);
            }
            co_return names.join(u',');
        };
        QCOMPARE(test::outcomeOf(call(m_repository.get())), expected);
        // Exactly one request goes out, for page 1 with size 10000, so the whole catalogue is
        // asked for in a single page.
        const auto sent = m_backend->service().requestsTo(modelsPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json.value("page").toInteger(), 1);
        QCOMPARE(sent.first().json.value("size").toInteger(), 10000);
    }

    // What a trial run against the fake service gets: the shipped models, each with a picture
    // the service serves.
    void fakeServiceAnswersWithTheShippedModels()
    {
        // The sample routes serve the shipped catalogue; the count of 6 and the first name
        // "ZT-410" depend on that set.
        m_backend->service().addSampleRoutes();
        const QList<PrinterModelData> models = test::await(m_repository->getPrinterModels());
        QCOMPARE(models.size(), 6);
        QCOMPARE(models.first().modelName, QStringLiteral("ZT-410"));
        for (const PrinterModelData &model : models) {
            const QUrl picture(model.printerPreview);
            // Each preview URL must lie under the fake service's base URL, so the download below
            // is answered locally.
            QVERIFY2(picture.toString().startsWith(m_backend->service().baseUrl().toString()),
                     qPrintable(picture.toString()));
            QNetworkAccessManager network;
            QNetworkReply *reply = network.get(QNetworkRequest(picture));
            // QTRY_VERIFY runs the event loop until the reply finishes, up to its default timeout
            // of five seconds.
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            // The body must decode as a PNG; an empty or non-image answer gives a null QImage.
            QVERIFY(!QImage::fromData(reply->readAll(), "PNG").isNull());
            delete reply;
        }
    }
};

// Starts a QCoreApplication with no widgets, whose event loop still drives the network replies and
// the coroutines.
QTEST_GUILESS_MAIN(PrinterRepositoryTest)
#include "tst_printer_repository.moc"
