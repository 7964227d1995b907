/*
 * Drives DownloadUtil against a FakeBackend that serves files by path and records each request. It
 * covers fetching every spreadsheet address of a label and rebinding each source to a fresh local
 * copy, stopping at the first failure, refusing addresses, naming local copies, and downloading
 * templates and fonts. For each test function, init empties the Excel folder and makes a new
 * backend with three files, and cleanup drops the label controller before the backend.
 * QStandardPaths test mode, switched on once in initTestCase, points the writable folders at test
 * locations. Template and font tests redirect the failure notice with setFailureNotice and then
 * restore the handler it returned.
 */
#include "sql_test_support.h"

#include <await_task.h>
#include <fake_backend.h>

#include <exception/app_exception.h>
#include <model/remote/http_client_exception.h>
#include <model/sql/download_util.h>
#include <generated/l10n.h>
#include <util/dir_holder.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/file/encrypt_utils.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
using fake::FakeReply;

namespace {

// A serial-number source names no spreadsheet, so it must come through a download unchanged.
DataSource serial()
{
    DataSource s;
    s.type = TextDataSourceType::SerialNumber;
    s.startValue = QStringLiteral("1");
    return s;
}

// Builds one text element holding the sources in order, with both minimum sizes set to zero.
std::shared_ptr<TextElementConfig> textWith(QList<DataSource> sources)
{
    auto t = std::make_shared<TextElementConfig>();
    t->dataSourceList = std::move(sources);
    t->minWidth = t->minHeight = 0;
    return t;
}

/// Every data source of the label, in visiting order.
QList<DataSource> allSources(const LabelEditorConfigController &c)
{
    return c.getEditorAllDataSource();
}

QString textOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
}

// The files in the Excel folder are listed sorted by name; their count tells how many downloads
// left a file.
QStringList excelFiles()
{
    return QDir(DirHolder::getSqlExcelDir()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class DownloadUtilTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // This holds the label built by label(), so the reference it returns stays valid for the whole
    // test; each call replaces the previous label.
    std::unique_ptr<LabelEditorConfigController> m_controller;

    // Returns the full address of a path on the fake backend.
    QString url(const QString &path) { return m_backend->service().url(path).toString(); }

    LabelEditorConfigController &label(const QList<ElementConfigPtr> &elements)
    {
        m_controller = std::make_unique<LabelEditorConfigController>(
            std::make_shared<LabelEditorConfig>(), nullptr, nullptr);
        m_controller->addConfigList(elements);
        return *m_controller;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Removing the folder first makes excelFiles count only this test's downloads.
        QDir(DirHolder::getSqlExcelDir()).removeRecursively();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->service().addFile("files/a.xlsx", "book A", "application/octet-stream");
        m_backend->service().addFile("files/b.xlsx", "book B", "application/octet-stream");
        m_backend->service().addFile("files/c.xls", "book C", "application/octet-stream");
    }

    void cleanup()
    {
        m_controller.reset();
        m_backend.reset();
        TimerUtils::instance().cancelTimer();
    }

    // Two elements on one address: two downloads, two files, each source on its own copy.
    void sameAddressTwice()
    {
        // Downloads are not shared between sources: the address is requested twice, and each
        // source gets a file of its own.
        auto &c = label({textWith({sql_test::bound(url("files/a.xlsx"), "/elsewhere/1.xlsx")}),
                         textWith({sql_test::bound(url("files/a.xlsx"), "/elsewhere/2.xlsx")})});
        await(DownloadUtil::downloadExcelAndSetElementDataSource(c));
        const QList<DataSource> sources = allSources(c);
        QCOMPARE(m_backend->service().requestsTo("files/a.xlsx").size(), 2);
        QCOMPARE(excelFiles().size(), 2);
        QVERIFY(sources.at(0).excelLocalPath != sources.at(1).excelLocalPath);
        for (const DataSource &s : sources) {
            QCOMPARE(s.connectionStr, url("files/a.xlsx"));
            QVERIFY(s.excelLocalPath.startsWith(DirHolder::getSqlExcelDir()));
            QCOMPARE(textOf(s.excelLocalPath), QStringLiteral("book A"));
        }
    }

    // Text, barcode, two-dimensional code and three table cells, rebound in place; sources of
    // other kinds are left alone or, when they name nothing, become their last value.
    void everyKindOfElement()
    {
        // Trace of the nine sources in visiting order: 0 to 2 come from the text element, 3 from
        // the barcode, 4 and 5 from the code, and 6 to 8 from the table cells. Five of them carry
        // a URL, so five files are made.
        const QString mysql = QStringLiteral("Data Source=h;Database=d;User id =u;port=1");
        auto barcode = std::make_shared<BarCodeElementConfig>();
        barcode->dataSourceList = {sql_test::bound(url("files/b.xlsx"), "")};
        auto code = std::make_shared<QRCodeElementConfig>();
        // The first source has neither a URL nor a path, so it becomes a Normal source whose text
        // is its cell value, last value.
        code->dataSourceList = {sql_test::bound("", "", "last value"), sql_test::bound(url("files/c.xls"), "/old.xls")};
        auto table = std::make_shared<TableElementConfig>();
        for (const char *file : {"a.xlsx", "b.xlsx", "c.xls"}) {
            auto cell = std::make_shared<TextElementConfig>();
            cell->dataSourceList = {sql_test::bound(url(QStringLiteral("files/") + file), QStringLiteral("/old/") + file)};
            table->textList.append(cell);
        }
        auto &c = label({textWith({serial(), sql_test::bound(mysql, ""), sql_test::bound("", "/kept.xlsx")}), barcode,
                         code, table});
        await(DownloadUtil::downloadExcelAndSetElementDataSource(c));
        const QList<DataSource> s = allSources(c);
        QCOMPARE(s.size(), 9);
        QCOMPARE(s.at(0), serial());
        QCOMPARE(s.at(1), sql_test::bound(mysql, ""));
        QCOMPARE(s.at(2), sql_test::bound("", "/kept.xlsx")); // no address to fetch it from
        QCOMPARE(textOf(s.at(3).excelLocalPath), QStringLiteral("book B"));
        QCOMPARE(s.at(4).type, TextDataSourceType::Normal);
        QCOMPARE(s.at(4).textValue, QStringLiteral("last value"));
        QCOMPARE(textOf(s.at(5).excelLocalPath), QStringLiteral("book C"));
        // A .xls address keeps its extension on the local copy.
        QVERIFY(s.at(5).excelLocalPath.endsWith(u".xls"));
        QCOMPARE(textOf(s.at(6).excelLocalPath), QStringLiteral("book A"));
        QCOMPARE(textOf(s.at(7).excelLocalPath), QStringLiteral("book B"));
        QCOMPARE(textOf(s.at(8).excelLocalPath), QStringLiteral("book C"));
        QCOMPARE(excelFiles().size(), 5);
    }

    void nothingToFetch()
    {
        // Serial, MySQL and an empty default source: none of them is a spreadsheet with an
        // address, so no request is made and no file is written.
        auto &c = label({textWith({serial(), sql_test::bound("Data Source=h;Database=d", "")}),
                         textWith({DataSource()})});
        await(DownloadUtil::downloadExcelAndSetElementDataSource(c));
        QCOMPARE(m_backend->service().requests().size(), 0);
        QCOMPARE(excelFiles(), QStringList());
    }

    // A file whose server gives no length is complete all the same and is bound.
    void withoutLength()
    {
        FakeReply reply = FakeReply::bytes("no length", "application/octet-stream");
        reply.withoutContentLength = true;
        m_backend->service().queueReply("files/n.xlsx", reply);
        auto &c = label({textWith({sql_test::bound(url("files/n.xlsx"), "/old.xlsx")})});
        await(DownloadUtil::downloadExcelAndSetElementDataSource(c));
        QCOMPARE(textOf(allSources(c).first().excelLocalPath), QStringLiteral("no length"));
    }

    // The second of three downloads fails: the first is rebound, the others keep their paths,
    // the caller gets the failure and no partial file is left.
    void failureStopsTheRest_data()
    {
        // A row with an empty message expects an HttpClientException; any other row expects an
        // AppException with exactly that message.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found") << FakeReply::bytes("gone", "text/plain", 404) << "";
        QTest::newRow("success without content") << FakeReply::statusOnly(204) << "Code: 204";
        // Only the first 100 of the 4096 bytes are sent, so the copy is incomplete.
        FakeReply cut = FakeReply::bytes(QByteArray(4096, 'x'), "application/octet-stream");
        cut.cutAfter = 100;
        QTest::newRow("cut off") << cut << "";
    }
    void failureStopsTheRest()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        m_backend->service().queueReply("files/bad.xlsx", reply);
        auto &c = label({textWith({sql_test::bound(url("files/a.xlsx"), "/old/1.xlsx")}),
                         textWith({sql_test::bound(url("files/bad.xlsx"), "/old/2.xlsx")}),
                         textWith({sql_test::bound(url("files/b.xlsx"), "/old/3.xlsx")})});
        // The three elements are fetched in order, so a failure on the second leaves the third
        // never requested.
        auto task = DownloadUtil::downloadExcelAndSetElementDataSource(c);
        if (message.isEmpty()) {
            QVERIFY(failureOf<HttpClientException>(std::move(task)));
        } else {
            const auto error = failureOf<AppException>(std::move(task));
            QVERIFY(error);
            QCOMPARE(error->message(), message);
        }
        const QList<DataSource> s = allSources(c);
        QCOMPARE(textOf(s.at(0).excelLocalPath), QStringLiteral("book A"));
        QCOMPARE(s.at(1).excelLocalPath, QStringLiteral("/old/2.xlsx"));
        QCOMPARE(s.at(2).excelLocalPath, QStringLiteral("/old/3.xlsx"));
        QCOMPARE(m_backend->service().requestsTo("files/b.xlsx").size(), 0);
        QCOMPARE(excelFiles().size(), 1); // only the complete download
    }

    // Only https (and http to this computer) is fetched; nothing else leaves a file.
    void addressesRefused_data()
    {
        QTest::addColumn<QString>("address");
        // The local-file and ftp rows contain http later in the address, so only the scheme may
        // decide.
        QTest::newRow("plain http elsewhere") << "http://example.com/a.xlsx";
        QTest::newRow("local file") << "file:///etc/http.xlsx";
        QTest::newRow("ftp") << "ftp://example.com/http.xlsx";
    }
    void addressesRefused()
    {
        QFETCH(QString, address);
        auto &c = label({textWith({sql_test::bound(address, "/old.xlsx")})});
        QVERIFY(failureOf<HttpClientException>(DownloadUtil::downloadExcelAndSetElementDataSource(c)));
        // A refused address leaves the old path bound.
        QCOMPARE(allSources(c).first().excelLocalPath, QStringLiteral("/old.xlsx"));
        QCOMPARE(excelFiles(), QStringList());
    }

    // The local name is generated; of the address only a plain extension is kept.
    void localNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("extension");
        QTest::newRow("xlsx") << "https://cdn.example/qv/excel/价格.xlsx" << "xlsx";
        QTest::newRow("xls") << "https://cdn.example/a.xls" << "xls";
        // Neither a query nor a fragment counts toward the extension, whatever it holds.
        QTest::newRow("query ignored") << "https://cdn.example/a.xlsx?x=../../evil" << "xlsx";
        QTest::newRow("fragment ignored") << "https://cdn.example/a.csv#/../../x" << "csv";
        QTest::newRow("no extension") << "https://cdn.example/sheet" << "xlsx";
        // These rows fall back to xlsx: a percent-encoded slash here, then nine letters, then a
        // hyphen.
        QTest::newRow("encoded slashes") << "https://cdn.example/a.x%2F..%2F..%2Fb" << "xlsx";
        QTest::newRow("too long") << "https://cdn.example/a.abcdefghi" << "xlsx";
        QTest::newRow("not letters or digits") << "https://cdn.example/a.x-y" << "xlsx";
    }
    void localNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, extension);
        const QString path = DownloadUtil::excelSavePath(address);
        const QFileInfo info(path);
        // The file sits directly in the Excel folder, whose path is expected to end in a slash.
        QCOMPARE(info.absolutePath() + u'/', DirHolder::getSqlExcelDir());
        QVERIFY2(info.fileName().startsWith(u"excel_"), qPrintable(path));
        QCOMPARE(info.suffix(), extension);
    }

    // A cloud template file: a plain one is used as it came, an enciphered one is deciphered
    // into a plain copy beside it; either way the path comes once the file is complete, also
    // without a length. A failure shows the notice with an empty reason and gives none.
    void templateDownloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("plain") << "a.tkvq" << "plain" << true;
        QTest::newRow("enciphered") << "b.tkvqs" << "enciphered" << true;
        QTest::newRow("enciphered, no length") << "c.tkvqs" << "enciphered no length" << true;
        QTest::newRow("not found") << "d.tkvqs" << "404" << false;
        QTest::newRow("container that does not open") << "e.tkvqs" << "garbled" << false;
    }
    void templateDownloads()
    {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(bool, succeeds);
        // The enciphered replies carry this same text, enciphered with the seed for time 1, so a
        // successful download must give it back exactly.
        const QByteArray plain = "<KvqLable><FileInfo><Width>40</Width><Height>30</Height></FileInfo></KvqLable>";
        FakeReply answer = FakeReply::bytes(plain, "application/xml");
        if (reply.startsWith("enciphered")) {
            answer.body = EncryptUtils::encipher(plain, EncryptUtils::seedForTime(1));
            answer.withoutContentLength = reply.endsWith("length");
        } else if (reply == u"404") {
            answer = FakeReply::statusOnly(404);
        } else if (reply == u"garbled") {
            // This body replaces the enciphered one, so the download arrives but cannot be opened.
            answer.body = QByteArray("\x1a" "\x05" "abc");
        }
        // The route answers every request with the same reply.
        m_backend->service().route("files/" + name, [answer](const fake::RecordedRequest &) { return answer; });
        QStringList notices;
        // The handler returned here is put back right after the download.
        const auto old = DownloadUtil::setFailureNotice([&notices](const QString &text) { notices << text; });
        QList<double> progress;
        const std::optional<QString> path = await(
            DownloadUtil::downloadTemplate(url("files/" + name), [&progress](double p) { progress << p; }));
        DownloadUtil::setFailureNotice(old);
        QCOMPARE(path.has_value(), succeeds);
        if (!succeeds) {
            QCOMPARE(notices, QStringList{S::current().download_fail(QString())});
            return;
        }
        QVERIFY(notices.isEmpty());
        // Even a .tkvqs download ends as a template_ file with the .tkvq suffix.
        QVERIFY(path->startsWith(DirHolder::getTemplateDic() + "template_"));
        QVERIFY(path->endsWith(".tkvq"));
        QCOMPARE(textOf(*path).toUtf8(), plain);
        // Progress is reported only when the length is known, so the list is empty exactly for the
        // reply without one.
        QCOMPARE(progress.isEmpty(), answer.withoutContentLength);
    }

    // The form that hands the path to a callback: called once, after the file is complete (also
    // without a length), with the plain file; an enciphered download stays beside its plain copy;
    // a server error shows the notice and calls nothing. Each download makes files of its own.
    void templateDownloadCallsBack_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("plain") << "plain" << true;
        QTest::newRow("enciphered") << "enciphered" << true;
        QTest::newRow("enciphered, no length") << "enciphered no length" << true;
        QTest::newRow("server error") << "500" << false;
    }
    void templateDownloadCallsBack()
    {
        QFETCH(QString, reply);
        QFETCH(bool, succeeds);
        const QByteArray plain = "<KvqLable><FileInfo><Width>50</Width><Height>20</Height></FileInfo></KvqLable>";
        const bool enciphered = reply.startsWith("enciphered");
        // The loop below downloads this same address twice.
        const QString name = enciphered ? QStringLiteral("f.tkvqs") : QStringLiteral("f.tkvq");
        FakeReply answer = FakeReply::bytes(plain, "application/xml");
        if (enciphered) {
            answer.body = EncryptUtils::encipher(plain, EncryptUtils::seedForTime(2));
            answer.withoutContentLength = reply.endsWith("length");
        } else if (reply == u"500") {
            answer = FakeReply::statusOnly(500);
        }
        m_backend->service().route("files/cb/" + name, [answer](const fake::RecordedRequest &) { return answer; });
        QStringList notices;
        const auto old = DownloadUtil::setFailureNotice([&notices](const QString &text) { notices << text; });
        QStringList paths;
        const QStringList before = QDir(DirHolder::getTemplateDic()).entryList(QDir::Files);
        // Two downloads of one address must give two distinct paths.
        for (int i = 0; i < 2; ++i) {
            const bool came = await(DownloadUtil::downloadTemplate(
                url("files/cb/" + name), [&paths](const QString &path) { paths << path; }, {}));
            QCOMPARE(came, succeeds);
        }
        DownloadUtil::setFailureNotice(old);
        const QStringList made = QDir(DirHolder::getTemplateDic()).entryList(QDir::Files);
        if (!succeeds) {
            QVERIFY(paths.isEmpty());
            QCOMPARE(notices, (QStringList{S::current().download_fail(QString()), S::current().download_fail(QString())}));
            // A failed download leaves the template folder as it was.
            QCOMPARE(made, before);
            return;
        }
        QVERIFY(notices.isEmpty());
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths.first() != paths.last());
        for (const QString &path : std::as_const(paths)) {
            QVERIFY(path.endsWith(".tkvq"));
            QCOMPARE(textOf(path).toUtf8(), plain);
            if (enciphered) {
                // The container path is the plain path with tkvq swapped for tkvqs.
                const QString container = path.chopped(QStringLiteral("tkvq").size()) + QStringLiteral("tkvqs");
                QVERIFY(QFileInfo::exists(container));
            }
        }
        // Each enciphered download leaves its container and its plain copy, so two downloads make
        // four files; a plain download leaves one file each.
        QCOMPARE(made.size(), before.size() + (enciphered ? 4 : 2));
    }

    // A font file goes to the font folder under its family's name, replacing a file there; a
    // failure shows the notice with its reason and gives none.
    void fontDownloads()
    {
        m_backend->service().addFile("files/font.ttf", "font bytes", "font/ttf");
        // The target is filled with older content first, so the test shows that the download
        // replaces it.
        const QString target = DownloadUtil::fontFilePath("Sans.Bold");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();
        QStringList notices;
        const auto previous = DownloadUtil::setFailureNotice([&notices](const QString &text) { notices << text; });
        QCOMPARE(await(DownloadUtil::downloadFont(url("files/font.ttf"), "Sans.Bold")), std::optional<QString>(target));
        QCOMPARE(textOf(target), QStringLiteral("font bytes"));
        // files/none.ttf is not on the backend, so the request is answered with 404.
        QCOMPARE(await(DownloadUtil::downloadFont(url("files/none.ttf"), "Other")), std::optional<QString>());
        // An empty family gives no path either.
        QCOMPARE(await(DownloadUtil::downloadFont(url("files/font.ttf"), QString())), std::optional<QString>());
        DownloadUtil::setFailureNotice(previous);
        // Both failures add a notice. The first begins with the download_fail text, less its last
        // character, and names the 404.
        QCOMPARE(notices.size(), 2);
        QVERIFY(notices.first().startsWith(S::current().download_fail("").chopped(1)));
        QVERIFY(notices.first().contains("404"));
        QVERIFY(!QFileInfo::exists(DownloadUtil::fontFilePath("Other")));
    }

    // A family too long for one file name (a hundred Chinese letters, 300 bytes) downloads to
    // a shortened name in the font folder; the family comes back from the note beside it, and
    // two long families alike in their first letters get files of their own.
    void longFontFamilies()
    {
        m_backend->service().addFile("files/long.ttf", "long font", "font/ttf");
        // A hundred copies of one Chinese letter, three bytes each in UTF-8; two differs from it
        // only by a 2 at the end.
        const QString one = QString(100, QChar(0x9ED1));
        const QString two = one + QStringLiteral("2");
        QStringList notices;
        const auto previous = DownloadUtil::setFailureNotice([&notices](const QString &text) { notices << text; });
        const std::optional<QString> path = await(DownloadUtil::downloadFont(url("files/long.ttf"), one));
        DownloadUtil::setFailureNotice(previous);
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u'|')));
        QVERIFY(path);
        QCOMPARE(*path, DownloadUtil::fontFilePath(one));
        const QFileInfo info(*path);
        // The shortened name must leave at least 22 bytes free out of 255 and keep the .ttf
        // suffix.
        QVERIFY(info.fileName().toUtf8().size() + 22 <= 255);
        QVERIFY(info.fileName().endsWith(QStringLiteral(".ttf")));
        QCOMPARE(info.absolutePath() + u'/', QDir(DirHolder::getTemplateFontDir()).absolutePath() + u'/');
        QCOMPARE(textOf(*path), QStringLiteral("long font"));
        // The family is read back from the note beside the file, not from the shortened name.
        QCOMPARE(DownloadUtil::fontFamilyOfFile(*path), one);
        // The two families match in their first hundred letters, yet they still map to different
        // files.
        QVERIFY(DownloadUtil::fontFilePath(two) != *path);
        // Short names keep their plain, reversible form.
        QCOMPARE(QFileInfo(DownloadUtil::fontFilePath(QString(70, QChar(0x9ED1)))).fileName(),
                 QString(70, QChar(0x9ED1)) + QStringLiteral(".ttf"));
    }
};

QTEST_MAIN(DownloadUtilTest)
#include "tst_download_util.moc"
