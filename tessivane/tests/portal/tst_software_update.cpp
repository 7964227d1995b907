/*
 * Checks the update announcement: when IntroduceDialog::shouldShow lets the dialog appear, what
 * its two buttons do to the update callback and to the stored postponement date, and how
 * SoftwareUpdateUtil::installApp hands a package to an opener program. Each test gets a fresh host
 * window, local store and temporary folder in init. The installer tests swap the system opener for
 * a shell script through setForTesting and record exit codes instead of ending the process.
 * cleanup clears those hooks before it deletes the folder that holds the script.
 */
#include "portal_test_util.h"
#include "../widget/widget_test_util.h"
#include "await_task.h"
#include "local_store_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <exception/app_exception.h>
#include <feature/portal/update/introduce_dialog.h>
#include <feature/portal/update/software_update_util.h>
#include <generated/l10n.h>
#include <model/local/cache_util.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;


namespace {

// Builds the announcement the tests feed in. Only isForce varies, and it is passed as text so that
// spellings other than "true" can be tried.
UpgradeAppData update(const QString &isForce)
{
    UpgradeAppData data;
    data.version = QStringLiteral("3.1.0");
    data.refreshPointMsg = QStringLiteral("Faster printing\nNew templates");
    data.fileUrl = QStringLiteral("https://dl.example/p.dmg");
    data.isForce = isForce;
    data.md5 = QStringLiteral("00");
    return data;
}

/// The tag of the one open entry.
QString onlyTag()
{
    // Empty when no overlay or several overlays are open, so the caller's non-empty check also
    // proves that exactly one dialog opened.
    const QStringList tags = OverlayDialog::openTags();
    return tags.size() == 1 ? tags.first() : QString();
}

} // namespace

class SoftwareUpdateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<LocalStoreFixture> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Loads the English strings once, so the title compared in dialogButtons is the English text.
    void initTestCase() { S::load(intl::Locale("en")); }
    void init()
    {
        m_host.reset(makeHostWindow());
        m_settings = std::make_unique<LocalStoreFixture>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // Empty values take the test opener and exit hook out before m_dir is reset, so no later
        // test runs a script from a deleted folder.
        SoftwareUpdateUtil::setForTesting({}, {});
        closeAllOverlays();
        m_host.reset();
        m_settings.reset();
        m_dir.reset();
    }

    // The rows pin down the rule. Without a user action, only isForce exactly "true" shows the
    // dialog, and only if the stored postponement is not the given day: 2025-03-09 blocks it and
    // 2025-03-08 does not. A check the user asked for shows it whatever isForce or the
    // postponement says.
    void whenTheUpdateIsAnnounced_data()
    {
        QTest::addColumn<QString>("isForce");
        QTest::addColumn<bool>("isUserAction");
        QTest::addColumn<std::optional<QString>>("postponedOn");
        QTest::addColumn<bool>("shown");
        const QDate today(2025, 3, 9);
        const std::optional<QString> never;
        QTest::newRow("forced, never postponed") << "true" << false << never << true;
        QTest::newRow("forced, postponed today") << "true" << false << std::optional<QString>("2025-03-09") << false;
        QTest::newRow("forced, postponed yesterday") << "true" << false << std::optional<QString>("2025-03-08")
                                                     << true;
        QTest::newRow("not forced at start") << "false" << false << never << false;
        // The comparison is case-sensitive, so "TRUE" counts as not forced.
        QTest::newRow("forced spelled otherwise") << "TRUE" << false << never << false;
        QTest::newRow("asked, not forced") << "false" << true << never << true;
        QTest::newRow("asked after postponing today") << "true" << true << std::optional<QString>("2025-03-09")
                                                      << true;
    }
    void whenTheUpdateIsAnnounced()
    {
        QFETCH(QString, isForce);
        QFETCH(bool, isUserAction);
        QFETCH(std::optional<QString>, postponedOn);
        QFETCH(bool, shown);
        // The day is passed in rather than read from the clock, so the postponement rows give the
        // same result on any run.
        QCOMPARE(IntroduceDialog::shouldShow(update(isForce), isUserAction, postponedOn, QDate(2025, 3, 9)),
                 shown);
    }

    void dialogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<std::optional<QString>>("stored");
        // Postponing stores today's date as yyyy-MM-dd. The expected value is computed when the
        // row is built.
        QTest::newRow("next update postpones for today")
            << "ignore" << false << std::optional(QDate::currentDate().toString("yyyy-MM-dd"));
        QTest::newRow("update now") << "update" << true << std::optional<QString>();
    }
    void dialogButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, updated);
        QFETCH(std::optional<QString>, stored);
        bool ran = false;
        // The lambda stands for the update action; ran tells whether the clicked button reached
        // it.
        IntroduceDialog::showUpdateDialog(m_host.get(), update("true"), [&ran] { ran = true; });
        const QString tag = onlyTag();
        QVERIFY(!tag.isEmpty());
        QWidget *view = OverlayDialog::view(tag);
        QCOMPARE(view->objectName(), QString(IntroduceDialog::kObjectName));
        QCOMPARE(view->width(), IntroduceDialog::kWidth);
        QCOMPARE(inOverlay<QLabel>(tag, "version")->text(), QStringLiteral("3.1.0"));
        QCOMPARE(inOverlay<QLabel>(tag, "title")->text(), QStringLiteral("Discover new version"));
        // Neither Escape nor a click beside it closes it.
        pressBack(tag);
        clickMask(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        click(inOverlay(tag, button));
        QVERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(ran, updated);
        // "update" stores nothing, so the fresh LocalStoreFixture still yields an empty optional.
        QCOMPARE(CacheUtil::getCheckUpdateData(), stored);
    }

    void installerGetsThePathAsOneArgument()
    {
        // A package folder and name a shell would split or run.
        QDir(m_dir->path()).mkpath("pack age; $(touch pwned)");
        const QString folder = m_dir->filePath("pack age; $(touch pwned)");
        const QString package = folder + "/Tess ivane'$(touch pwned2).dmg";
        QFile(package).open(QIODevice::WriteOnly);
        const QString log = m_dir->filePath("opener.log");
        const QString opener = m_dir->filePath("opener.sh");
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script logs its argument count, its working directory and its first argument, one
        // per line. The log path comes from the environment, so the script text holds no path of
        // its own.
        script.write("#!/bin/sh\n{ echo \"$#\"; pwd; printf '%s\\n' \"$1\"; } > \"$OPENER_LOG\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("OPENER_LOG", log.toUtf8());

        QList<int> exits;
        // The exit hook appends the code instead of ending the test process.
        SoftwareUpdateUtil::setForTesting({opener}, [&exits](int code) { exits.append(code); });
        test::await(SoftwareUpdateUtil::installApp(package));
        QTRY_VERIFY(QFile::exists(log) && QFile(log).size() > 0);
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
        // Expects exactly one argument and the package path unchanged, with its spaces, quote and
        // $( ) intact. The working directory is the package's folder, compared in canonical form
        // because pwd prints the resolved path.
        QCOMPARE(lines, (QStringList{"1", QDir(folder).canonicalPath(), package}));
        // Neither marker file exists, so no shell expanded the substitutions in the folder name or
        // the file name.
        QVERIFY(!QFile::exists(folder + "/pwned"));
        QVERIFY(!QFile::exists(QDir::current().filePath("pwned2")));
        // The program ends a second after the opener started.
        QVERIFY(exits.isEmpty());
        // The exit arrives later with code 0; the 5000 ms timeout leaves room for the one-second
        // delay.
        QTRY_COMPARE_WITH_TIMEOUT(exits, QList<int>{0}, 5000);
    }

    // The program ends only when the system took the package: an opener that cannot start,
    // or that ends with an error, leaves the application running and says why.
    void aFailedHandOverEndsNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no opener") << QString() << "Cannot start";
        QTest::newRow("opener refuses") << "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3"
                                        << "ended with code 3: xdg-open: no method available for opening";
        // The shell kills itself with signal 9, and the reason reports code -1 rather than the
        // signal number.
        QTest::newRow("opener crashes") << "kill -9 $$" << "ended with code -1";
    }
    void aFailedHandOverEndsNothing()
    {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        // With no script, the opener names a file that does not exist, which gives the "Cannot
        // start" row.
        QString opener = m_dir->filePath("no-such-opener");
        if (!script.isEmpty()) {
            opener = m_dir->filePath("opener.sh");
            QFile file(opener);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QList<int> exits;
        SoftwareUpdateUtil::setForTesting({opener}, [&exits](int code) { exits.append(code); });
        const std::optional<AppException> failure
            = test::failureOf<AppException>(SoftwareUpdateUtil::installApp(m_dir->filePath("p.deb")));
        QVERIFY(failure.has_value());
        QVERIFY2(QString::fromUtf8(failure->what()).contains(reason), failure->what());
        // Waits 1.3 s, past the one second after which a successful hand-over exits, so any exit
        // scheduled anyway would have been recorded.
        QTest::qWait(1300);
        QVERIFY(exits.isEmpty());
    }
};

QTEST_MAIN(SoftwareUpdateTest)
#include "tst_software_update.moc"
