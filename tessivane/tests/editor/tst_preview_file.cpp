// A print preview's template file is the preview's alone: it goes with its holder and, when the
// program ended with a preview open (TERM, KILL), at the next start; a running program's stays,
// and the saved templates of the same folder, named as preview files are, are never touched.
// The programs are copies of this test (`--child`), with the data folder of the test.

#include "feature/editor/bloc/print_hand_off.h"
#include "util/dir_holder.h"
#include "util/run_folder.h"
#include "util/string_util.h"
#include "file_bytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using tessivane::RunFolder;
using tessivane::test::fileBytes;
using tessivane::PrintHandOff::PreviewFile;
namespace DirHolder = tessivane::DirHolder;

namespace {

const QByteArray kLabel = QByteArrayLiteral("<KvqLable/>");

/// A child: writes a preview file as the editor does for a preview, prints its path and waits
/// to be ended with the preview still open.
int child()
{
    const auto file = std::make_shared<PreviewFile>(kLabel);
    std::printf("%s\n", qPrintable(file->path()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class PreviewFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QString m_saved;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // The children inherit the test's data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    void init()
    {
        // A saved template: a file of the template folder itself, named as preview files are.
        m_saved = tessivane::StringUtil::getTemplatePath(true);
        QFile saved(m_saved);
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write("saved");
    }

    void cleanup()
    {
        QVERIFY(QDir(DirHolder::getTemplateDic()).removeRecursively());
    }

    // Written whole as a template file in a folder of its own in the template folder, named
    // after this program; gone with its holder.
    void aPreviewFileGoesWithItsHolder()
    {
        QString path;
        {
            const auto file = std::make_shared<PreviewFile>(kLabel);
            path = file->path();
            QCOMPARE(fileBytes(path), kLabel);
            const QFileInfo info(path);
            QVERIFY2(QRegularExpression(QStringLiteral("^template_[0-9]+_[0-9]{6}\\.tkvqs$"))
                         .match(info.fileName())
                         .hasMatch(),
                     qPrintable(path));
            QVERIFY(info.dir().dirName().startsWith(
                QStringLiteral("preview-%1-").arg(QCoreApplication::applicationPid())));
            QCOMPARE(QFileInfo(info.absolutePath()).absolutePath() + QLatin1Char('/'), DirHolder::getTemplateDic());
        }
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(entriesOf(DirHolder::getTemplateDic()), QStringList{QFileInfo(m_saved).fileName()});
    }

    // The file of a program ended with its preview open goes at the next start, whether the
    // program was ended by TERM or by KILL; a running program's stays until it ends. The saved
    // template beside them stays as it was.
    void leftBehindPreviewFiles_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addRow("ended by TERM") << QStringLiteral("term");
        QTest::addRow("ended by KILL") << QStringLiteral("kill");
        QTest::addRow("still running") << QStringLiteral("none");
    }
    void leftBehindPreviewFiles()
    {
        QFETCH(QString, end);
        QProcess program;
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({QStringLiteral("--child")});
        program.start();
        QVERIFY(program.waitForStarted(30000));
        while (!program.canReadLine() && program.state() == QProcess::Running) {
            program.waitForReadyRead(1000);
        }
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        QVERIFY2(QFileInfo(path).isFile(), program.readAllStandardError().constData());
        const QString folder = QFileInfo(path).absolutePath();
        if (end == u"term") {
            program.terminate();
        } else if (end == u"kill") {
            program.kill();
        }
        if (end != u"none") {
            QVERIFY(program.waitForFinished(60000));
        }

        const int removed = RunFolder::removeLeftBehind(PreviewFile::place());
        QCOMPARE(fileBytes(m_saved), QByteArray("saved"));
        if (end == u"none") {
            QCOMPARE(removed, 0);
            QCOMPARE(fileBytes(path), kLabel);
            program.kill();
            QVERIFY(program.waitForFinished(60000));
            QCOMPARE(RunFolder::removeLeftBehind(PreviewFile::place()), 1);
        } else {
            QCOMPARE(removed, 1);
        }
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(entriesOf(DirHolder::getTemplateDic()), QStringList{QFileInfo(m_saved).fileName()});
        QCOMPARE(fileBytes(m_saved), QByteArray("saved"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--child") {
        return child();
    }
    PreviewFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview_file.moc"
