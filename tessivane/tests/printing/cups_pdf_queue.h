#pragma once
// The private CUPS server's PDF queue (scripts/cups.sh) as the printing tests use it: cups-pdf
// writes each job's PDF into the job user's home under the job's title, so a test gives its jobs
// a title of its own and picks up only its own file.

#include <printing/printing_util.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace tessivane::test {

/// Whether the test runs beside a private CUPS server (it only starts for root).
inline bool cupsServerRunning()
{
    const QString socket = qEnvironmentVariable("CUPS_SERVER");
    return !socket.isEmpty() && QFileInfo(socket).exists();
}

/// Where cups-pdf writes the jobs' PDFs: the folder "PDF" in the job user's home.
inline QDir queueOutputDir()
{
    const passwd *user = getpwuid(getuid());
    return QDir((user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath()) + QStringLiteral("/PDF"));
}

/// The PDFs, finished or not, that cups-pdf has written so far for jobs titled `title`.
inline QStringList queuePdfsOf(const QString &title)
{
    return queueOutputDir().entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
}

/// The finished PDF cups-pdf wrote for the job titled `title` (its file is named after the title),
/// waiting up to `ms`; "" if none.
inline QString waitForQueuePdf(const QString &title, int ms = 60000)
{
    const QDir out = queueOutputDir();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const QStringList found = queuePdfsOf(title);
        if (!found.isEmpty()) {
            QFile file(out.filePath(found.first()));
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
                return file.fileName();
            }
        }
        QTest::qWait(200);
    }
    return QString();
}

/// Runs a CUPS tool against the server of CUPS_SERVER; its standard error when it fails.
inline QString cupsTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return program + u' ' + QString::fromLocal8Bit(tool.readAllStandardError());
    }
    return QString();
}

/// What the private server's page log says of a finished job: its pages times its copies, and
/// the sides it asked for ("-" when none).
struct PageLogEntry
{
    int total = -1;
    QString sides;
};

/// The page log's entry for the job `jobId` ("LabelPDF-12"), once CUPS has written it (waiting up
/// to `ms`); total -1 when none came.
inline PageLogEntry waitForPageLog(const QString &jobId, int ms = 60000)
{
    // cups.sh keeps the server's folder in the file "root" beside the socket.
    QFile rootFile(QFileInfo(qEnvironmentVariable("CUPS_SERVER")).dir().filePath(QStringLiteral("root")));
    if (!rootFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString log = QString::fromLocal8Bit(rootFile.readAll()).trimmed() + QStringLiteral("/log/page_log");
    const QString printer = jobId.section(u'-', 0, -2);
    const QString number = jobId.section(u'-', -1);
    PageLogEntry entry;
    (void)QTest::qWaitFor(
        [&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            // printer user job [date time zone] total pages billing host title media sides
            for (const QString &line : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
                const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
                if (fields.size() >= 7 && fields.at(0) == printer && fields.at(2) == number
                    && fields.at(5) == QStringLiteral("total")) {
                    entry.total = fields.at(6).toInt();
                    entry.sides = fields.last();
                    return true;
                }
            }
            return false;
        },
        ms);
    return entry;
}

/// A private CUPS server of its own (scripts/cups.sh, named by TESSIVANE_CUPS_SCRIPT) with its
/// queue "LabelPDF", frozen (unless `frozen` is false: then `freeze()` or `WatchedLp` freezes
/// it): its cupsd is stopped (SIGSTOP), so it takes connections and never answers. It goes on
/// (SIGCONT) and is ended with the object.
class FrozenCupsServer
{
public:
    explicit FrozenCupsServer(bool frozen = true)
    {
        m_script = qEnvironmentVariable("TESSIVANE_CUPS_SCRIPT");
        if (m_script.isEmpty() || !m_dir.isValid()) {
            m_error = QStringLiteral("no script to start a server with (TESSIVANE_CUPS_SCRIPT)");
            return;
        }
        QProcess start;
        start.start(QStringLiteral("bash"), {m_script, QStringLiteral("start"), folder()});
        if (!start.waitForFinished(180000) || start.exitCode() != 0) {
            m_error = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(start.readAllStandardError());
            return;
        }
        QFile pidFile(folder() + QStringLiteral("/cupsd.pid"));
        m_pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toInt() : 0;
        if (m_pid <= 0 || (frozen && !freeze())) {
            m_pid = 0;
            m_error = QStringLiteral("the server cannot be stopped");
        }
    }
    /// Stops its cupsd, or lets it go on; false when that cannot be done.
    bool freeze() { return m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0; }
    bool thaw() { return m_pid > 0 && ::kill(m_pid, SIGCONT) == 0; }
    /// Its cupsd's process id; 0 when it did not start.
    pid_t pid() const { return m_pid; }
    ~FrozenCupsServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGCONT);
        }
        if (!m_script.isEmpty()) {
            QProcess::execute(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), folder()});
        }
    }
    FrozenCupsServer(const FrozenCupsServer &) = delete;
    FrozenCupsServer &operator=(const FrozenCupsServer &) = delete;

    /// Why the server could not be made; empty when it was.
    const QString &error() const { return m_error; }
    /// Its socket, for CUPS_SERVER.
    QString socket() const { return folder() + QStringLiteral("/cupsd.sock"); }

private:
    QString folder() const { return m_dir.filePath(QStringLiteral("cups")); }

    QTemporaryDir m_dir;
    QString m_script;
    QString m_error;
    pid_t m_pid = 0;
};

/// While it lives, the CUPS tools reach the server at `socket`.
class CupsServerInUse
{
public:
    explicit CupsServerInUse(const QString &socket)
        : m_before(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", QFile::encodeName(socket));
    }
    ~CupsServerInUse()
    {
        if (m_before.isNull()) {
            qunsetenv("CUPS_SERVER");
        } else {
            qputenv("CUPS_SERVER", m_before);
        }
    }
    CupsServerInUse(const CupsServerInUse &) = delete;
    CupsServerInUse &operator=(const CupsServerInUse &) = delete;

private:
    QByteArray m_before;
};

/// While it lives, `lp` is a script first in PATH that runs the real `lp` and, given a `server`
/// (a cupsd's process id), stops that server right after the job was handed over: a print service
/// that freezes once it has the job. `ended()` tells when the real `lp` has handed its job over
/// (and the server is frozen) and the script has ended.
class WatchedLp
{
public:
    explicit WatchedLp(pid_t server = 0)
        : m_path(qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("lp")));
        if (!m_dir.isValid() || !script.open(QIODevice::WriteOnly)) {
            return;
        }
        const QString freeze = server > 0 ? QStringLiteral("kill -STOP %1 && ").arg(server) : QString();
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo $$ > '%1'\n"
                                    "/usr/bin/lp \"$@\"\n"
                                    "answer=$?\n"
                                    "%2: > '%3'\n"
                                    "exit $answer\n")
                         .arg(m_dir.filePath(QStringLiteral("lp.pid")), freeze, m_dir.filePath(QStringLiteral("ended")))
                         .toLocal8Bit());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~WatchedLp() { qputenv("PATH", m_path); }
    WatchedLp(const WatchedLp &) = delete;
    WatchedLp &operator=(const WatchedLp &) = delete;

    /// Whether `lp` has handed its job over (the server frozen, when one was given) and ended.
    bool ended() const
    {
        if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("ended")))) {
            return false;
        }
        QFile pidFile(m_dir.filePath(QStringLiteral("lp.pid")));
        const QByteArray pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed() : QByteArray();
        // Gone, or ended and not yet reaped.
        QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    }
    /// When `lp` had handed its job over, in milliseconds since the epoch; 0 before.
    qint64 endedAt() const
    {
        const QFileInfo ended(m_dir.filePath(QStringLiteral("ended")));
        return ended.exists() ? ended.lastModified().toMSecsSinceEpoch() : 0;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

/// While it lives, `lp` is a script first in PATH that hands its job to the real `lp` through a
/// pipe and holds the document back: the print service has taken the job (Create-Job) and waits
/// for its document, as it does while a slow service or a large job is being handed over. Once
/// the service lists a job on `queue` (a queue named in ASCII, with no other jobs), `held()` is
/// true and `jobId()` names it; given a `server` (a cupsd's process id), that server is stopped
/// (SIGSTOP) first, so that it holds the job without answering. `release()` lets the server go on
/// and the document through; the real `lp` then ends as it would have. The script is the real
/// `lp`'s own process: stopping it stops `lp`.
class HeldLp
{
public:
    explicit HeldLp(const QString &queue, pid_t server = 0)
        : m_path(qgetenv("PATH"))
        , m_server(server)
    {
        QFile script(m_dir.filePath(QStringLiteral("lp")));
        if (!m_dir.isValid() || !script.open(QIODevice::WriteOnly)) {
            return;
        }
        const QString stop = server > 0 ? QStringLiteral("kill -STOP %1").arg(server) : QStringLiteral(":");
        const QString go = server > 0 ? QStringLiteral("kill -CONT %1").arg(server) : QStringLiteral(":");
        // The file after "--" is read from standard input instead, so that `lp` creates the job
        // before it reads a byte of it. The waits are bounded: nothing outlives a failed test.
        script.write(QStringLiteral("#!/bin/bash\n"
                                    "dir='%1'\n"
                                    ": > \"$dir/started\"\n"
                                    "file=\n"
                                    "after=\n"
                                    "for a do\n"
                                    "  shift\n"
                                    "  if [ -n \"$after\" ]; then file=$a; continue; fi\n"
                                    "  if [ \"$a\" = -- ]; then after=1; continue; fi\n"
                                    "  set -- \"$@\" \"$a\"\n"
                                    "done\n"
                                    "mkfifo \"$dir/document\"\n"
                                    "(\n"
                                    "  exec 3> \"$dir/document\"\n"
                                    "  for i in $(seq 1200); do\n"
                                    "    job=$(LC_ALL=C /usr/bin/lpstat -W not-completed -o 2>/dev/null"
                                    " | awk '{print $1}' | grep -i '^%2-[0-9]*$' | head -n 1)\n"
                                    "    [ -n \"$job\" ] && break\n"
                                    "    sleep 0.05\n"
                                    "  done\n"
                                    "  [ -n \"$job\" ] || exit 1\n"
                                    "  %3\n"
                                    "  echo \"$job\" > \"$dir/job\"\n"
                                    "  for i in $(seq 2400); do [ -e \"$dir/go\" ] && break; sleep 0.05; done\n"
                                    "  %4\n"
                                    "  cat \"$file\" >&3 2>/dev/null\n"
                                    ") &\n"
                                    "exec /usr/bin/lp \"$@\" < \"$dir/document\"\n")
                         .arg(m_dir.path(), queue, stop, go)
                         .toLocal8Bit());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~HeldLp()
    {
        qputenv("PATH", m_path);
        release();
        if (m_server > 0) {
            ::kill(m_server, SIGCONT);
        }
    }
    HeldLp(const HeldLp &) = delete;
    HeldLp &operator=(const HeldLp &) = delete;

    /// Whether `lp` was started at all.
    bool started() const { return QFileInfo::exists(m_dir.filePath(QStringLiteral("started"))); }
    /// Whether the service holds the job without its document (and is stopped, when a server
    /// was given).
    bool held() const { return !jobId().isEmpty(); }
    /// The id of the job the service holds ("Held-1234-7"); "" before.
    QString jobId() const
    {
        QFile file(m_dir.filePath(QStringLiteral("job")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
    }
    /// Lets the server go on and the document through.
    void release()
    {
        QFile go(m_dir.filePath(QStringLiteral("go")));
        go.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    pid_t m_server = 0;
};

/// The jobs of the queue `queue` that CUPS lists as `which` ("not-completed", "completed",
/// "all"), by the id `lp` gives ("标签打印机-3"): `lpstat` names a job after its queue's address,
/// percent-encoded, and lists none under the name of a queue named in Chinese.
inline QStringList jobsOn(const QString &queue, const QString &which = QStringLiteral("not-completed"))
{
    QProcess listing;
    listing.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o")});
    if (!listing.waitForFinished(30000)) {
        return {QStringLiteral("lpstat did not answer")};
    }
    QStringList jobs;
    for (const QString &line : QString::fromLocal8Bit(listing.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString id = QUrl::fromPercentEncoding(line.section(u' ', 0, 0, QString::SectionSkipEmpty).toUtf8());
        if (id.section(u'-', 0, -2).compare(queue, Qt::CaseInsensitive) == 0) {
            jobs.append(id);
        }
    }
    return jobs;
}

/// A queue of the private server that a test makes for itself, under a name of its own; it goes
/// with its jobs when the object goes.
class PrivateQueue
{
public:
    ~PrivateQueue()
    {
        // Its jobs go with it.
        cupsTool(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x"), m_name});
        cupsTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    }
    PrivateQueue(const PrivateQueue &) = delete;
    PrivateQueue &operator=(const PrivateQueue &) = delete;

    const QString &name() const { return m_name; }
    /// Why the queue could not be made; empty when it was.
    const QString &error() const { return m_error; }

protected:
    explicit PrivateQueue(const QString &prefix)
        : m_name(prefix + QUuid::createUuid().toString(QUuid::Id128).left(10))
    {}

    QTemporaryDir m_dir;
    QString m_name;
    QString m_error;
};

/// A PDF queue of the private server whose driver offers printing on both sides (cups-pdf's own
/// with a duplex choice). Removed with the object.
class DuplexQueue : public PrivateQueue
{
public:
    DuplexQueue()
        : PrivateQueue(QStringLiteral("Duplex-"))
    {
        QFile pdfPpd(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
        const QString ppd = m_dir.filePath(QStringLiteral("duplex.ppd"));
        QFile file(ppd);
        if (!pdfPpd.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("no PPD for the duplex queue");
            return;
        }
        file.write(pdfPpd.readAll());
        file.write(R"PPD(
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
)PPD");
        file.close();
        m_error = cupsTool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                       QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd});
    }
};

/// A queue of the private server made to fail: its filter exits with an error, it is disabled
/// with a reason, it holds every job, it rejects jobs, its printer cannot be reached (a socket
/// printer on a port of this machine where nothing listens), or it is not there at all. Removed
/// with the object.
class FailingQueue : public PrivateQueue
{
public:
    enum class Kind { FilterFails, Disabled, Holds, Rejects, Unreachable, Missing };

    /// The reason CUPS gives for the disabled and the rejecting queue.
    static QString reasonGiven() { return QStringLiteral("Out of labels"); }

    /// `prefix` begins its name: any letters, Chinese ones too.
    explicit FailingQueue(Kind kind, const QString &prefix = QStringLiteral("Failing-"))
        : PrivateQueue(prefix)
    {
        const QString pdfQueue = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        QStringList arguments{QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                              QStringLiteral("cups-pdf:/"), QStringLiteral("-P")};
        switch (kind) {
        case Kind::FilterFails: {
            // A driver whose only filter is /bin/false.
            const QString ppd = m_dir.filePath(QStringLiteral("failing.ppd"));
            QFile file(ppd);
            file.open(QIODevice::WriteOnly);
            file.write(R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FAILING.PPD"
*Manufacturer: "Tessivane"
*Product: "(Failing)"
*ModelName: "Failing"
*ShortNickName: "Failing"
*NickName: "Failing"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 /bin/false"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD");
            file.close();
            arguments << ppd;
            break;
        }
        case Kind::Holds:
            arguments << pdfQueue << QStringLiteral("-o") << QStringLiteral("job-hold-until-default=indefinite");
            break;
        case Kind::Disabled:
        case Kind::Rejects:
            arguments << pdfQueue;
            break;
        case Kind::Unreachable: {
            // A port that was free a moment ago, and is closed again.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost)) {
                m_error = QStringLiteral("no free port");
                return;
            }
            const QString uri = QStringLiteral("socket://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
            arguments = QStringList{QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"), uri,
                                    QStringLiteral("-P"), pdfQueue};
            break;
        }
        case Kind::Missing:
            return;
        }
        m_error = cupsTool(QStringLiteral("lpadmin"), arguments);
        if (m_error.isEmpty() && kind == Kind::Disabled) {
            m_error = cupsTool(QStringLiteral("cupsdisable"), {QStringLiteral("-r"), reasonGiven(), m_name});
        }
        if (m_error.isEmpty() && kind == Kind::Rejects) {
            m_error = cupsTool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reasonGiven(), m_name});
        }
    }
};

/// The system print dialog once it shows (waiting up to `ms`), or nullptr.
inline QPrintDialog *waitForPrintDialog(int ms = 30000)
{
    QPrintDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&found] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QPrintDialog *>(window); dialog != nullptr && dialog->isVisible()) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

/// Whether a system print dialog still shows.
inline bool printDialogShows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QPrintDialog *>(window) != nullptr && window->isVisible()) {
            return true;
        }
    }
    return false;
}

/// Chooses the printer `name` in the dialog's printer list; false when it is not listed.
inline bool choosePrinterIn(QPrintDialog *dialog, const QString &name)
{
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    const int index = printers != nullptr ? printers->findText(name) : -1;
    if (index < 0) {
        return false;
    }
    printers->setCurrentIndex(index);
    return true;
}

/// Chooses "print to file" in the dialog and types `path` as the file.
inline bool chooseFileIn(QPrintDialog *dialog, const QString &path)
{
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    if (printers == nullptr || printers->count() == 0) {
        return false;
    }
    // The file entry is the last of the list.
    printers->setCurrentIndex(printers->count() - 1);
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (file == nullptr || !file->isEnabled()) {
        return false;
    }
    file->setText(path);
    return true;
}

/// Clicks the dialog's Print (`accept`) or Cancel button.
inline void answerPrintDialog(QPrintDialog *dialog, bool accept)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Sets the dialog's choices as a person would: `range` is "" (all) or "2-4" (from, to; the
// dialog's field of page lists refuses every text in Qt 6.4); `pageSet` "", "odd" or "even";
// `sides` "", "long" or "short".
// False when the dialog lacks one of them, or does not offer it for the printer chosen.
inline bool chooseInDialog(QPrintDialog *dialog, int copies, bool collate, const QString &range,
                    const QString &pageSet, bool reverse, bool grey, const QString &sides)
{
    const auto child = [dialog]<typename Widget>(const char *name, Widget *) {
        auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
        return widget != nullptr && widget->isEnabled() ? widget : nullptr;
    };
    auto *copiesBox = child("copies", static_cast<QSpinBox *>(nullptr));
    auto *collateBox = child("collate", static_cast<QCheckBox *>(nullptr));
    auto *reverseBox = child("reverse", static_cast<QCheckBox *>(nullptr));
    if (copiesBox == nullptr || collateBox == nullptr || reverseBox == nullptr) {
        return false;
    }
    copiesBox->setValue(copies);
    collateBox->setChecked(collate);
    reverseBox->setChecked(reverse);
    if (!range.isEmpty()) {
        auto *fromTo = child("printRange", static_cast<QRadioButton *>(nullptr));
        if (fromTo == nullptr) {
            return false;
        }
        fromTo->setChecked(true);
        dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(range.section(u'-', 0, 0).toInt());
        dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(range.section(u'-', 1, 1).toInt());
    }
    if (!pageSet.isEmpty()) {
        auto *set = child("pageSetCombo", static_cast<QComboBox *>(nullptr));
        if (set == nullptr) {
            return false;
        }
        set->setCurrentIndex(pageSet == QStringLiteral("odd") ? 1 : 2);
    }
    // Grey or colour, ticked whether the dialog shows the buttons or not (it shows them for a
    // file only): a choice left on a hidden button must change nothing.
    auto *greyButton = child("grayscale", static_cast<QRadioButton *>(nullptr));
    auto *colourButton = child("color", static_cast<QRadioButton *>(nullptr));
    if (greyButton == nullptr || colourButton == nullptr) {
        return false;
    }
    (grey ? greyButton : colourButton)->setChecked(true);
    if (!sides.isEmpty()) {
        auto *both = child(sides == QStringLiteral("long") ? "duplexLong" : "duplexShort",
                           static_cast<QRadioButton *>(nullptr));
        if (both == nullptr) {
            return false;
        }
        both->setChecked(true);
    }
    return true;
}

/// Answers the dialog as a person would: "LabelPDF" prints on that queue, "file" prints into
/// `file`, anything else cancels. False when the dialog lacks what the answer needs.
inline bool answerPrintDialogWith(QPrintDialog *dialog, const QString &answer, const QString &file)
{
    if (answer == QStringLiteral("LabelPDF") && !choosePrinterIn(dialog, answer)) {
        return false;
    }
    if (answer == QStringLiteral("file") && !chooseFileIn(dialog, file)) {
        return false;
    }
    answerPrintDialog(dialog, answer == QStringLiteral("LabelPDF") || answer == QStringLiteral("file"));
    return true;
}

/// Every page of `stream`, made one after the other, the whole list once for each copy; none
/// when a page cannot be made or the stream is cancelled.
inline QCoro::Task<std::optional<QList<QImage>>> takeAllPages(PrintingUtil::PageStream stream)
{
    QList<QImage> once;
    for (int i = 0; i < stream.count; ++i) {
        if (stream.cancelled && stream.cancelled()) {
            co_return std::nullopt;
        }
        auto making = stream.page(i);
        const std::optional<QImage> page = co_await making;
        if (!page) {
            co_return std::nullopt;
        }
        once.append(*page);
        if (stream.progress) {
            stream.progress(i + 1, stream.count);
        }
    }
    QList<QImage> all;
    for (int c = 0; c < stream.copies; ++c) {
        all.append(once);
    }
    co_return all;
}

/// A system print path that keeps the pages it is given (`pages` gets one list a print, copies
/// included) and says each was handed over; it knows no printer's resolution.
template<typename SystemPrinting>
SystemPrinting recordingSystemPrinting(QList<QList<QImage>> *pages)
{
    return SystemPrinting{
        .direct = [pages](PrintingUtil::PageStream stream, SystemPrinter printer, double, double,
                          QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
            auto taking = takeAllPages(std::move(stream));
            const std::optional<QList<QImage>> images = co_await taking;
            if (!images) {
                co_return PrintingUtil::PrintOutcome::notSent(printer.name);
            }
            pages->append(*images);
            co_return PrintingUtil::PrintOutcome{
                .status = PrintingUtil::PrintOutcome::Status::HandedOver,
                .destination = printer.name};
        },
        .drive = [pages](PrintingUtil::PageStream stream, double, double,
                         QString) -> QCoro::Task<PrintingUtil::PrintOutcome> {
            auto taking = takeAllPages(std::move(stream));
            const std::optional<QList<QImage>> images = co_await taking;
            if (!images) {
                co_return PrintingUtil::PrintOutcome::notSent(QString());
            }
            pages->append(*images);
            co_return PrintingUtil::PrintOutcome{
                .status = PrintingUtil::PrintOutcome::Status::HandedOver,
                .destination = QStringLiteral("LabelPDF")};
        }};
}

/// A print left running while the test answers its dialog: `result` holds how it ended.
inline QCoro::Task<> keepOutcome(QCoro::Task<PrintingUtil::PrintOutcome> print,
                                 std::shared_ptr<std::optional<PrintingUtil::PrintOutcome>> result)
{
    PrintingUtil::PrintOutcome outcome = co_await print;
    *result = std::move(outcome);
}

/// A title no other test's job carries, which cups-pdf names its file after.
inline QString uniqueTitle(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

/// While it lives, every job the print service submits carries one title of this run.
class TitledCupsJobs
{
public:
    TitledCupsJobs()
        : m_title(QStringLiteral("tessivane-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        const PrintingUtil::PrintService real = PrintingUtil::printService();
        m_previous = PrintingUtil::setPrintService(
            {.submit =
                 [real, title = m_title, submitted = m_submitted](PrintingUtil::PdfJob job, QString printer) {
                     job.title = title;
                     ++*submitted;
                     return real.submit(std::move(job), std::move(printer));
                 },
             .dialog = real.dialog,
             .askService = real.askService});
    }
    ~TitledCupsJobs() { PrintingUtil::setPrintService(m_previous); }
    TitledCupsJobs(const TitledCupsJobs &) = delete;
    TitledCupsJobs &operator=(const TitledCupsJobs &) = delete;

    /// The finished PDF the queue wrote for these jobs (waiting up to a minute), "" if none.
    QString waitForPdf() const { return waitForQueuePdf(m_title); }
    const QString &title() const { return m_title; }
    /// The jobs handed to the print service so far.
    int submitted() const { return *m_submitted; }

private:
    QString m_title;
    std::shared_ptr<int> m_submitted = std::make_shared<int>(0);
    PrintingUtil::PrintService m_previous;
};

} // namespace tessivane::test
