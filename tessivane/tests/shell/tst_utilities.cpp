#include "util/dir_holder.h"
#include "util/file_assets.h"
#include "util/file_utils.h"
#include "util/launch_url_util.h"
#include "util/list_ext.h"
#include "util/string_util.h"
#include "util/unit_conversion_util.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tessivane;

class UtilitiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void generatedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("template plain") << StringUtil::getTemplateName(false)
                                        << R"(^template_\d{13}_\d{6}\.tkvq$)";
        QTest::newRow("template enciphered") << StringUtil::getTemplateName(true)
                                             << R"(^template_\d{13}_\d{6}\.tkvqs$)";
        QTest::newRow("image default") << StringUtil::getImageName() << R"(^image_\d{13}_\d{6}\.png$)";
        QTest::newRow("image suffix kept") << StringUtil::getImageName(".jpeg")
                                           << R"(^image_\d{13}_\d{6}\.jpeg$)";
        QTest::newRow("pdf") << StringUtil::getPdfName("pdf") << R"(^pdf_\d{13}_\d{6}\.pdf$)";
        QTest::newRow("excel") << StringUtil::getExcelName("xlsx") << R"(^excel_\d{13}_\d{6}\.xlsx$)";
        QTest::newRow("excel path, two dots") << StringUtil::getExcelSavePath("a.b.xlsx")
                                              << R"(/excel/excel_\d{13}_\d{6}\.xlsx$)";
        QTest::newRow("excel path, no dot") << StringUtil::getExcelSavePath("sheet")
                                            << R"(/excel/excel_\d{13}_\d{6}\.$)";
        QTest::newRow("excel path, xls") << StringUtil::getExcelSavePath("old.xls")
                                         << R"(/excel/excel_\d{13}_\d{6}\.xls$)";
        QTest::newRow("template path") << StringUtil::getTemplatePath(true)
                                       << R"(/template/template_\d{13}_\d{6}\.tkvqs$)";
    }
    void generatedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
    }

    // Of a download's address only a plain extension of the path's last segment reaches the
    // stored file's name.
    void downloadExtensions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("pdf") << "https://cdn.example/files/1.pdf" << "pdf";
        QTest::newRow("two extensions") << "https://cdn.example/x.docx.pdf" << "pdf";
        QTest::newRow("upper case kept") << "https://cdn.example/x.PDF" << "PDF";
        QTest::newRow("query ignored") << "https://cdn.example/convert?file=a.sh" << "fallback";
        QTest::newRow("dot in a folder only") << "https://cdn.example/v1.2/file" << "fallback";
        QTest::newRow("fragment ignored") << "https://cdn.example/a.pdf#x.exe" << "pdf";
        QTest::newRow("encoded slash") << "https://cdn.example/a.p%2F..%2Fx" << "fallback";
        QTest::newRow("nine characters") << "https://cdn.example/a.abcdefghi" << "fallback";
        QTest::newRow("ends in a dot") << "https://cdn.example/a." << "fallback";
        QTest::newRow("line feed after the extension") << "https://cdn.example/a.pdf%0A" << "fallback";
        QTest::newRow("line feed alone") << "https://cdn.example/a.%0A" << "fallback";
    }
    void downloadExtensions()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(StringUtil::urlExtension(url, QStringLiteral("fallback")), extension);
    }

    void randomNumberIsSixDigitsAndNamesDiffer()
    {
        QSet<QString> names;
        for (int i = 0; i < 50; ++i) {
            const QString n = StringUtil::getRandomNumber();
            QCOMPARE(n.size(), 6);
            names.insert(StringUtil::getImageName());
        }
        // Names made in the same millisecond differ by their random part.
        QVERIFY(names.size() > 45);
    }

    void cloudSheetKey_data()
    {
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("nobody signed in") << std::optional<QString>() << "qv/excel/";
        QTest::newRow("signed in") << std::optional<QString>("42") << "qv/42/excel/";
        QTest::newRow("empty user id") << std::optional<QString>("") << "qv//excel/";
    }
    void cloudSheetKey()
    {
        QFETCH(std::optional<QString>, user);
        QFETCH(QString, prefix);
        const QString key = StringUtil::getQiNiuCloudPath("data.xlsx", user);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(prefix + today)
                                    + R"(/\d{13}/data\.xlsx$)")
                     .match(key)
                     .hasMatch(),
                 qPrintable(key));
    }

    void formatRanges_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("ranges");
        QTest::newRow("example") << QList<int>{5, 1, 2, 3, 8, 7} << QStringList{"1-3", "5", "7-8"};
        QTest::newRow("empty") << QList<int>{} << QStringList{};
        QTest::newRow("repeat starts a run") << QList<int>{1, 1, 2} << QStringList{"1", "1-2"};
        QTest::newRow("single") << QList<int>{4} << QStringList{"4"};
    }
    void formatRanges()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, ranges);
        QCOMPARE(ListExt::formatRanges(numbers), ranges);
        QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
    }

    // A typed list of 10 pages: what it names, and whether every item is a number or range
    // within 1..10. What formatRanges writes reads back as the same numbers.
    void parseRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<bool>("valid");
        QTest::newRow("numbers in the order typed") << "1,2,3" << QList<int>{1, 2, 3} << true;
        QTest::newRow("order kept, repeat kept") << "3,1,3" << QList<int>{3, 1, 3} << true;
        QTest::newRow("full-width commas") << QStringLiteral("2\uFF0C4") << QList<int>{2, 4} << true;
        QTest::newRow("a range") << "5-7" << QList<int>{5, 6, 7} << true;
        QTest::newRow("as the record box writes") << "1-3,5,7-8" << QList<int>{1, 2, 3, 5, 7, 8} << true;
        QTest::newRow("full-width hyphen") << QStringLiteral("2\uFF0D3") << QList<int>{2, 3} << true;
        QTest::newRow("range of one") << "4-4" << QList<int>{4} << true;
        QTest::newRow("reversed counts down") << "7-5" << QList<int>{7, 6, 5} << true;
        QTest::newRow("ranges and numbers mixed") << "9,1-2,9-10" << QList<int>{9, 1, 2, 9, 10} << true;
        QTest::newRow("leading zeros") << "04-05" << QList<int>{4, 5} << true;
        QTest::newRow("whole document") << "1-10" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << true;
        QTest::newRow("range past the end is cut") << "8-300" << QList<int>{8, 9, 10} << false;
        QTest::newRow("range beyond the end") << "300-1000" << QList<int>{} << false;
        QTest::newRow("range from 0") << "0-2" << QList<int>{1, 2} << false;
        QTest::newRow("number beyond the end") << "2,11" << QList<int>{2} << false;
        QTest::newRow("number 0") << "0" << QList<int>{} << false;
        QTest::newRow("huge range stays small") << "9-2000000000" << QList<int>{9, 10} << false;
        QTest::newRow("too big for a number") << "99999999999" << QList<int>{} << false;
        QTest::newRow("empty text") << "" << QList<int>{} << false;
        QTest::newRow("empty item") << "1,,2" << QList<int>{1, 2} << false;
        QTest::newRow("trailing comma") << "2," << QList<int>{2} << false;
        QTest::newRow("open end") << "5-" << QList<int>{} << false;
        QTest::newRow("open start") << "-5" << QList<int>{} << false;
        QTest::newRow("two hyphens") << "1-2-3" << QList<int>{} << false;
        QTest::newRow("double hyphen") << "1--3" << QList<int>{} << false;
        // A list may name many numbers, the same ones again and again, up to a bound; past it
        // the list is refused and its walk stops.
        const int lists = ListExt::maxNamedNumbers / 10;
        QList<int> atTheBound;
        for (int i = 0; i < lists; ++i) {
            atTheBound << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        }
        QString pasted = QStringLiteral("1-10,").repeated(lists);
        pasted.chop(1);
        QTest::newRow("repeats up to the bound") << pasted << atTheBound << true;
        QTest::newRow("one past the bound") << pasted + QStringLiteral(",3") << atTheBound << false;
        QTest::newRow("far past the bound") << QStringLiteral("1-2000000000,").repeated(2 * lists) << atTheBound
                                            << false;
    }
    void parseRanges()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, valid);
        const ListExt::NamedNumbers named = ListExt::parseRanges(text, 10);
        QCOMPARE(named.numbers, numbers);
        QCOMPARE(named.valid, valid);
        if (valid && std::is_sorted(numbers.begin(), numbers.end())
            && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end()) {
            QList<int> sorted = numbers;
            QCOMPARE(ListExt::parseRanges(ListExt::formatRanges(sorted).join(u','), 10).numbers, numbers);
        }
    }

    // The bound grows with a document longer than it: every page can be named once, and no more.
    void aLongDocumentIsNamedWhole()
    {
        const int last = 2 * ListExt::maxNamedNumbers;
        const ListExt::NamedNumbers whole = ListExt::parseRanges(QStringLiteral("%1-1").arg(last), last);
        QVERIFY(whole.valid);
        QCOMPARE(whole.numbers.size(), last);
        QCOMPARE(whole.numbers.first(), last);
        QVERIFY(!ListExt::parseRanges(QStringLiteral("1-%1,1").arg(last), last).valid);
    }


    void unitTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("toMm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 inch") << "1" << true << "25.400";
        QTest::newRow("25.4 mm") << "25.4" << false << "1.000";
        QTest::newRow("50 mm") << "50" << false << "1.969";
    }
    void unitTexts()
    {
        QFETCH(QString, given);
        QFETCH(bool, toMm);
        QFETCH(QString, expected);
        QCOMPARE(toMm ? StringUtil::inchToMm(given) : StringUtil::mmToInch(given), expected);
    }

    void unitTextRefusesNonNumbers()
    {
        QVERIFY_THROWS_EXCEPTION(NumberFormatException, StringUtil::inchToMm("abc"));
        QVERIFY_THROWS_EXCEPTION(NumberFormatException, StringUtil::mmToInch(""));
    }

    void pixelsAndMillimetres()
    {
        QCOMPARE(UnitConversionUtil::mmToPx(10), 38.0);
        QCOMPARE(UnitConversionUtil::pxToMm(-37.8), 10.0);
        QCOMPARE(UnitConversionUtil::pxToMm(0), 0.0);
    }

    void suffixTestsAreCaseSensitive()
    {
        QVERIFY(StringUtil::isImageSuffix("a.png"));
        QVERIFY(StringUtil::isImageSuffix("a.jpg"));
        QVERIFY(!StringUtil::isImageSuffix("A.PNG"));
        QVERIFY(StringUtil::isPdfSuffix("x.pdf"));
        QVERIFY(!StringUtil::isPdfSuffix("x.PDF"));
    }

    void currentTimeShape()
    {
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")
                    .match(StringUtil::getCurrentTime())
                    .hasMatch());
    }

    void foldersAreMadeWithTrailingSeparator()
    {
        const QString db = DirHolder::getDBDir();
        QVERIFY(db.endsWith("/database/"));
        QVERIFY(QDir(db).exists());
        QVERIFY(DirHolder::getSoftwarePackageDir().endsWith("/package/"));
        QVERIFY(DirHolder::getPrinterModelsDetailFile().endsWith("/printer_models_detail.json"));
    }

    // The log folder is the user's own: in the local data folder, not the shared temporary one,
    // readable by the user alone, also when an older start left it open; a link in its place is
    // refused rather than followed.
    void logFolderIsPrivate()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/log";
        QDir(folder).removeRecursively();
        const auto mode = [&folder] {
            struct stat st {};
            return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QCOMPARE(QFileInfo(DirHolder::getLogFile()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(!DirHolder::getLogFile().startsWith(QDir::tempPath() + "/"));
        QCOMPARE(mode(), 0700);

        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(mode() != 0700);
        DirHolder::getLogFile();
        QCOMPARE(mode(), 0700);

        QTemporaryDir elsewhere;
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QVERIFY_THROWS_EXCEPTION(FileSystemException, DirHolder::getLogFile());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(QFile::remove(folder));
    }

    void logFileIsTodaysAndKeptWhenPresent()
    {
        const QString path = DirHolder::getLogFile();
        QVERIFY(path.endsWith("/log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("kept");
        file.close();
        QCOMPARE(DirHolder::getLogFile(), path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("kept"));
    }

    void pickerFiltersAddUpperCase()
    {
        QCOMPARE(FileUtils::nameFilter("tkvq", templateFormatList), "tkvq (*.tkvq *.tkvqs *.TKVQ *.TKVQS)");
        QCOMPARE(ListExt::addUpperList({"xls", "xlsx"}), (QStringList{"xls", "xlsx", "XLS", "XLSX"}));
    }

    void copyFileReplacesTarget()
    {
        QTemporaryDir dir;
        QFile from(dir.filePath("a"));
        QVERIFY(from.open(QIODevice::WriteOnly));
        from.write("new");
        from.close();
        QFile to(dir.filePath("b"));
        QVERIFY(to.open(QIODevice::WriteOnly));
        to.write("old and longer");
        to.close();
        QCOMPARE(FileUtils::copyFile(from.fileName(), to.fileName()), to.fileName());
        QVERIFY(to.open(QIODevice::ReadOnly));
        QCOMPARE(to.readAll(), QByteArray("new"));
        QVERIFY_THROWS_EXCEPTION(FileSystemException,
                                 FileUtils::copyFile(dir.filePath("missing"), to.fileName()));
    }

    void assets()
    {
        QCOMPARE(FileAssets::get("zuno_logo.svg"), "assets/mac/zuno_logo.svg");
        QCOMPARE(FileAssets::get("config/x.json", false), "assets/config/x.json");
    }

    void links()
    {
        QStringList opened;
        LaunchUrlUtil::setOpenerForTesting([&](const QString &link) {
            opened << link;
            return true;
        });
        LaunchUrlUtil::openUrl("https://example.com/help");
        QCOMPARE(opened, QStringList{"https://example.com/help"});
        try {
            LaunchUrlUtil::openUrl("not a link");
            QFAIL("expected an error");
        } catch (const LaunchUrlException &e) {
            QCOMPARE(QString(e.what()), "Could not launch not a link");
        }
        LaunchUrlUtil::setOpenerForTesting({});
        QVERIFY(LaunchUrlUtil::isWebUrl("https://a.example/x?y=1"));
        QVERIFY(LaunchUrlUtil::isWebUrl("http://a.example"));
        QVERIFY(!LaunchUrlUtil::isWebUrl("file:///etc/passwd"));
        QVERIFY(!LaunchUrlUtil::isWebUrl("javascript:alert(1)"));
        QVERIFY(!LaunchUrlUtil::isWebUrl("https:///nohost"));
    }
};

QTEST_MAIN(UtilitiesTest)
#include "tst_utilities.moc"
