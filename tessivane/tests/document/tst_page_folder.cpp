// Page folders in the temporary folder: removed with their owner, at the application's normal
// end even while something still holds them, and at the next start when the program that made
// them was killed; never a folder of a program still running, nor one that is not ours (another
// name, a link, another user's), not even while it is being made. A page is read only as a file
// of its folder alone. The programs are copies of this test (`--child MODE`), each with a
// private temporary folder.

#include <feature/document/page_folder.h>
#include <feature/document/page_image_util.h>
#include <util/run_folder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using tessivane::RunFolder;
using tessivane::document::PageFolder;

namespace {

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

/// A child: makes a page folder, stores a page and prints the folder's path. "hold" then waits
/// to be ended; "quit" ends the application normally with the folder still held (as a document
/// whose state machine nothing ended), after `tidyForApplication` as the application does.
/// "hold as earlier build" makes and holds its folder as earlier builds did, with a `QLockFile`.
/// "sweep" sweeps as a start does and prints how many folders went. "quit while sweeping"
/// starts as the application does, with its sweep held after the first folder for as long as
/// nothing tells it to stop, and quits then. "pipe page" and "linked page" start as the
/// application does, put a pipe or a hard link to the file "outside" of the temporary folder
/// in the place of a stored page, print whether the page reads, and quit.
int child(const QString &mode)
{
    if (mode == u"sweep") {
        say(QByteArray::number(RunFolder::removeLeftBehind(PageFolder::place())));
        return 0;
    }
    if (mode == u"quit while sweeping") {
        RunFolder::setHooksForTesting({{}, [](const std::atomic_bool *stop) {
            static bool held = false;
            if (std::exchange(held, true) || stop == nullptr) {
                return;
            }
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            // However many folders were left to sweep: the sweep ends only when told to.
            while (!stop->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }});
        RunFolder::tidyForApplication({PageFolder::place()});
        return QCoreApplication::exec();
    }
    if (mode == u"hold as earlier build") {
        QByteArray made = QFile::encodeName(QDir(QDir::tempPath()).filePath(
            QStringLiteral("tessivane-pages-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
        if (::mkdtemp(made.data()) == nullptr) {
            return 1;
        }
        const QString path = QFile::decodeName(made);
        static auto *lock = new QLockFile(path + QStringLiteral("/.lock"));
        lock->setStaleLockTime(0);
        QFile page(path + QStringLiteral("/0"));
        if (!lock->tryLock(0) || !page.open(QIODevice::WriteOnly) || page.write(QByteArray(4096, 'p')) != 4096) {
            return 1;
        }
        page.close();
        say(QFile::encodeName(path));
        return QCoreApplication::exec();
    }
    if (mode == u"pipe page" || mode == u"linked page") {
        RunFolder::tidyForApplication({PageFolder::place()});
        static auto *folder = new std::shared_ptr<PageFolder>(std::make_shared<PageFolder>());
        (*folder)->store(0, "page");
        const QByteArray page = QFile::encodeName((*folder)->path() + QStringLiteral("/0"));
        const QByteArray outside = QFile::encodeName(QDir::temp().filePath(QStringLiteral("outside")));
        if (::unlink(page.constData()) != 0
            || (mode == u"pipe page" ? ::mkfifo(page.constData(), 0600) : ::link(outside.constData(), page.constData()))
                   != 0) {
            return 1;
        }
        say(QFile::encodeName((*folder)->path()));
        try {
            say((*folder)->load(0));
        } catch (const tessivane::document::PageImageError &) {
            say("refused");
        }
        say((*folder)->contains(0) ? "there" : "not there");
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    if (mode == u"quit") {
        RunFolder::tidyForApplication({PageFolder::place()});
    }
    // Never released: held to the very end, as a page folder kept by a forgotten owner is.
    static auto *folder = new std::shared_ptr<PageFolder>(std::make_shared<PageFolder>());
    (*folder)->store(0, QByteArray(4096, 'p'));
    say(QFile::encodeName((*folder)->path()));
    if (mode == u"quit") {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QCoreApplication::exec();
}

/// Makes `name` in the temporary folder as a program that was killed left it: a page and a lock
/// that nothing holds.
bool leaveBehind(const QString &name)
{
    const QDir temp = QDir::temp();
    if (!temp.mkdir(name)) {
        return false;
    }
    for (const QString &file : {QStringLiteral("0"), QStringLiteral(".lock")}) {
        QFile made(temp.filePath(name + QLatin1Char('/') + file));
        if (!made.open(QIODevice::WriteOnly) || made.write("left") != 4) {
            return false;
        }
    }
    return true;
}

void closeIfOpen(int descriptor)
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

/// Whether the lock file at `path` is there and no one holds it: what a sweep takes as a folder
/// no program keeps.
bool freeLockAt(const QString &path)
{
    const int lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0) {
        return false;
    }
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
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

    /// How many folders a sweep of another program that starts now removes; -1 when it fails.
    static int sweepOfAnotherStart()
    {
        QProcess sweep;
        sweep.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("sweep")});
        if (!sweep.waitForFinished(120000) || sweep.exitStatus() != QProcess::NormalExit || sweep.exitCode() != 0) {
            return -1;
        }
        bool number = false;
        const int removed = sweep.readAllStandardOutput().trimmed().toInt(&number);
        return number ? removed : -1;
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
        for (const QFileInfo &entry :
             QDir(m_temp.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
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
    // and goes once that program is killed too. The same for folders that earlier builds made,
    // locked by `QLockFile`.
    void leftBehindFoldersOfEndedProgramsOnly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addRow("this build") << QStringLiteral("hold");
        QTest::addRow("an earlier build") << QStringLiteral("hold as earlier build");
    }
    void leftBehindFoldersOfEndedProgramsOnly()
    {
        QFETCH(QString, mode);
        QProcess killed;
        const QString killedPath = startChild(killed, mode);
        QVERIFY(!killedPath.isEmpty());
        killAndWait(killed);
        QProcess running;
        const QString runningPath = startChild(running, mode);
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

    // A folder is never to be taken while it is made: a sweep of another start, or of this
    // program, at each step of its making leaves it (and takes a leftover beside it), and no
    // step shows its lock free. Where its lock cannot be held (here another holds the lock while
    // it is made), it shows none, and is kept as a folder of a running program; it works all the
    // same and goes with its owner.
    void aFolderBeingMadeIsNotSwept_data()
    {
        QTest::addColumn<bool>("lockHeldElsewhere");
        QTest::addRow("its lock held") << false;
        QTest::addRow("its lock cannot be held") << true;
    }
    void aFolderBeingMadeIsNotSwept()
    {
        QFETCH(bool, lockHeldElsewhere);
        using Step = RunFolder::MakingStep;
        QList<Step> steps;
        QStringList faults;
        int elsewhere = -1;
        RunFolder::setHooksForTesting({[&](Step step, const QString &path) {
            steps.append(step);
            const QString at = QStringLiteral("step %1: ").arg(int(step));
            if (lockHeldElsewhere && step == Step::LockMade) {
                // The lock as it is being made is the folder's one file.
                const QStringList entries = QDir(path).entryList(QDir::Files | QDir::Hidden);
                if (entries.size() == 1) {
                    elsewhere = ::open(QFile::encodeName(path + QLatin1Char('/') + entries.first()).constData(),
                                       O_RDONLY | O_CLOEXEC);
                }
                if (elsewhere < 0 || ::flock(elsewhere, LOCK_EX | LOCK_NB) != 0) {
                    faults << at + QStringLiteral("the lock being made is not to be had");
                }
            }
            if (!leaveBehind(QStringLiteral("tessivane-pages-999999999-left%1a").arg(int(step)))) {
                faults << at + QStringLiteral("no leftover made");
            }
            if (freeLockAt(path + QStringLiteral("/.lock"))) {
                faults << at + QStringLiteral("the lock is there and free");
            }
            if (const int removed = RunFolder::removeLeftBehind(PageFolder::place()); removed != 1) {
                faults << at + QStringLiteral("this program's sweep removed %1").arg(removed);
            }
            if (!QFileInfo(path).isDir()) {
                faults << at + QStringLiteral("swept by this program");
                return;
            }
            if (!leaveBehind(QStringLiteral("tessivane-pages-999999999-left%1b").arg(int(step)))) {
                faults << at + QStringLiteral("no leftover made");
            }
            if (const int removed = sweepOfAnotherStart(); removed != 1) {
                faults << at + QStringLiteral("another start's sweep removed %1").arg(removed);
            }
            if (!QFileInfo(path).isDir()) {
                faults << at + QStringLiteral("swept by another start");
            }
        }, {}});
        auto folder = std::make_shared<PageFolder>();
        RunFolder::setHooksForTesting({});
        closeIfOpen(elsewhere);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        const QList<Step> made{Step::FolderMade, Step::LockMade, Step::LockHeld};
        QCOMPARE(steps, lockHeldElsewhere ? made.first(2) : made);

        const QString path = folder->path();
        QVERIFY(!path.isEmpty());
        const QStringList kept{QStringLiteral(".lock")};
        QCOMPARE(QDir(path).entryList(QDir::Files | QDir::Hidden), lockHeldElsewhere ? QStringList() : kept);
        QVERIFY(!freeLockAt(path + QStringLiteral("/.lock")));
        QCOMPARE(sweepOfAnotherStart(), 0);
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), 0);
        folder->store(0, "page");
        QCOMPARE(folder->load(0), QByteArray("page"));
        folder.reset();
        QVERIFY(!QFileInfo::exists(path));
    }

    // A folder named after this very program is told apart by its lock, not its name: one whose
    // lock is free is a leftover of an earlier run that had the same id (as in a container, where
    // programs start again with the same small id) and goes; one whose lock is held (by this
    // build, or by an earlier one with `QLockFile`), or that has no lock yet, is kept.
    void foldersNamedAfterThisProgram_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("swept");
        QTest::addRow("lock free") << QStringLiteral("free") << true;
        QTest::addRow("lock held") << QStringLiteral("held") << false;
        QTest::addRow("lock held by QLockFile") << QStringLiteral("QLockFile") << false;
        QTest::addRow("no lock") << QStringLiteral("none") << false;
    }
    void foldersNamedAfterThisProgram()
    {
        QFETCH(QString, lock);
        QFETCH(bool, swept);
        const QString name = QStringLiteral("tessivane-pages-%1-AbC123").arg(QCoreApplication::applicationPid());
        const QString path = QDir::temp().filePath(name);
        QVERIFY(leaveBehind(name));
        int held = -1;
        QLockFile earlier(path + QStringLiteral("/.lock"));
        if (lock == u"held") {
            held = ::open(QFile::encodeName(path + QStringLiteral("/.lock")).constData(), O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        } else if (lock == u"QLockFile") {
            QVERIFY(QFile::remove(path + QStringLiteral("/.lock")));
            earlier.setStaleLockTime(0);
            QVERIFY(earlier.tryLock(0));
        } else if (lock == u"none") {
            QVERIFY(QFile::remove(path + QStringLiteral("/.lock")));
        }
        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), swept ? 1 : 0);
        QCOMPARE(QFileInfo::exists(path + QStringLiteral("/0")), !swept);
        closeIfOpen(held);
    }

    // A page that is no file of its folder alone is refused at once: a pipe in its place, which
    // would hold its reading (and the folder's removal, which waits for it) for good, and a hard
    // link to a file of elsewhere, which is left as it was. The program quits as it should.
    void aPageThatIsNoFileOfItsFolderIsRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addRow("a pipe") << QStringLiteral("pipe page");
        QTest::addRow("a hard link") << QStringLiteral("linked page");
    }
    void aPageThatIsNoFileOfItsFolderIsRefused()
    {
        QFETCH(QString, mode);
        QFile outside(QDir::temp().filePath(QStringLiteral("outside")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        QCOMPARE(outside.write("outside"), 7);
        outside.close();
        QProcess program;
        const QString path = startChild(program, mode);
        QVERIFY2(!path.isEmpty(), program.readAllStandardError().constData());
        // Not bound to a time: a pipe opened as before would hold the program for good.
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray("refused\nnot there\n"));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(outside.open(QIODevice::ReadOnly));
        QCOMPARE(outside.readAll(), QByteArray("outside"));
        QCOMPARE(QFileInfo(outside).size(), 7);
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

    // A program quits while it still sweeps the folders that earlier runs left: the quit stops
    // the sweep after the folder it is at, and what is left goes at the next start. Here the
    // sweep, held after its first folder, would never end by itself.
    void aQuitDoesNotWaitForTheSweep()
    {
        static constexpr int kLeftovers = 5;
        QStringList left;
        for (int i = 0; i < kLeftovers; ++i) {
            left.append(QStringLiteral("tessivane-pages-999999999-Left0%1").arg(i));
            QVERIFY(leaveBehind(left.last()));
        }
        const QDir temp(m_temp.path());
        const auto folders = [&temp] {
            return temp.entryList({QStringLiteral("tessivane-pages-*")}, QDir::AllEntries | QDir::Hidden);
        };

        QProcess quitting;
        quitting.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--child"), QStringLiteral("quit while sweeping")});
        QVERIFY(quitting.waitForFinished(120000));
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), 0);
        QCOMPARE(folders().size(), kLeftovers - 1);

        QCOMPARE(RunFolder::removeLeftBehind(PageFolder::place()), kLeftovers - 1);
        QCOMPARE(folders(), QStringList());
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
