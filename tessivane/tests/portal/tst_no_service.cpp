// A run whose settings name no web service, as on a fresh machine: the calls that need the
// service stop before the network with an error of their own, and the screens that need it say
// in plain words what it is for and how to try it (the words themselves: tst_error_ext).

#include "portal_test_util.h"
#include "portal_app_fixture.h"

#include <QLabel>
#include <QTemporaryFile>
#include <QTest>

#include <feature/account/login/account_login_bloc.h>
#include <feature/cloud/data/cloud_data_bloc.h>
#include <feature/cloud/data/cloud_data_page.h>
#include <feature/cloud/template/cloud_template_main_bloc.h>
#include <feature/home/home_page.h>
#include <feature/share/share_bloc.h>
#include <generated/l10n.h>
#include <model/remote/service_settings.h>
#include <model/repository/resource_repository.h>
#include <widget/no_service_notice.h>
#include <widget/overlay_dialog.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;

namespace {

/// The run's settings without a service address; the keys stay, as a half-configured build
/// might have them.
void clearServiceAddress()
{
    ServiceSettings settings = ServiceSettings::current();
    settings.serviceUrl.clear();
    ServiceSettings::setCurrent(settings);
}

using ResourceCall = std::function<QCoro::Task<QString>(ResourceRepository &)>;

} // namespace

Q_DECLARE_METATYPE(ResourceCall)

class NoServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    PortalAppFixture &f() { return *m_fixture; }

    /// The notice of the page on show, when it is visible.
    NoServiceNotice *visibleNotice()
    {
        auto *notice = f().page()->content()->findChild<NoServiceNotice *>();
        return notice != nullptr && notice->isVisible() ? notice : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init()
    {
        // The fake service runs, but nothing is pointed at it: any request reaching it came
        // from a fallback address the program must not have.
        m_fixture = std::make_unique<PortalAppFixture>();
        f().service().addSampleRoutes();
        clearServiceAddress();
    }
    void cleanup()
    {
        m_fixture.reset();
    }

    void callsStopBeforeTheNetwork_data()
    {
        QTest::addColumn<ResourceCall>("call");
        QTest::newRow("industry classes") << ResourceCall([](ResourceRepository &r) -> QCoro::Task<QString> {
            auto loading = r.getTemplateClass();
            co_await loading;
            co_return QStringLiteral("done");
        });
        QTest::newRow("update check") << ResourceCall([](ResourceRepository &r) -> QCoro::Task<QString> {
            auto checking = r.upgradeApp();
            co_await checking;
            co_return QStringLiteral("done");
        });
        // The conversion posts a file by itself, past the envelope calls.
        QTest::newRow("document conversion") << ResourceCall([](ResourceRepository &r) -> QCoro::Task<QString> {
            QTemporaryFile file;
            if (!file.open()) {
                co_return QStringLiteral("no file");
            }
            file.write("words");
            file.flush();
            auto converting = r.fileToPdf(file.fileName(), {});
            co_await converting;
            co_return QStringLiteral("done");
        });
    }
    void callsStopBeforeTheNetwork()
    {
        QFETCH(ResourceCall, call);
        HttpClient client;
        auto service = std::make_shared<BusinessService>(QUrl(), &client);
        QVERIFY(!service->isConfigured());
        ResourceRepository repository(service);
        QCOMPARE(outcomeOf(call(repository)), QStringLiteral("NoServiceException"));
        QVERIFY(f().service().requests().isEmpty());
        QVERIFY(!NoServiceNotice::serviceConfigured());
    }

    // A guest: the home and industry pages say so, and so does a sign-in.
    void guestScreensSaySo()
    {
        f().start();
        const QString message = S::current().error_no_service();
        QTRY_VERIFY(visibleNotice() != nullptr);
        QCOMPARE(visibleNotice()->text(), message);

        f().pressNavigationRow(1);
        QTRY_COMPARE(read<ShareBloc>(f().page()).state().errorMsg, std::optional(message));
        QTRY_VERIFY(visibleNotice() != nullptr);
        closeAllOverlays();

        QVERIFY(f().trySignIn(QStringLiteral("13800000000"), QStringLiteral("Sample-2024")) != nullptr);
        QTRY_COMPARE(read<AccountLoginBloc>(f().page()).state().errorMsg, std::optional(message));
        QVERIFY(f().appBloc().state().currentUser == nullptr);
        QVERIFY(f().service().requests().isEmpty());
    }

    // Somebody still signed in from a run that had a service: the cloud pages say so too.
    void cloudPagesSaySo()
    {
        f().start();
        f().signIn(PortalAppFixture::user());
        const QString message = S::current().error_no_service();
        f().pressNavigationRow(3);
        QTRY_COMPARE(read<CloudTemplateMainBloc>(f().page()).state().errorMsg, std::optional(message));
        QTRY_VERIFY(visibleNotice() != nullptr);
        closeAllOverlays();

        f().pressNavigationRow(4);
        QTRY_COMPARE(read<CloudDataBloc>(f().page()).state().errorMsg, std::optional(message));
        QTRY_VERIFY(visibleNotice() != nullptr);
        QVERIFY(f().service().requests().isEmpty());
    }

    // The industry, cloud template and cloud data pages, for a guest and for somebody still
    // signed in: each says it once, in its own notice, with no sign-in dialog and no message
    // box over it.
    void eachPageSaysItOnceInPlace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("signedIn");
        for (const bool signedIn : {false, true}) {
            const char *who = signedIn ? "signed in" : "guest";
            QTest::addRow("industry templates, %s", who) << 1 << signedIn;
            QTest::addRow("cloud templates, %s", who) << 3 << signedIn;
            QTest::addRow("cloud data, %s", who) << 4 << signedIn;
        }
    }
    void eachPageSaysItOnceInPlace()
    {
        QFETCH(int, row);
        QFETCH(bool, signedIn);
        f().start();
        if (signedIn) {
            f().signIn(PortalAppFixture::user());
        }
        const QString message = S::current().error_no_service();
        const QWidget *previous = f().page()->content();
        f().pressNavigationRow(row);
        QTRY_VERIFY(f().page()->content() != previous);
        QTRY_VERIFY(visibleNotice() != nullptr);
        QCOMPARE(visibleNotice()->text(), message);
        // What the page loads first has failed by now when it tried at all.
        const auto failedOrIdle = [&] {
            switch (row) {
            case 1:
                return read<ShareBloc>(f().page()).state().errorMsg == message;
            case 3:
                return !signedIn || read<CloudTemplateMainBloc>(f().page()).state().errorMsg == message;
            default:
                return !signedIn || read<CloudDataBloc>(f().page()).state().errorMsg == message;
            }
        };
        QTRY_VERIFY(failedOrIdle());
        QTest::qWait(200);
        QWidget *over = topView();
        QVERIFY2(over == nullptr,
                 over ? qPrintable(over->objectName() + u' '
                                   + QStringList([&] {
                                         QStringList texts;
                                         for (auto *label : over->findChildren<QLabel *>()) {
                                             texts << label->text();
                                         }
                                         return texts;
                                     }())
                                         .join(u'|'))
                      : "");
        QCOMPARE(f().page()->content()->findChildren<NoServiceNotice *>().size(), 1);
        QVERIFY(f().appBloc().state().currentUser == nullptr || signedIn);
        QVERIFY(f().service().requests().isEmpty());
    }

    // With a service the pages show no notice.
    void noNoticeWithAService()
    {
        ServiceSettings settings = ServiceSettings::current();
        settings.serviceUrl = f().service().baseUrl().toString();
        ServiceSettings::setCurrent(settings);
        f().start();
        f().signIn(f().sampleUser());
        QVERIFY(f().page()->content()->findChild<NoServiceNotice *>() == nullptr);
        for (const int row : {1, 3, 4}) {
            const QWidget *previous = f().page()->content();
            f().pressNavigationRow(row);
            QTRY_VERIFY(f().page()->content() != previous);
            QVERIFY2(f().page()->content()->findChild<NoServiceNotice *>() == nullptr,
                     qPrintable(QString::number(row)));
        }
    }
};

QTEST_MAIN(NoServiceTest)
#include "tst_no_service.moc"
