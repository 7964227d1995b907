// The printer catalogue is fetched while the application starts, before its state is ready:
// the request still carries the application's headers, on the fake web service over loopback.

#include "await_task.h"
#include "portal_app_fixture.h"

#include <QCoreApplication>
#include <QTest>

#include <fake_service/fake_service.h>
#include <printing/printer_repository.h>
#include <model/bean/printer_model_data.h>
#include <model/remote/business_service.h>

namespace {

const QString cataloguePath = QStringLiteral("api/tem.app_models/getNweModel");

} // namespace

class StartUpHeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        tessivane::Navigator::setAnimationsEnabled(false);
        if (QCoreApplication::applicationVersion().isEmpty()) {
            QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
        }
    }

    // One case: the application's shared client is made once a process, for the service of the
    // first fake. A catalogue request made before any application is up waits; the application
    // starts and makes its own; both reach the service with platform, app-version and language.
    void catalogueRequestsCarryTheApplicationHeaders()
    {
        PortalAppFixture fixture;
        fixture.service().addSampleRoutes();

        LocalStoreFixture earlyStore;
        const auto early = std::make_shared<tessivane::PrinterRepository>(
            earlyStore.openStore(), std::make_shared<tessivane::BusinessService>());
        QCoro::Task<QList<tessivane::PrinterModelData>> earlyModels = early->getPrinterModels();
        // Nothing can come while the request waits: give it the time to leave if it would.
        QTest::qWait(300);
        QCOMPARE(fixture.service().requestsTo(cataloguePath).size(), 0);

        fixture.start(QStringLiteral("en"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.service().requestsTo(cataloguePath).size(), 2, 30000);
        for (const tessivane::fake::RecordedRequest &request : fixture.service().requestsTo(cataloguePath)) {
            QCOMPARE(request.header("platform"), QByteArray("macos"));
            QCOMPARE(request.header("app-version"), QCoreApplication::applicationVersion().toUtf8());
            QCOMPARE(request.header("language"), QByteArray("en"));
        }
        QVERIFY(!tessivane::test::await(std::move(earlyModels)).isEmpty());
    }
};

QTEST_MAIN(StartUpHeadersTest)
#include "tst_start_up_headers.moc"
