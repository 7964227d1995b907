// tessivane-fake-service: runs the fake web service on 127.0.0.1 with the sample data of every
// area, and prints the settings that point the application at it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <fake_service/editor_samples.h>
#include <fake_service/fake_service.h>

using namespace tessivane::fake;

namespace {

// The application's environment variable when set, so that both sides agree on the keys;
// otherwise a new random value.
QString fromEnvironment(const char *name, const QString &otherwise)
{
    // A variable that is set wins even when its value differs from what the random set holds; each
    // key falls back on its own.
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : otherwise;
}

} // namespace

// Parses the options, builds the credentials, starts the service, adds the sample routes and
// prints the export lines, then runs the event loop until the process ends.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessivane-fake-service"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a fake web service on 127.0.0.1 for trying the application without the real one."));
    parser.addHelpOption();
    // The default 0 goes to start unchanged; start returning 0 is then taken as failure to listen.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default: a free one)."),
                                        QStringLiteral("port"),
                                        QStringLiteral("0"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                         QStringLiteral("Do not list the requests."));
    parser.addOption(portOption);
    parser.addOption(quietOption);
    parser.process(app);

    // One random set is always drawn. With a partial environment, given keys and random keys are
    // mixed field by field.
    const FakeCredentials random = FakeCredentials::random();
    const FakeCredentials credentials{fromEnvironment("TESSIVANE_BUSINESS_APP_ID",
                                                      random.businessAppId),
                                      fromEnvironment("TESSIVANE_BUSINESS_SECRET",
                                                      random.businessSecret),
                                      fromEnvironment("TESSIVANE_ACCOUNT_APP_ID",
                                                      random.accountAppId),
                                      fromEnvironment("TESSIVANE_ACCOUNT_KEY", random.accountKey)};
    FakeService service(credentials);
    service.setLogRequests(!parser.isSet(quietOption));
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt rejects text and negative numbers. Values above 65535 are refused before the cast,
    // where 65536 would otherwise wrap to 0.
    if (!portOk || port > 65535 || service.start(static_cast<quint16>(port)) == 0) {
        QTextStream(stderr) << "Cannot listen on 127.0.0.1:" << parser.value(portOption)
                            << Qt::endl;
        return 1;
    }
    // The sample data hands out addresses of its own files (icons, backgrounds, previews):
    // they name the port, so the routes are added once the service listens.
    service.addSampleRoutes();
    // EditorSamples::of may give null, and then the showcase is skipped.
    if (EditorSamples *samples = EditorSamples::of(service)) {
        samples->addShowcase();
    }

    // Read after start, so it names the bound port; the service, analytics, website and shop lines
    // all reuse it.
    const QString base = service.baseUrl().toString();
    QTextStream out(stdout);
    out << "Fake web service on " << base << "\n"
        << "Start the application with these settings (keys of this fake service only):\n"
        << "export TESSIVANE_SERVICE_URL=" << base << "\n"
        << "export TESSIVANE_BUSINESS_APP_ID=" << credentials.businessAppId << "\n"
        << "export TESSIVANE_BUSINESS_SECRET=" << credentials.businessSecret << "\n"
        << "export TESSIVANE_ACCOUNT_APP_ID=" << credentials.accountAppId << "\n"
        << "export TESSIVANE_ACCOUNT_KEY=" << credentials.accountKey << "\n"
        << "export TESSIVANE_ANALYTICS_URL=" << base << "\n"
        << "export TESSIVANE_ANALYTICS_ID=G-FAKE000000\n"
        << "export TESSIVANE_ANALYTICS_SECRET=fakeAnalyticsSecret000\n"
        << "export TESSIVANE_WEBSITE_URL=" << base << "site\n"
        << "export TESSIVANE_SHOP_URL=" << base << "shop/\n";
    // Settings the routes contribute follow the fixed ones, each as its own export line.
    for (const auto &[name, value] : service.settings()) {
        out << "export " << name << '=' << value << '\n';
    }
    // Flushed before exec blocks, so a reader on a pipe sees the settings at once.
    out.flush();
    return QCoreApplication::exec();
}
