#include "common/navigator.h"
#include "common/provider.h"
#include "exception/api_response_exception.h"
#include "exception/app_exception.h"
#include "model/remote/http_client_exception.h"
#include "ext/error_ext.h"
#include "feature/app/app_bloc.h"
#include "generated/l10n.h"

#include <QLabel>
#include <QTest>

using namespace tessivane;

namespace {
std::exception_ptr http(HttpErrorKind kind, const QString &message = {}, std::optional<int> status = {})
{
    std::optional<HttpResponse> response;
    if (status) {
        response = HttpResponse{.statusCode = *status};
    }
    return std::make_exception_ptr(HttpClientException(kind, message, response));
}
} // namespace

class ErrorExtTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { S::load(intl::Locale("zh", QStringLiteral("Hans"))); }

    void texts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        const QString zh = "zh_Hans";
        QTest::newRow("connect time-out") << zh << http(HttpErrorKind::ConnectionTimeout)
                                          << QStringLiteral("网络连接超时，请稍后重试");
        QTest::newRow("send time-out, en") << "en" << http(HttpErrorKind::SendTimeout)
                                           << "Network data sending timed out, please try again later";
        QTest::newRow("receive time-out") << "en" << http(HttpErrorKind::ReceiveTimeout)
                                          << "Network data reception timed out, please try again later";
        QTest::newRow("certificate") << "en" << http(HttpErrorKind::BadCertificate)
                                     << "Network certificate error, please contact customer service";
        QTest::newRow("bad response 404") << "en" << http(HttpErrorKind::BadResponse, "x", 404)
                                          << S::load(intl::Locale("en")).error_net_bad_response(404);
        QTest::newRow("bad response without one")
            << "en" << http(HttpErrorKind::BadResponse) << S::current().error_net_bad_response(-1);
        QTest::newRow("cancel") << "en" << http(HttpErrorKind::Cancel) << "Network request canceled";
        QTest::newRow("connection") << "en" << http(HttpErrorKind::ConnectionError)
                                    << "Network connection abnormal, please try again later";
        QTest::newRow("other with message") << "en" << http(HttpErrorKind::Other, "odd")
                                            << S::current().error_un_known_with_msg("odd");
        QTest::newRow("other without message") << "en" << http(HttpErrorKind::Other)
                                               << "Network request error, please try again later";
        QTest::newRow("service message") << "en"
                                         << std::make_exception_ptr(ApiResponseException("busy", 500))
                                         << "busy";
        QTest::newRow("service empty message")
            << "en" << std::make_exception_ptr(ApiResponseException("", 500)) << "";
        QTest::newRow("plain error: its text only")
            << "en" << std::make_exception_ptr(std::runtime_error("Unknown version: 3"))
            << "Unknown version: 3";
        // No service configured: what the service is for and how to try it, not the address.
        QTest::newRow("no service") << zh << std::make_exception_ptr(NoServiceException())
                                    << QStringLiteral("云端和账号功能需要网络服务，当前未配置。如需试用，请启动本地测试服务 "
                                                      "tessivane-fake-service，并按它打印的设置启动 Tessivane（见 README）。");
        QTest::newRow("no service, en")
            << "en" << std::make_exception_ptr(NoServiceException())
            << "The cloud and account features need a web service, and none is configured. To try them, "
               "start the local test service tessivane-fake-service and start Tessivane with the lines "
               "it prints (see the README).";
        S::load(intl::Locale("zh", QStringLiteral("Hans")));
    }
    void texts()
    {
        QFETCH(QString, locale);
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        S::load(intl::Locale::fromTag(locale));
        QCOMPARE(ErrorExt::dispatchExceptionMsg(error), std::optional<QString>(text));
    }

    void expiredSignInGivesNoTextAndTellsTheAppState()
    {
        const auto expired = std::make_exception_ptr(ApiResponseException("expired", 501));
        // No handler: only no text.
        QCOMPARE(ErrorExt::dispatchExceptionMsg(expired), std::nullopt);
        // The program's handler; no screen yet: nobody to tell.
        const auto previous = ErrorExt::setLoginExpiredHandler(app::reportLoginExpired);
        QCOMPARE(ErrorExt::dispatchExceptionMsg(expired), std::nullopt);

        QWidget root;
        auto app = makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{});
        ProviderScope::attach(&root)->provideValue(app);
        RouteObserver observer;
        auto *navigator = new Navigator(
            [](const QString &name, const std::any &, QWidget *parent) {
                auto *route = new PageRoute(name, parent);
                route->setPage(new QLabel);
                return route;
            },
            &observer,
            &root);
        navigator->pushRoute("/portal");
        globalNavigatorKey().attach(navigator);
        QCOMPARE(ErrorExt::dispatchExceptionMsg(expired), std::nullopt);
        QVERIFY(app->state().showLoginExpires);
        globalNavigatorKey().attach(nullptr);
        ErrorExt::setLoginExpiredHandler(previous);
    }
};

QTEST_MAIN(ErrorExtTest)
#include "tst_error_ext.moc"
