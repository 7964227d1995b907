/*
 * Tests the printer dispatcher from start to finish. A Rig builds it over a fresh data directory,
 * a local store fixture, a fake web service and a simulated Bluetooth central. The Rig records
 * each state the dispatcher emits and timestamps the transitions that matter. The tests cover
 * where the model catalogue comes from, reconnecting the remembered printer, adopting and
 * disconnecting printers, and settings events writing their codes. They also check print jobs,
 * whose bytes the emulated printer decodes back into dots, and print previews that submit their
 * pages through the dispatcher. Each test makes its own Rig, and the Rig's destructor waits until
 * the dispatcher is released before the store and the fake service go away.
 */
#include "await_task.h"
#include "barcode_decode.h"
#include "fake_backend.h"
#include "fake_ble_central.h"
#include "local_store_fixture.h"
#include "print_fixture.h"

#include <zuno_protocol_communicator_ble/communicator/ble_communicator.h>
#include <zuno_image_processor/zuno_image_processor.h>
#include <zuno_protocol_handler/core/zuno_protocol_handler.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <feature/print/print/print_preview_bloc.h>
#include <printing/printer_manage_bloc.h>
#include <printing/printer_repository.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>
#include <util/dir_holder.h>

// Registering PrinterCmdType lets it be a QTest data column that QFETCH can read back.
Q_DECLARE_METATYPE(tessivane::PrinterCmdType)

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;
using fake::FakeReply;
using zuno::ble::BleAdapterState;
using zuno::protocol::ConnectionStatus;
using zuno::protocol::PrintAlign;
using zuno::protocol::testing::DecodedJob;
using zuno::protocol::testing::JobLanguage;
using namespace std::chrono_literals;

namespace {


// Each model has a name and a code string. The print tests pair these codes with the command set
// they expect; for example "T-ESC-CPCL" with "4,1" is expected to print as CPCL. "T-NONE" is
// expected to give no command set at all, so its jobs fail before any page is drawn.
const QList<PrinterModelData> testCatalogue = {
    model("T-TSPL", "2"),
    model("T-CPCL", "1"),
    model("T-ESC", "4"),
    model("T-ZPL", "3"),
    model("T-POLI", "5"),
    model("T-ESC-CPCL", "4,1"),
    model("T-NONE", "9"),
};

// Serialises each model through toJson into one compact JSON array, the same form the cache file
// is compared against. An empty list gives "[]", which the tests tell apart from having no cache
// file.
QByteArray catalogueText(const QList<PrinterModelData> &models)
{
    QJsonArray list;
    for (const PrinterModelData &m : models) {
        list.append(m.toJson());
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Keeps the catalogue order, so comparing two name lists also checks that a source kept its models
// in order.
QStringList names(const QList<PrinterModelData> &models)
{
    QStringList out;
    for (const PrinterModelData &m : models) {
        out.append(m.modelName);
    }
    return out;
}

// Right-aligned print on label or black-mark paper, LZO compression and binary image processing.
// The print tests check the right alignment as align code 2, or as an x offset that puts the
// page's right edge at 384.
PrintSettings labelSettings(int copies = 1)
{
    return PrintSettings{.position = PrintAlign::Right,
                         .isLabelOrBlackMark = true,
                         .compressMode = zuno::protocol::CompressMode::Lzo,
                         .imageProcess = ImageProcess::Binary,
                         .copies = copies};
}

/// A dispatcher over a real local store, the fake web service and a simulated Bluetooth central,
/// with every state and the order of what happened recorded.
class Rig
{
public:
    // The data location is pointed at this Rig's own temporary directory first. Paths resolved
    // through the standard data location afterwards then stay inside this test.
    Rig()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        store = settings.openStore();
        repository = std::make_shared<PrinterRepository>(store, backend.businessService());
        // Every event time is counted in milliseconds from this point.
        clock.start();
    }
    // Closes the dispatcher and waits until nothing holds it any more (the catalogue refresh
    // and every handler have ended), so that nothing outlives the store and the fake service.
    ~Rig()
    {
        // With no dispatcher, start was never called, so there is nothing to close or wait for.
        if (!bloc) {
            return;
        }
        // The weak pointer watches for expiry without keeping the dispatcher alive. Once the Rig's
        // own reference is dropped, only handlers still running can hold it.
        const std::weak_ptr<PrinterManageBloc> weak = bloc;
        bloc->close();
        bloc.reset();
        // The wait lasts up to 10 s, and a failure only warns, because destructors run after the
        // test's own checks are done.
        if (!QTest::qWaitFor([&weak] { return weak.expired(); }, 10000)) {
            qWarning("the print dispatcher is still held after it closed");
        }
    }

    void writeCache(const QByteArray &text) const
    {
        // Its result is discarded. It is called only so the support directory is set up before the
        // models file is opened for writing.
        DirHolder::getAppSupportDir();
        QFile file(DirHolder::getPrinterModelsDetailFile());
        // A failed open or a short write ends the whole run, because every later check would
        // otherwise read the wrong catalogue.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            qFatal("cannot write the cache");
        }
    }
    /// "<none>" when there is no cache file, else its text.
    QByteArray cacheText() const
    {
        QFile file(DirHolder::getPrinterModelsDetailFile());
        // The sentinel separates a missing file from an empty one; an empty catalogue is cached as
        // "[]".
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    /// Makes the dispatcher (and starts it).
    PrinterManageBloc &start(bool init = true)
    {
        // The system-printer supplier copies systemPrinters on each call. A test can therefore
        // change the list between two GetUsbPrinterEvent events and the dispatcher sees the new
        // list.
        bloc = makeBloc<PrinterManageBloc>(repository,
                                           central,
                                           [this]() -> QCoro::Task<QList<SystemPrinter>> {
                                               co_return QList<SystemPrinter>(
                                                   systemPrinters); // a copy: co_return moves lvalues
                                           });
        // The listener records every state but notes only edges: a load message that differs from
        // the previous one, a new error, and printComplete turning true. A state that repeats the
        // same message therefore adds no event.
        bloc->listen(&m_context,
                     [this](const print::PrinterManageState &previous, const print::PrinterManageState &current) {
                         states.append(current);
                         if (current.loadMsg && current.loadMsg != previous.loadMsg) {
                             note(QStringLiteral("loading ") + *current.loadMsg);
                         }
                         if (current.errorMsg && current.errorMsg != previous.errorMsg) {
                             note(QStringLiteral("error ") + *current.errorMsg);
                         }
                         if (current.printComplete && !previous.printComplete) {
                             note(QStringLiteral("complete"));
                         }
                     });
        // Without Init the dispatcher loads no catalogue and reconnects nothing, so tests of
        // settings events see only the states their own events cause.
        if (init) {
            bloc->add(Init{});
        }
        return *bloc;
    }

    const print::PrinterManageState &state() const { return bloc->state(); }

    // Each event is a name paired with the milliseconds since the Rig was built.
    void note(const QString &what) { events.append({what, clock.elapsed()}); }
    QStringList eventNames() const
    {
        QStringList out;
        for (const auto &[name, at] : events) {
            out.append(name);
        }
        return out;
    }
    // Returns the time of the first event with this name, or -1 when there is none. A missing
    // event therefore makes a later-minus-earlier difference come out wrong instead of throwing.
    qint64 timeOf(const QString &name) const
    {
        for (const auto &[event, at] : events) {
            if (event == name) {
                return at;
            }
        }
        return -1;
    }

    /// A stored record and the last-printer setting naming it, as after an earlier run.
    void rememberPrinter(const QString &remoteId)
    {
        // The save is awaited before the identity is set, so the record already exists when
        // start-up looks up the remembered printer.
        test::await(repository->saveRecordIfNotExist(record(remoteId, QStringLiteral("stored"))));
        CacheUtil::setLastPrinterIdentity(remoteId);
    }

    /// A printer the scan dialog connected, handed to the dispatcher.
    BlePrinter adopt(const QString &remoteId)
    {
        // Builds the printer from a stored-form record on the shared central and connects it
        // against the dispatcher's catalogue, so start must have been called first. Only the
        // connected copy is handed over.
        const BlePrinter found = BlePrinter::fromRecord(record(remoteId, QStringLiteral("found")),
                                                        central,
                                                        2);
        const BlePrinter connected = test::await(found.connect(bloc->printerModels()));
        bloc->add(AddConnectedPrinter{connected});
        return connected;
    }

    /// Starts with the test catalogue and a connected printer of `model` adopted; what happened
    /// on the way is forgotten.
    PrinterEmulator &startWithPrinter(const QString &remoteId, const QByteArray &model)
    {
        // The catalogue is cached before start so the adopted printer's reported model resolves.
        writeCache(catalogueText(testCatalogue));
        PrinterEmulator &device = central->addDevice(remoteId,
                                                     QStringLiteral("P"),
                                                     reporting(model));
        start();
        adopt(remoteId);
        // If adoption did not make the printer current, every later print check would be
        // meaningless, so the run stops here.
        if (!state().blePrinter) {
            qFatal("the adopted printer is not current");
        }
        // The adoption's own traffic and events are cleared, so each test sees only what its own
        // print sends.
        device.clearPayload();
        events.clear();
        return device;
    }

    /// `count` pages from `first` on, each noting when its image is asked for; page `failing`
    /// cannot be made.
    PrintTaskGroup pages(int first, int count, const PrintSettings &settings, int failing = -1)
    {
        // Suppliers run only when the dispatcher asks for a page. The "image N" notes therefore
        // show when each page was requested, relative to the progress messages. A failing page is
        // noted before it throws, so it still shows up as asked. The default -1 matches no page.
        QList<PrintTask::ImageSupplier> suppliers;
        for (int page = first; page < first + count; ++page) {
            suppliers.append([this, page, failing]() -> QCoro::Task<QImage> {
                note(QStringLiteral("image %1").arg(page));
                if (page == failing) {
                    throw std::runtime_error("the page could not be drawn");
                }
                co_return pageImage(page);
            });
        }
        return PrintTaskGroup::commonSettings(suppliers, settings);
    }

    /// Waits until the catalogue refresh has ended, when start-up has nothing else to do (the
    /// adapter on, no printer to reconnect): its request reached the service, and the refresh,
    /// which holds the dispatcher while it runs as every running handler does, has let go of it.
    void waitForRefreshEnd()
    {
        // Both conditions are needed: the request shows the refresh has begun, and a use count of
        // 1 means only the Rig still holds the dispatcher, so the refresh has finished.
        QTRY_COMPARE(backend.service().requestsTo(modelsPath).size(), 1);
        QTRY_COMPARE(bloc.use_count(), 1L);
    }

private:
    // Declared first so it is destroyed last: the temporary directory outlives the store and
    // fixture that write into it.
    QTemporaryDir m_data;

public:
    LocalStoreFixture settings;
    test::FakeBackend backend;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<PrinterRepository> repository;
    // Each Rig has its own central. A test can reset it before start to run the dispatcher without
    // Bluetooth.
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    QList<SystemPrinter> systemPrinters;
    // Null until start. The destructor skips closing when it is still null.
    std::shared_ptr<PrinterManageBloc> bloc;
    QList<print::PrinterManageState> states;
    QList<std::pair<QString, qint64>> events;
    QElapsedTimer clock;

private:
    // Declared last so it is destroyed first, which ends the listener before the state and event
    // lists it writes to are destroyed.
    QObject m_context;
};

} // namespace

class PrinterManageBlocTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The English strings make messages such as "Print failure" and "Printing 1-3" comparable
        // as literal text.
        S::load(intl::Locale(QStringLiteral("en")));
    }

    // The catalogue at start: the cache, else the shipped one; then the web service's, which
    // replaces it and the cache. `cacheAfter` "<same>": the cache as it was.
    void catalogueSources_data()
    {
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<FakeReply>("refresh");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("refreshed");
        QTest::addColumn<QByteArray>("cacheAfter");
        const QStringList shipped = {"ZT-410", "ZP-230", "ZC-58", "ZE-80", "ZL-P1", "ZM-200"};
        const QByteArray cached = catalogueText({model("C1", "1"), model("C2", "2")});
        const FakeReply failing = FakeReply::envelope(500, "busy");
        const FakeReply fresh = FakeReply::envelope(200,
                                                    "ok",
                                                    QJsonArray{model("R1", "2").toJson(),
                                                               model("R2", "4").toJson()});
        QJsonObject bad = model("R3", "1").toJson();
        bad.remove("dpi");
        const QByteArray none = "<none>";
        const QByteArray same = "<same>";

        // An empty cache column means no file is written at all, which is a different case from
        // the "[]" row below.
        QTest::newRow("first start offline: shipped, no cache written")
            << QByteArray() << failing << shipped << shipped << none;
        QTest::newRow("cache, refresh fails")
            << cached << failing << QStringList{"C1", "C2"} << QStringList{"C1", "C2"} << same;
        QTest::newRow("refresh replaces and is cached")
            << cached << fresh << QStringList{"C1", "C2"} << QStringList{"R1", "R2"}
            << catalogueText({model("R1", "2"), model("R2", "4")});
        // A successful reply whose data is an object, not a list, empties the catalogue and caches
        // "[]".
        QTest::newRow("refresh without a list empties it")
            << QByteArray() << FakeReply::envelope(200, "ok", QJsonObject()) << shipped
            << QStringList() << QByteArray("[]");
        QTest::newRow("an empty cache is used, not the shipped one")
            << QByteArray("[]") << failing << QStringList() << QStringList() << same;
        // One entry without "dpi" makes the whole reply rejected, so neither the catalogue nor the
        // cache changes.
        QTest::newRow("refresh with a bad entry changes nothing")
            << cached << FakeReply::envelope(200, "ok", QJsonArray{model("R1", "2").toJson(), bad})
            << QStringList{"C1", "C2"} << QStringList{"C1", "C2"} << same;
        QTest::newRow("half-written cache: shipped")
            << cached.left(cached.size() / 2) << failing << shipped << shipped << same;
        QTest::newRow("cache not a list: shipped")
            << QByteArray("{\"model_id\": 1}") << failing << shipped << shipped << same;
        // Renaming "dpi" to "dpx" spoils the only cached entry. Start-up falls back to the shipped
        // list, and the refresh still replaces it and rewrites the cache.
        QTest::newRow("cache with a bad entry: shipped, refresh still runs")
            << catalogueText({model("C1", "1")}).replace("\"dpi\"", "\"dpx\"") << fresh << shipped
            << QStringList{"R1", "R2"} << catalogueText({model("R1", "2"), model("R2", "4")});
    }
    void catalogueSources()
    {
        QFETCH(QByteArray, cache);
        QFETCH(FakeReply, refresh);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, refreshed);
        QFETCH(QByteArray, cacheAfter);
        Rig rig;
        // Only a non-empty column writes a file, so the rows without a cache really start with
        // none.
        if (!cache.isEmpty()) {
            rig.writeCache(cache);
        }
        rig.backend.service().queueReply(modelsPath, refresh);
        PrinterManageBloc &bloc = rig.start();
        // Read at once after start, so the cache or the shipped list must already be in place
        // before the refresh replies.
        QCOMPARE(names(bloc.printerModels()), loaded);
        // When the refresh changes the list, waiting for the change is enough. When it should not
        // change, the test first waits for the refresh to end; otherwise an unchanged list would
        // prove nothing.
        if (refreshed != loaded) {
            QTRY_COMPARE(names(bloc.printerModels()), refreshed);
        } else {
            rig.waitForRefreshEnd();
            QCOMPARE(names(bloc.printerModels()), refreshed);
        }
        // For "<same>" rows the file must still hold exactly the bytes written at the start, even
        // when they could not be parsed.
        QCOMPARE(rig.cacheText(), cacheAfter == "<same>" ? cache : cacheAfter);
        const auto sent = rig.backend.service().requestsTo(modelsPath);
        QCOMPARE(sent.size(), 1);
        // Start-up sends exactly one catalogue request, and it asks for size 10000.
        QCOMPARE(sent.first().json.value("size").toInteger(), 10000);
    }

    // The last printer is reconnected only once the adapter is on; a lost link marks it
    // disconnected, and connecting again goes over the same link.
    void reconnectsTheLastPrinterOnceTheAdapterIsOn()
    {
        Rig rig;
        rig.writeCache(catalogueText(testCatalogue));
        // With the adapter off, start-up must wait instead of trying to reach the remembered
        // printer.
        rig.central->setAdapterState(BleAdapterState::Off);
        PrinterEmulator &device = rig.central->addDevice("AA:01", "T-CPCL_01", reporting("T-CPCL"));
        rig.rememberPrinter("AA:01");
        rig.start();
        // The 300 ms wait gives the dispatcher time to act wrongly; no transport may be made while
        // the adapter is off.
        QTest::qWait(300);
        QVERIFY(!rig.state().blePrinter);
        QCOMPARE(rig.central->transportsMade("AA:01"), 0);

        rig.central->setAdapterState(BleAdapterState::On);
        QTRY_VERIFY(rig.state().blePrinter
                    && rig.state().blePrinter->status() == PrinterConnectStatus::Connected);
        // The first recorded state already shows the printer as Connecting, so the printer appears
        // before its link is up.
        QCOMPARE(toString(rig.states.first().blePrinter->status()),
                 toString(PrinterConnectStatus::Connecting));
        QCOMPARE(rig.state().blePrinter->model(), QStringLiteral("T-CPCL"));
        QCOMPARE(rig.state().blePrinter->name(), QStringLiteral("T-CPCL_01"));

        device.dropLink();
        QTRY_COMPARE(toString(rig.state().blePrinter->status()),
                     toString(PrinterConnectStatus::Disconnected));

        // Reconnecting reuses the first link: there is still one transport, and its connect is
        // called a second time.
        rig.bloc->add(Connect{});
        QTRY_COMPARE(toString(rig.state().blePrinter->status()),
                     toString(PrinterConnectStatus::Connected));
        QCOMPARE(rig.central->transportsMade("AA:01"), 1);
        QCOMPARE(device.transport()->connectCalls, 2);
    }

    // A broken cache does not stop start-up: the shipped catalogue serves the reconnection.
    void brokenCacheStillReconnects()
    {
        Rig rig;
        // A truncated JSON array, so the cache cannot be parsed and start-up falls back to the
        // shipped catalogue.
        rig.writeCache("[{\"model_id\": 1,");
        rig.central->addDevice("AA:09", "ZC58_09", reporting("ZC-58"));
        rig.rememberPrinter("AA:09");
        rig.start();
        QTRY_VERIFY(rig.state().blePrinter
                    && rig.state().blePrinter->status() == PrinterConnectStatus::Connected);
        // The model detail can only have come from the shipped catalogue, since the cache was
        // unreadable.
        QCOMPARE(rig.state().blePrinter->modelDetail()->modelId, 103);
    }

    // `expected`: what start-up leaves as the current printer.
    void startUpReconnection_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("reported");
        QTest::addColumn<QString>("expected");
        QTest::newRow("record deleted: no printer") << false << QByteArray("T-CPCL") << "none";
        QTest::newRow("model not in the catalogue: disconnected")
            << true << QByteArray("Q-9") << "PrinterConnectStatus.disconnected";
    }
    void startUpReconnection()
    {
        QFETCH(bool, stored);
        QFETCH(QByteArray, reported);
        QFETCH(QString, expected);
        Rig rig;
        rig.writeCache(catalogueText(testCatalogue));
        PrinterEmulator &device = rig.central->addDevice("AA:02", "P", reporting(reported));
        // Without a record only the identity is stored, as if the record had been deleted since
        // the last run.
        if (stored) {
            rig.rememberPrinter("AA:02");
        } else {
            // The identity alone is not enough: with no record, start-up must not connect at all.
            CacheUtil::setLastPrinterIdentity("AA:02");
        }
        rig.start();
        if (stored) {
            // The printer was reached and asked for its model, which the catalogue lacks: the
            // link is ended again.
            QTRY_VERIFY(rig.state().blePrinter
                        && rig.state().blePrinter->status() == PrinterConnectStatus::Disconnected);
            QCOMPARE(toString(rig.states.first().blePrinter->status()),
                     toString(PrinterConnectStatus::Connecting));
            QCOMPARE(device.transport()->connectCalls, 1);
            QTRY_VERIFY(!device.transport()->isConnected());
        } else {
            // Nothing should happen, so the test waits briefly and then checks that no transport
            // was made.
            QTest::qWait(300);
            QCOMPARE(rig.central->transportsMade("AA:02"), 0);
        }
        // "none" stands for no current printer. Otherwise the status name is compared, so both
        // rows share one check.
        QCOMPARE(rig.state().blePrinter ? toString(rig.state().blePrinter->status())
                                        : QStringLiteral("none"),
                 expected);
    }

    // Closing the dispatcher ends its wait for an adapter that never comes (the handler lets
    // go of the dispatcher), and disconnects the current printer.
    void closingEndsTheAdapterWait_data()
    {
        QTest::addColumn<bool>("withCentral");
        QTest::newRow("adapter off") << true;
        QTest::newRow("no Bluetooth") << false;
    }
    void closingEndsTheAdapterWait()
    {
        QFETCH(bool, withCentral);
        Rig rig;
        rig.central->setAdapterState(BleAdapterState::Off);
        if (!withCentral) {
            // Resetting the central before start runs the dispatcher with no Bluetooth at all.
            rig.central.reset();
        }
        // A failing reply is queued so the catalogue refresh ends. It cannot then be what keeps
        // the dispatcher alive.
        rig.backend.service().queueReply(modelsPath, FakeReply::envelope(500, "busy"));
        rig.start();
        QTRY_COMPARE(rig.backend.service().requestsTo(modelsPath).size(), 1);
        const std::weak_ptr<PrinterManageBloc> weak = rig.bloc;
        rig.bloc->close();
        // The Rig's reference is dropped here, so its destructor sees no dispatcher and skips its
        // own close.
        rig.bloc.reset();
        // Once the refresh's failed reply is in, nothing holds it.
        QTRY_VERIFY(weak.expired());
    }

    void closingDisconnectsThePrinter()
    {
        Rig rig;
        rig.writeCache(catalogueText(testCatalogue));
        PrinterEmulator &device = rig.central->addDevice("AA:03", "P", reporting("T-ESC"));
        rig.start();
        const BlePrinter printer = rig.adopt("AA:03");
        QTRY_VERIFY(rig.state().blePrinter);
        rig.bloc->close();
        QTRY_VERIFY(!device.transport()->isConnected());
        // Closing also disposes the adopted printer's handler, not only its link.
        QVERIFY(printer.handler()->isDisposed());
    }

    // Adopting stores the record and the identity, disconnects the printer before, and watches
    // the new one's link; adopting the current printer again keeps its connection.
    void adoptingAPrinter()
    {
        Rig rig;
        rig.writeCache(catalogueText(testCatalogue));
        PrinterEmulator &first = rig.central->addDevice("AA:04", "P1", reporting("T-ZPL"));
        PrinterEmulator &second = rig.central->addDevice("AA:05", "P2", reporting("T-POLI"));
        rig.start();
        const BlePrinter one = rig.adopt("AA:04");
        QTRY_VERIFY(rig.state().blePrinter);
        // Adopting the current printer again must neither drop nor restart its link.
        rig.bloc->add(AddConnectedPrinter{one});
        QVERIFY(first.transport()->isConnected());
        QCOMPARE(toString(rig.state().blePrinter->status()),
                 toString(PrinterConnectStatus::Connected));

        const BlePrinter two = rig.adopt("AA:05");
        // The current printer shares its link with the one just adopted, and the earlier printer's
        // link is ended.
        QVERIFY(rig.state().blePrinter->sharesLinkWith(two));
        QTRY_VERIFY(!first.transport()->isConnected());
        QCOMPARE(CacheUtil::getLastPrinterIdentity(), std::optional<QString>("AA:05"));
        // Both adopted printers keep a stored record; the identity names only the latest.
        QTRY_COMPARE(test::await(rig.repository->allRecords()).size(), 2);

        // Dropping the new printer's link changes the state, which shows the dispatcher now
        // watches the new link.
        second.dropLink();
        QTRY_COMPARE(toString(rig.state().blePrinter->status()),
                     toString(PrinterConnectStatus::Disconnected));
    }

    // A start-up reconnection that only succeeds after the user adopted another printer is
    // undone: the adopted printer stays.
    void adoptingDuringStartUpReconnectionKeepsTheAdopted()
    {
        Rig rig;
        rig.writeCache(catalogueText(testCatalogue));
        // With neither credits nor chunk size announced, the remembered printer's reconnection
        // stalls at Connecting until the test releases it.
        PrinterEmulator::Config slow = reporting("T-CPCL");
        slow.announceCredits = false;
        slow.announceChunkSize = false;
        PrinterEmulator &remembered = rig.central->addDevice("AA:06", "P1", slow);
        rig.central->addDevice("AA:07", "P2", reporting("T-TSPL"));
        rig.rememberPrinter("AA:06");
        rig.start();
        QTRY_VERIFY(rig.state().blePrinter
                    && rig.state().blePrinter->status() == PrinterConnectStatus::Connecting);

        const BlePrinter adopted = rig.adopt("AA:07");
        QTRY_VERIFY(rig.state().blePrinter->sharesLinkWith(adopted));
        // States from this index on come after the adoption, and each of them must keep the
        // adopted printer.
        const qsizetype adoptedAt = rig.states.size();
        // Granting credits and sending a flow message let the stalled reconnection go on and ask
        // for the model.
        remembered.grantCredits(8);
        remembered.sendFlowMessage(QByteArray::fromHex("02b400"));
        QTRY_VERIFY(remembered.modelQueries() == 1);
        // The late reconnection reached the printer once, and then the dispatcher ended its link
        // instead of making it current.
        QTRY_VERIFY(!remembered.transport()->isConnected());
        QTest::qWait(100);
        for (qsizetype i = adoptedAt; i < rig.states.size(); ++i) {
            QVERIFY(rig.states[i].blePrinter->sharesLinkWith(adopted));
        }
        QCOMPARE(toString(rig.state().blePrinter->status()),
                 toString(PrinterConnectStatus::Connected));
        QCOMPARE(CacheUtil::getLastPrinterIdentity(), std::optional<QString>("AA:07"));
    }

    // Disconnecting starts a disconnect that ends later; connecting at once must not be undone
    // by it.
    void lateDisconnectNeverDownsANewerConnection()
    {
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AA:08", "T-TSPL");
        // The disconnect now takes 200 ms to finish, so it can complete after the reconnect below
        // has begun.
        device.transport()->disconnectDelay = 200ms;
        rig.bloc->add(Disconnect{});
        // The state shows Disconnected at once, without waiting for the transport to finish.
        QCOMPARE(toString(rig.state().blePrinter->status()),
                 toString(PrinterConnectStatus::Disconnected));
        rig.bloc->add(Connect{});
        QTRY_COMPARE(toString(rig.state().blePrinter->status()),
                     toString(PrinterConnectStatus::Connected));
        // The wait runs past the delayed disconnect's end; its completion must not bring the newer
        // connection down.
        QTest::qWait(400);
        QCOMPARE(toString(rig.state().blePrinter->status()),
                 toString(PrinterConnectStatus::Connected));
        QVERIFY(device.transport()->isConnected());
    }

    void withoutAPrinterConnectionEventsChangeNothing()
    {
        Rig rig;
        // Not started, so no printer exists. Each event must be ignored without emitting a state,
        // and the page supplier must never be asked.
        rig.start(false);
        rig.bloc->add(Disconnect{});
        rig.bloc->add(Connect{});
        rig.bloc->add(Print{rig.pages(0, 1, labelSettings())});
        QTest::qWait(50);
        QVERIFY(rig.states.isEmpty());
        QVERIFY(rig.events.isEmpty());
    }

    // Each settings event stores its code under its key.
    void settingsEventsStoreCodes_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("connection type") << 0 << "print_connect_type"
                                         << "1";
        QTest::newRow("paper position") << 1 << "print_setting_position"
                                        << "2";
        QTest::newRow("direction") << 2 << "print_setting_direction"
                                   << "270";
        QTest::newRow("paper") << 3 << "print_setting_paper"
                               << "2";
        QTest::newRow("system dialog") << 4 << "usb_print_use_system"
                                       << "true";
        QTest::newRow("system printer") << 5 << "usb_print"
                                        << "Office";
    }
    void settingsEventsStoreCodes()
    {
        QFETCH(int, event);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        Rig rig;
        rig.start(false);
        // The order matches the `changed` list below, so the data row's index selects both the
        // event and the state field it should set.
        const QList<PrinterManageEvent> events = {
            ChangeConnectType{ConnectType::Ble},
            PrinterManageEvent::paperLocationTypeChanged({{"right"}, PrintAlign::Right}),
            PrinterManageEvent::printDirectionTypeChanged({{"270"}, PrintDirectionType::Rotate270}),
            PrinterManageEvent::printPaperTypeChanged({{"black"}, PaperType::BlackType}),
            SystemPrintChangeEvent{},
            UsbPrinterChangeEvent{SystemPrinter{.name = "Office"}},
        };
        // The code is stored synchronously, and exactly one state follows the event.
        rig.bloc->add(events[event]);
        QCOMPARE(rig.settings.rawSetting(key).toString(), stored);
        const print::PrinterManageState &s = rig.state();
        const QList<bool> changed = {s.connectType == ConnectType::Ble,
                                     s.position == PrintAlign::Right,
                                     s.direction == PrintDirectionType::Rotate270,
                                     s.paperType == PaperType::BlackType,
                                     s.useSystemPrint,
                                     s.usbPrinter && s.usbPrinter->name == "Office"};
        QVERIFY(changed[event]);
        QCOMPARE(rig.states.size(), 1);
    }

    // What the printer panel shows after reading the settings back; the copies are always 1.
    void printSettingsReadBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QString>("expected");
        // The state read back when nothing is stored. Each row changes one field, and codes with
        // no meaning (paper 3, direction 45, connection 7) fall back to these defaults.
        const QString defaults = QStringLiteral(
            "ConnectType.usb PaperType.labelType DensityType.defaultValue "
            "PrintDirectionType.rotate0 PrintAlign.center false 1");
        QTest::newRow("nothing stored") << "" << QVariant() << defaults;
        QTest::newRow("paper 3") << "print_setting_paper" << QVariant(3) << defaults;
        QTest::newRow("paper 0") << "print_setting_paper" << QVariant(0)
                                 << QString(defaults).replace("labelType", "continuousType");
        QTest::newRow("direction 45") << "print_setting_direction" << QVariant(45) << defaults;
        QTest::newRow("direction 90") << "print_setting_direction" << QVariant(90)
                                      << QString(defaults).replace("rotate0", "rotate90");
        QTest::newRow("connection 2")
            << "print_connect_type" << QVariant(2) << QString(defaults).replace("usb", "socket");
        QTest::newRow("connection 7") << "print_connect_type" << QVariant(7) << defaults;
        QTest::newRow("density 3") << "print_setting_density" << QVariant(3)
                                   << QString(defaults).replace("defaultValue", "normal");
        QTest::newRow("position 0") << "print_setting_position" << QVariant(0)
                                    << QString(defaults).replace("center", "left");
        QTest::newRow("system dialog") << "usb_print_use_system" << QVariant(true)
                                       << QString(defaults).replace("false", "true");
    }
    void printSettingsReadBack()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, raw);
        QFETCH(QString, expected);
        Rig rig;
        if (!key.isEmpty()) {
            rig.settings.setRawSetting(key, raw);
        }
        rig.start(false);
        // Copies are first set to 5, so the read-back visibly resets them to 1.
        rig.bloc->add(PrinterManageEvent::printCopiesChange(5));
        QCOMPARE(rig.state().copies, 5);
        rig.bloc->add(GetPrintSettingEvent{});
        const print::PrinterManageState &s = rig.state();
        QCOMPARE(QStringList({toString(s.connectType),
                              toString(s.paperType),
                              toString(s.density),
                              toString(s.direction),
                              zuno::protocol::toString(s.position),
                              s.useSystemPrint ? "true" : "false",
                              QString::number(s.copies)})
                     .join(u' '),
                 expected);
    }

    // Of two system printers with the stored name the later one is chosen; without a match the
    // choice stays.
    void systemPrinterWithTheStoredName()
    {
        Rig rig;
        // Two printers share the stored name and differ only in location, so the location shows
        // which one was chosen.
        rig.systemPrinters = {{.name = "Office", .location = "1"},
                              {.name = "Lab"},
                              {.name = "Office", .location = "2"}};
        rig.settings.setRawSetting("usb_print", "Office");
        rig.start(false);
        rig.bloc->add(GetUsbPrinterEvent{});
        QTRY_COMPARE(rig.state().usbPrinterList->size(), 3);
        QCOMPARE(rig.state().usbPrinter->location, QStringLiteral("2"));

        // A stored name that matches no printer leaves the earlier choice as it was, even though
        // that printer is no longer listed.
        rig.settings.setRawSetting("usb_print", "Gone");
        rig.systemPrinters = {{.name = "Lab"}};
        rig.bloc->add(GetUsbPrinterEvent{});
        QTRY_COMPARE(rig.state().usbPrinterList->size(), 1);
        QCOMPARE(rig.state().usbPrinter->location, QStringLiteral("2"));
    }

    // Three pages, two copies each, on label paper at the right of the head: each command set
    // burns exactly the dark pixels (red below 128) of each page, in order.
    void jobPrintsEveryPage_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<PrinterCmdType>("commandSet");
        QTest::newRow("print_mode 2: TSPL") << QByteArray("T-TSPL") << PrinterCmdType::Tspl;
        QTest::newRow("print_mode 1: CPCL") << QByteArray("T-CPCL") << PrinterCmdType::Cpcl;
        QTest::newRow("print_mode 4: ESC/POS") << QByteArray("T-ESC") << PrinterCmdType::Esc;
        QTest::newRow("print_mode 3: ZPL") << QByteArray("T-ZPL") << PrinterCmdType::Zpl;
        QTest::newRow("print_mode 5: POLI") << QByteArray("T-POLI") << PrinterCmdType::Poli;
        QTest::newRow("print_mode 4,1: CPCL") << QByteArray("T-ESC-CPCL") << PrinterCmdType::Cpcl;
    }
    void jobPrintsEveryPage()
    {
        QFETCH(QByteArray, model);
        QFETCH(PrinterCmdType, commandSet);
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:01", model);

        // Pages 1 to 3 with two copies each. Each supplier notes when the dispatcher asks for its
        // page.
        rig.bloc->add(Print{rig.pages(1, 3, labelSettings(2))});
        QTRY_VERIFY_WITH_TIMEOUT(rig.state().printComplete, 10000);
        // Each progress message comes before its page is asked for, so pages are drawn one at a
        // time as the job reaches them.
        QCOMPARE(rig.eventNames(),
                 QStringList({"loading Printing 1-3",
                              "image 1",
                              "loading Printing 2-3",
                              "image 2",
                              "loading Printing 3-3",
                              "image 3",
                              "complete"}));
        // Completion comes at least 1 s after the last page was asked for. The actual gap is
        // printed if the check fails.
        QVERIFY2(rig.timeOf("complete") - rig.timeOf("image 3") >= 1000,
                 qPrintable(QString::number(rig.timeOf("complete") - rig.timeOf("image 3"))));
        QVERIFY(!rig.state().loadMsg);
        QVERIFY(!rig.state().errorMsg);
        // The emulator recorded no breach of the link protocol while receiving the job.
        QCOMPARE(device.violations(), QStringList());

        const QList<DecodedJob> jobs = zuno::protocol::testing::decodeJobs(languageOf(commandSet),
                                                                           device.receivedPayload(),
                                                                           2);
        QCOMPARE(jobs.size(), 3);
        for (int page = 1; page <= 3; ++page) {
            const DecodedJob &job = jobs[page - 1];
            QCOMPARE(compareDots(job, pageImage(page)), QString());
            QCOMPARE(job.copies, 2);
            // A negative align means the decoded job has no alignment field; the right position
            // then shows as an x offset instead.
            if (job.align >= 0) {
                QCOMPARE(job.align, 2);
            } else {
                QCOMPARE(job.xOffset, 384 - pageImage(page).width());
            }
            // Label paper is checked only for the command sets listed here.
            if (commandSet == PrinterCmdType::Cpcl || commandSet == PrinterCmdType::Esc
                || commandSet == PrinterCmdType::Poli) {
                QVERIFY(job.labelPaper);
            }
        }
    }

    // The web service's 40 × 30 mm label of three serial numbers under a CODE 128, printed from
    // the print preview through the dispatcher: each page reaches the printer as the preview
    // draws it at 319 × 239 dots (203 dpi, never scaled from the screen's pixels) and
    // thresholded, and its barcode reads its own number.
    void previewPagesReachThePrinter_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<PrinterCmdType>("commandSet");
        QTest::newRow("TSPL") << QByteArray("T-TSPL") << PrinterCmdType::Tspl;
        QTest::newRow("CPCL, LZO") << QByteArray("T-CPCL") << PrinterCmdType::Cpcl;
    }
    void previewPagesReachThePrinter()
    {
        QFETCH(QByteArray, model);
        QFETCH(PrinterCmdType, commandSet);
        // Test-mode standard paths keep the preview's files away from the user's real locations.
        QStandardPaths::setTestModeEnabled(true);
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:10", model);
        // Bluetooth is chosen so the preview's submit goes through the dispatcher to the emulated
        // printer.
        rig.bloc->add(ChangeConnectType{ConnectType::Ble});
        // The label comes from a service of its own: the dispatcher's keeps its test catalogue.
        fake::FakeService samples;
        samples.addSampleRoutes();
        QVERIFY(samples.start() != 0);

        // Passed as the object the preview is shown in. Its lifetime decides whether a submit may
        // still print; see previewClosedBeforeItsPrintSaysSo.
        QObject shown;
        auto preview = makeBloc<PrintPreviewBloc>(rig.bloc, print::PrintPreviewNotices{},
                                                  print::SystemPrinting{});
        TemplateData label;
        label.width = QStringLiteral("40");
        label.height = QStringLiteral("30");
        label.fileWeb = samples.url(QStringLiteral("files/printing/serial_label.tkvqs")).toString();
        QSignalSpy ready(preview.get(), &PrintPreviewBloc::pagesReady);
        preview->add(print::preview::InitEditorConfigControllerEvent{label, 0, &shown});
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
        QCOMPARE(preview->state().totalPage, 3);
        QVERIFY(!preview->state().loadMsg);
        QVERIFY(rig.state().connectType == ConnectType::Ble);
        QList<QImage> expected;
        // The expected pages are drawn separately through the same task group at 203 dpi, so the
        // comparison uses the preview's own drawing.
        PrintTaskGroup drawn = preview->createPrintTaskGroup({0, 1, 2}, PrintDirectionType::Rotate0,
                                                            203, PrintSettings{});
        for (PrintTask &task : drawn.tasks) {
            const QImage image = test::await(task.imageSupplier());
            QCOMPARE(image.size(), QSize(319, 239));
            expected.append(image);
        }

        QSignalSpy handedOver(preview.get(), &PrintPreviewBloc::printHandedOver);
        preview->add(print::preview::SubmitPrintEvent{});
        QTRY_COMPARE_WITH_TIMEOUT(handedOver.count(), 1, 20000);
        QVERIFY(rig.state().printComplete);
        QVERIFY(!rig.state().errorMsg);
        QCOMPARE(device.violations(), QStringList());
        const QList<DecodedJob> jobs
            = zuno::protocol::testing::decodeJobs(languageOf(commandSet), device.receivedPayload());
        QCOMPARE(jobs.size(), 3);
        for (int page = 0; page < 3; ++page) {
            const DecodedJob &job = jobs[page];
            QCOMPARE(compareDots(job, expected.at(page)), QString());
            QCOMPARE(job.copies, 1);
            if (commandSet == PrinterCmdType::Cpcl) {
                QVERIFY(job.compressed);
            }
            // The decoded job is cropped to the page size before it is read for a CODE 128 symbol.
            const auto symbol = zuno::editor::testsupport::decodeSymbol(
                job.toImage().copy(0, 0, 319, 239), ZXing::BarcodeFormat::Code128);
            QVERIFY(symbol.found);
            // Each page's barcode carries its own serial: "0001", "0002" and "0003" in page order.
            QCOMPARE(symbol.text, QStringLiteral("000%1").arg(page + 1));
        }
        preview->close();
    }

    // Nothing to print (no design loaded, copies below 1, no record chosen): each submit shows
    // "print_least_one_data" and nothing reaches the printer.
    void previewWithNothingToPrintSendsNothing()
    {
        QStandardPaths::setTestModeEnabled(true);
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:11", "T-TSPL");
        rig.bloc->add(ChangeConnectType{ConnectType::Ble});
        fake::FakeService samples;
        samples.addSampleRoutes();
        QVERIFY(samples.start() != 0);
        QStringList warnings;
        print::PrintPreviewNotices notices{.warn = [&warnings](const QString &t) { warnings.append(t); },
                                           .error = [](const QString &) {},
                                           .confirm = {}};
        QObject shown;
        auto preview = makeBloc<PrintPreviewBloc>(rig.bloc, notices, print::SystemPrinting{});
        // The first submit comes before any design is loaded.
        preview->add(print::preview::SubmitPrintEvent{});
        QTRY_COMPARE(warnings.size(), 1);

        TemplateData label;
        label.width = QStringLiteral("40");
        label.height = QStringLiteral("30");
        label.fileWeb = samples.url(QStringLiteral("files/printing/serial_label.tkvq")).toString();
        preview->add(print::preview::InitEditorConfigControllerEvent{label, 0, &shown});
        QTRY_COMPARE_WITH_TIMEOUT(preview->state().totalPage, 3, 30000);
        // The second has a loaded design but copies of 0.
        rig.bloc->add(PrintCopiesChangeEvent{0});
        QTRY_COMPARE(rig.state().copies, 0);
        preview->add(print::preview::SubmitPrintEvent{});
        QTRY_COMPARE(warnings.size(), 2);

        rig.bloc->add(PrintCopiesChangeEvent{1});
        // The third has copies back at 1 but no record selected, which leaves zero pages.
        QList<print::PrintDataModel> none = preview->state().dataList;
        for (print::PrintDataModel &record : none) {
            record.isSelect = false;
        }
        preview->add(print::preview::PrintDataListChangeEvent{none});
        QTRY_COMPARE(preview->state().totalPage, 0);
        preview->add(print::preview::SubmitPrintEvent{});
        QTRY_COMPARE(warnings.size(), 3);
        // The test waits a little longer so that a late warning or late printer traffic would
        // still be caught.
        QTest::qWait(300);
        QCOMPARE(warnings, QStringList(3, S::current().print_least_one_data()));
        QVERIFY(device.receivedPayload().isEmpty());
        QVERIFY(!rig.state().loadMsg);
        preview->close();
    }

    // A Bluetooth print asked of a preview whose dialog has gone sends nothing and says so.
    void previewClosedBeforeItsPrintSaysSo()
    {
        QStandardPaths::setTestModeEnabled(true);
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:12", "T-TSPL");
        rig.bloc->add(ChangeConnectType{ConnectType::Ble});
        fake::FakeService samples;
        samples.addSampleRoutes();
        QVERIFY(samples.start() != 0);
        QStringList errors;
        print::PrintPreviewNotices notices{.warn = [&errors](const QString &t) { errors.append(t); },
                                           .error = [&errors](const QString &t) { errors.append(t); },
                                           .confirm = {}};
        auto shown = std::make_unique<QObject>();
        auto preview = makeBloc<PrintPreviewBloc>(rig.bloc, notices, print::SystemPrinting{});
        TemplateData label;
        label.width = QStringLiteral("40");
        label.height = QStringLiteral("30");
        label.fileWeb = samples.url(QStringLiteral("files/printing/serial_label.tkvq")).toString();
        QSignalSpy ready(preview.get(), &PrintPreviewBloc::pagesReady);
        preview->add(print::preview::InitEditorConfigControllerEvent{label, 0, shown.get()});
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
        QCOMPARE(preview->state().totalPage, 3);
        // The object the preview was shown in is destroyed before the submit, which must then fail
        // instead of printing.
        shown.reset();
        // The failure ends the submit: nothing was handed to the dispatcher.
        QSignalSpy failed(preview.get(), &PrintPreviewBloc::printFailed);
        preview->add(print::preview::SubmitPrintEvent{});
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(errors, QStringList{S::current().print_preview_closed()});
        QVERIFY(device.receivedPayload().isEmpty());
        QVERIFY(!rig.state().loadMsg);
        preview->close();
    }

    // A job that cannot go through ends at the first failure with the print-failure text; the
    // pages after it are never asked for.
    void jobFailures_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("failingPage");
        QTest::addColumn<bool>("linkDown");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("printed");
        // Page 2 throws after being asked for, so page 1 prints, page 3 is never asked for, and
        // the job ends.
        QTest::newRow("page 2 cannot be made")
            << QByteArray("T-ZPL") << 1 << 2 << false << QStringList{"image 1", "image 2"} << 1;
        // A model with no command set fails before any page is asked for.
        QTest::newRow("no command set")
            << QByteArray("T-NONE") << 1 << -1 << false << QStringList() << 0;
        // Zero copies fail after the first page is asked for, and nothing prints.
        QTest::newRow("no copies")
            << QByteArray("T-CPCL") << 0 << -1 << false << QStringList{"image 1"} << 0;
        // With the link dropped beforehand, the first page is asked for but nothing reaches the
        // printer.
        QTest::newRow("link lost")
            << QByteArray("T-TSPL") << 1 << -1 << true << QStringList{"image 1"} << 0;
    }
    void jobFailures()
    {
        QFETCH(QByteArray, model);
        QFETCH(int, copies);
        QFETCH(int, failingPage);
        QFETCH(bool, linkDown);
        QFETCH(QStringList, asked);
        QFETCH(int, printed);
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:02", model);
        if (linkDown) {
            device.dropLink();
            QTRY_COMPARE(toString(rig.state().blePrinter->status()),
                         toString(PrinterConnectStatus::Disconnected));
        }

        // The failing page index is passed through, so only the "page 2 cannot be made" row has a
        // page that throws.
        rig.bloc->add(Print{rig.pages(1, 3, labelSettings(copies), failingPage)});
        QTRY_VERIFY(rig.state().errorMsg);
        QCOMPARE(*rig.state().errorMsg, QStringLiteral("Print failure"));
        QVERIFY(!rig.state().loadMsg);
        QVERIFY(!rig.state().printComplete);
        // The short wait lets a wrongly requested later page show up before the events are read.
        QTest::qWait(100);
        QStringList seen = rig.eventNames().filter(QStringLiteral("image"));
        QCOMPARE(seen, asked);
        // Decoded as ZPL for the ZPL model and as CPCL for the others; those rows all expect no
        // jobs.
        const JobLanguage language = model == "T-ZPL" ? JobLanguage::Zpl : JobLanguage::Cpcl;
        QCOMPARE(zuno::protocol::testing::decodeJobs(language, device.receivedPayload()).size(),
                 printed);
    }

    void emptyJobCompletesAfterThePause()
    {
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:03", "T-ESC");
        // printComplete is set first, so the test can see the new job clear it.
        rig.bloc->add(PrinterManageEvent::printResultChange(true));
        QVERIFY(rig.state().printComplete);
        rig.events.clear();
        const qint64 start = rig.clock.elapsed();

        rig.bloc->add(Print{PrintTaskGroup{}});
        // Print clears the completion synchronously, before any waiting.
        QVERIFY(!rig.state().printComplete);
        QTRY_VERIFY(rig.state().printComplete);
        // Even a job with no pages completes only after at least 1 s.
        QVERIFY(rig.timeOf("complete") - start >= 1000);
        QVERIFY(!rig.state().loadMsg);
        QVERIFY(device.receivedPayload().isEmpty());
    }

    // Two jobs sent at once print one after the other: all of the first job's pages, then the
    // second's.
    void jobsRunOneAfterTheOther()
    {
        Rig rig;
        PrinterEmulator &device = rig.startWithPrinter("AB:04", "T-POLI");

        rig.bloc->add(Print{rig.pages(1, 2, labelSettings())});
        rig.bloc->add(Print{rig.pages(3, 2, labelSettings())});
        // Each job notes its own "complete", so two of them mean both jobs have ended.
        QTRY_VERIFY_WITH_TIMEOUT(rig.eventNames().count("complete") == 2, 15000);
        // The progress count restarts for each job, and the second job's first page is asked for
        // only after the first job completes.
        QCOMPARE(rig.eventNames(),
                 QStringList({"loading Printing 1-2",
                              "image 1",
                              "loading Printing 2-2",
                              "image 2",
                              "complete",
                              "loading Printing 1-2",
                              "image 3",
                              "loading Printing 2-2",
                              "image 4",
                              "complete"}));
        const QList<DecodedJob> jobs = zuno::protocol::testing::decodeJobs(JobLanguage::Poli,
                                                                           device.receivedPayload());
        // The four pages decode in the order they were queued across both jobs.
        QCOMPARE(jobs.size(), 4);
        for (int page = 1; page <= 4; ++page) {
            QCOMPARE(compareDots(jobs[page - 1], pageImage(page)), QString());
        }
    }
};

// Labels drawn by the print preview need the font database of a GUI application.
QTEST_MAIN(PrinterManageBlocTest)
#include "tst_printer_manage_bloc.moc"
