// Page folders in the temporary folder: removed with their owner, at the application's normal
// end even while something still holds them, and at the next start when the program that made
// them was killed; never a folder of a program still running, nor one that is not ours (another
// name, a link, another user's). The programs are copies of this test (`--child MODE`), each
// with a private temporary folder.

#include <feature/document/page_folder.h>
#include <feature/document/page_image_util.h>
#include <util/run_folder.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <atomic>
#include <memory>

#include <pwd.h>
#include <unistd.h>

using tessivane::RunFolder;
using tessivane::document::PageFolder;

namespace {

/// A child: makes a page folder, stores a page and prints the folder's path. "hold" then waits
/// to be ended; "quit" ends the application normally with the folder still held (as a document
/// whose state machine nothing ended), after `tidyForApplication` as the application does.
/// "quit soon" starts as the application does and quits half a second later, saying so first.
int child(const QString &mode)
{
    if (mode == QStringLiteral("quit soon")) {
        RunFolder::tidyForApplication({PageFolder::place()});
        std::printf("started\n");
        std::fflush(stdout);
        QTimer::singleShot(500, qApp, [] {
            std::printf("quitting\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return QCoreApplication::exec();
    }
    if (mode == QStringLiteral("quit")) {
        RunFolder::tidyForApplication({PageFolder::place()});
    }
    // Never released: held to the very end, as a page folder kept by a forgotten owner is.
    static auto *folder = new std::shared_ptr<PageFolder>(std::make_shared<PageFolder>());
    (*folder)->store(0, QByteArray(4096, 'p'));
    std::printf("%s\n", qPrintable((*folder)->path()));
    std::fflush(stdout);
    if (mode == QStringLiteral("quit")) {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QCoreApplication::exec();
}

} // namespace

class PageFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;

    /// Starts a child in `mode` and waits for the path of its folder.
    QString startChild(QProcess &process, const QString &mode)
    {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--child"), mode});
        process.start();
        if (!process.waitForStarted(30000)) {
            return {};
        }
        while (!process.canReadLine() && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
        }
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    static void killAndWait(QProcess &process)
    {
        process.kill(); // SIGKILL: nothing of the child runs after it
        QVERIFY(process.waitForFinished(60000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Children and the clean-up here see only this test's folder.
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).canonicalPath());
    }

    void cleanupTestCase() { qputenv("TMPDIR", m_oldTemp); }

    void cleanup()
    {
        // Each case starts from an empty temporary folder.
        for (const QFileInfo &entry : QDir(m_temp.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir() && !entry.isSymLink()) {
                QDir(entry.filePath()).removeRecursively();
            } else {
                QFile::remove(entry.filePath());
            }
        }
    }

    // A folder goes with its last owner.
    void aFolderGoesWithItsOwner()
    {
        QString path;
        {
            const auto folder = std::make_shared<PageFolder>();
            path = folder->path();
            folder->store(3, "page");
            QCOMPARE(folder->load(3), QByteArray("page"));
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(QFileInfo(path).fileName().startsWith(
                QStringLiteral("tessivane-pages-%1-").arg(QCoreApplication::applicationPid())));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    // At the application's end every folder goes, even one still held; storing into it then
    // fails as into a folder that cannot be written, and its owner's end is quiet.
    void removeAllTakesHeldFolders()
    {
        const auto held = std::make_shared<PageFolder>();
        held->store(0, "page");
        const QString path = held->path();
        RunFolder::removeAll();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!held->contains(0));
        QVERIFY_THROWS_EXCEPTION(tessivane::document::PageImageError, held->store(1, "page"));
    }

    // A program that ends normally takes its folders with it, even those still held.
    void aNormalEndRemovesItsFolders()
    {
        QProcess process;
        const QString path = startChild(process, QStringLiteral("quit"));
        QVERIFY2(!path.isEmpty(), process.readAllStandardError().constData());
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // A killed program's folder is removed at the next start; a running program's is kept,
    // and goes once that program is killed too.
    void leftBehindFoldersOfEndedProgramsOnly()
    {
        QProcess killed;
        const QString killedPath = startChild(killed, QStringLiteral("hold"));
        QVERIFY(!killedPath.isEmpty());
        killAndWait(killed);
        QProcess running;
        const QString runningPath = startChild(running, QStringLiteral("hold"));
        QVERIFY(!runningPath.isEmpty());
        // This program's own folder is never another's leftover.
        const auto own = std::make_shared<PageFolder>();
        QVERIFY(QFileInfo(killedPath).isDir() && QFileInfo(runningPath).isDir());

        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 1);
        QVERIFY(!QFileInfo::exists(killedPath));
        QVERIFY(QFileInfo(runningPath).isDir());
        QVERIFY(QFileInfo::exists(runningPath + QStringLiteral("/0")));
        QVERIFY(QFileInfo(own->path()).isDir());

        killAndWait(running);
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 1);
        QVERIFY(!QFileInfo::exists(runningPath));
    }

    // A page folder is removed only as itself. Swapped for a link while in use (its pages moved
    // away), its end leaves the link and what the link leads to as they are, and empties the
    // folder moved away, which it still holds, without removing it; a link inside it that leads
    // out is removed as a link, never followed. The same at its owner's end, at the
    // application's end and, for a program killed, at the next start.
    void removalFollowsNoLink_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("swapped");
        for (const char *end : {"owner", "application", "next start"}) {
            if (QByteArray(end) != "next start") {
                QTest::addRow("%s, folder swapped for a link", end) << QString::fromLatin1(end) << true;
            }
            QTest::addRow("%s, link inside leading out", end) << QString::fromLatin1(end) << false;
        }
    }
    void removalFollowsNoLink()
    {
        QFETCH(QString, end);
        QFETCH(bool, swapped);
        // Somewhere a link may lead: a folder with a subfolder and files.
        QTemporaryDir target;
        QVERIFY(QDir(target.path()).mkdir(QStringLiteral("sub")));
        const QStringList files{QStringLiteral("0"), QStringLiteral(".lock"), QStringLiteral("sub/0")};
        for (const QString &name : files) {
            QFile file(target.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        QProcess killed;
        std::shared_ptr<PageFolder> folder;
        QString path;
        if (end == u"next start") {
            path = startChild(killed, QStringLiteral("hold"));
            QVERIFY(!path.isEmpty());
            killAndWait(killed);
        } else {
            folder = std::make_shared<PageFolder>();
            folder->store(0, "page");
            path = folder->path();
        }
        const QString moved = path + QStringLiteral("-moved");
        if (swapped) {
            QVERIFY(QDir().rename(path, moved));
            QVERIFY(QFile::link(target.path(), path));
        } else {
            QVERIFY(QFile::link(target.path(), path + QStringLiteral("/out")));
        }

        if (end == u"owner") {
            folder.reset();
        } else if (end == u"application") {
            RunFolder::removeAll();
            QVERIFY_THROWS_EXCEPTION(tessivane::document::PageImageError, folder->store(1, "page"));
        } else {
            QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 1);
        }

        for (const QString &name : files) {
            QFile file(target.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(file.readAll(), QByteArray("kept"));
        }
        if (swapped) {
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY(QFileInfo(moved).isDir());
            QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                     QStringList());
        } else {
            QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        }
    }

    // Pages are kept and read in the folder made, whatever its name or a page's name comes to
    // lead to: with the folder swapped for a link (its pages moved away), or a page swapped for
    // a link, while pages are stored, nothing is written or read where the links lead, and
    // what they lead to is left as it was, also when the folder ends.
    void pagesStayInTheFolderMade_data()
    {
        QTest::addColumn<bool>("folderSwapped");
        QTest::addRow("folder swapped for a link") << true;
        QTest::addRow("page swapped for a link") << false;
    }
    void pagesStayInTheFolderMade()
    {
        QFETCH(bool, folderSwapped);
        // Where the links lead: a folder that all may read, holding files named as pages.
        QTemporaryDir target;
        QVERIFY(QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadOther | QFile::ExeOther));
        const QStringList outside{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        for (const QString &name : outside) {
            QFile file(target.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("outside");
        }
        auto folder = std::make_shared<PageFolder>();
        folder->store(0, "first");
        const QString path = folder->path();
        const QString moved = path + QStringLiteral("-moved");
        if (folderSwapped) {
            QVERIFY(QDir().rename(path, moved));
            QVERIFY(QFile::link(target.path(), path));
        } else {
            QVERIFY(QFile::remove(path + QStringLiteral("/0")));
            QVERIFY(QFile::link(target.filePath(QStringLiteral("0")), path + QStringLiteral("/0")));
            QVERIFY(QFile::link(target.filePath(QStringLiteral("2")), path + QStringLiteral("/2")));
        }

        // A page swapped for a link is not read through it, nor taken as kept.
        if (folderSwapped) {
            QCOMPARE(folder->load(0), QByteArray("first"));
        } else {
            QVERIFY_THROWS_EXCEPTION(tessivane::document::PageImageError, folder->load(0));
        }
        QVERIFY(!folder->contains(2));
        QVERIFY_THROWS_EXCEPTION(tessivane::document::PageImageError, folder->load(2));
        folder->store(0, "again");
        folder->store(1, "second");
        QCOMPARE(folder->load(0), QByteArray("again"));
        QCOMPARE(folder->load(1), QByteArray("second"));
        QVERIFY(folder->contains(1));
        const QString kept = folderSwapped ? moved : path;
        for (const QString &name : {QStringLiteral("0"), QStringLiteral("1")}) {
            const QFileInfo page(kept + QLatin1Char('/') + name);
            QVERIFY2(page.isFile() && !page.isSymLink(), qPrintable(name));
        }
        folder.reset();

        for (const QString &name : outside) {
            QFile file(target.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(file.readAll(), QByteArray("outside"));
        }
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), outside);
        QCOMPARE(QFileInfo(path).isSymLink(), folderSwapped);
    }

    // A sweep told to stop takes no folder more.
    void aStoppedSweepLeavesTheRest()
    {
        QProcess killed;
        const QString path = startChild(killed, QStringLiteral("hold"));
        QVERIFY(!path.isEmpty());
        killAndWait(killed);
        const std::atomic_bool stop{true};
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place(), &stop), 0);
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/0")));
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 1);
        QVERIFY(!QFileInfo::exists(path));
    }

    // A program quits soon after its start while it still sweeps the many folders that earlier
    // runs left: the quit does not wait for the whole sweep, and what is left of it goes at the
    // next start.
    void aQuitDoesNotWaitForTheSweep()
    {
        static constexpr int kLeftovers = 5000;
        QProcess killed;
        const QString left = startChild(killed, QStringLiteral("hold"));
        QVERIFY(!left.isEmpty());
        killAndWait(killed);
        // Copies of a killed program's folder, each as it left it: its page and its lock.
        const QDir temp(m_temp.path());
        const QStringList entries = QDir(left).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(entries.size(), 2);
        QList<QPair<QString, QByteArray>> files;
        for (const QString &name : entries) {
            QFile file(QDir(left).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            files.append({name, file.readAll()});
        }
        const QString prefix = QFileInfo(left).fileName().chopped(6);
        for (int i = 0; i < kLeftovers; ++i) {
            const QString name = prefix + QStringLiteral("%1").arg(i, 6, 36, QLatin1Char('0'));
            if (name == QFileInfo(left).fileName()) {
                continue;
            }
            QVERIFY(temp.mkdir(name));
            for (const auto &[file, bytes] : files) {
                QFile copy(temp.filePath(name + QLatin1Char('/') + file));
                QVERIFY(copy.open(QIODevice::WriteOnly));
                QCOMPARE(copy.write(bytes), bytes.size());
            }
        }

        QProcess quitting;
        quitting.setProgram(QCoreApplication::applicationFilePath());
        quitting.setArguments({QStringLiteral("--child"), QStringLiteral("quit soon")});
        quitting.start();
        QVERIFY(quitting.waitForStarted(30000));
        QByteArray said;
        while (!said.contains("quitting") && quitting.state() == QProcess::Running) {
            quitting.waitForReadyRead(1000);
            said += quitting.readAllStandardOutput();
        }
        QElapsedTimer quit;
        quit.start();
        QVERIFY(quitting.waitForFinished(300000));
        const qint64 took = quit.elapsed();
        qInfo("the quit took %lld ms", took);
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), 0);
        QVERIFY2(took < 2000, qPrintable(QStringLiteral("the quit took %1 ms").arg(took)));

        RunFolder::removeLeftBehind(PageFolder::place());
        QCOMPARE(temp.entryList({QStringLiteral("tessivane-pages-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // What is not a page folder of this user is left as it is, however it is named.
    void foldersNotOursAreKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("another name") << QStringLiteral("name");
        QTest::addRow("a link to a folder") << QStringLiteral("link");
        QTest::addRow("a file") << QStringLiteral("file");
        QTest::addRow("another user's") << QStringLiteral("user");
        QTest::addRow("being made by a running program") << QStringLiteral("unlocked");
    }

    void foldersNotOursAreKept()
    {
        QFETCH(QString, kind);
        const QDir temp(m_temp.path());
        QProcess running;
        QString name = QStringLiteral("tessivane-pages-999999999-AbC123");
        QTemporaryDir elsewhere;
        const QString path = temp.filePath(name);
        if (kind == QStringLiteral("name")) {
            QVERIFY(temp.mkdir(QStringLiteral("tessivane-pages-x-AbC123")));
        } else if (kind == QStringLiteral("link")) {
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else if (kind == QStringLiteral("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QStringLiteral("user")) {
            const passwd *nobody = ::getpwnam("nobody");
            if (::getuid() != 0 || nobody == nullptr) {
                QSKIP("needs root and the user nobody");
            }
            QVERIFY(temp.mkdir(name));
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        } else {
            // A folder without its lock yet, named after a program that runs.
            QVERIFY(!startChild(running, QStringLiteral("hold")).isEmpty());
            name = QStringLiteral("tessivane-pages-%1-AbC123").arg(running.processId());
            QVERIFY(temp.mkdir(name));
        }
        QFile marker(elsewhere.filePath(QStringLiteral("0")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const QStringList before = temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 0);
        QCOMPARE(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        QVERIFY(QFileInfo::exists(marker.fileName()));
        if (running.state() == QProcess::Running) {
            killAndWait(running);
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        return child(QString::fromLocal8Bit(argv[2]));
    }
    PageFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_folder.moc"
