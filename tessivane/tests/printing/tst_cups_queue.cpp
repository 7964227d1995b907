#include "await_task.h"
#include "cups_pdf_queue.h"
#include "printed_pages.h"

#include <printing/cups_queue.h>

#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

class CupsQueueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPrinterProblemIsToldFromProgress_data();
    void aPrinterProblemIsToldFromProgress();
    void lpsRefusalIsCupsWords_data();
    void lpsRefusalIsCupsWords();
    void theQueueGetsTheJobAsItIs();
    void theServiceIsAskedWhereItIs();
};

// What CUPS shows while a job waits: its backends' words for a printer they cannot reach or that
// does not answer are a problem; its progress messages are not.
void CupsQueueTest::aPrinterProblemIsToldFromProgress_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("problem");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("spooling") << "Spooling job, 0% done." << false;
    QTest::newRow("sending") << "Sending data to printer." << false;
    QTest::newRow("connecting") << "Connecting to printer." << false;
    QTest::newRow("rendering") << "Rendering completed" << false;
    QTest::newRow("may not exist") << "The printer may not exist or is unavailable at this time." << true;
    QTest::newRow("unreachable") << "The printer is unreachable at this time." << true;
    QTest::newRow("not responding") << "The printer is not responding." << true;
    QTest::newRow("will retry") << "Unable to connect to printer; will retry in 30 seconds." << true;
    QTest::newRow("offline") << "Printer is offline" << true;
}

void CupsQueueTest::aPrinterProblemIsToldFromProgress()
{
    QFETCH(QString, message);
    QFETCH(bool, problem);
    QCOMPARE(PrintingUtil::isPrinterProblem(message), problem);
}

// The user reads CUPS's reason, never the path of the program that asked nor its "Error - ".
void CupsQueueTest::lpsRefusalIsCupsWords_data()
{
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("reason");
    QTest::newRow("by name") << "lp: Error - The printer or class does not exist."
                             << "The printer or class does not exist.";
    QTest::newRow("by path") << "/usr/bin/lp: error - Destination \"X\" is not accepting jobs."
                             << "Destination \"X\" is not accepting jobs.";
    QTest::newRow("two lines") << "lp: Unable to open file\n\nlp: Error - no such file"
                               << "Unable to open file no such file";
    QTest::newRow("nothing") << "" << "";
}

void CupsQueueTest::lpsRefusalIsCupsWords()
{
    QFETCH(QString, errors);
    QFETCH(QString, reason);
    QCOMPARE(PrintingUtil::lpRefusal(errors), reason);
}

// A job handed to the queue prints as written: its pages once each (the copies are in the PDF,
// the queue is asked for one), at its size, under its title, followed until it is done.
void CupsQueueTest::theQueueGetsTheJobAsItIs()
{
    if (!cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    const QString title = uniqueTitle(QStringLiteral("tessivane-queue-"));
    const PrintingUtil::PdfWriting written = await(PrintingUtil::writePdfJob(
        PrintingUtil::PageStream::of({numberedPage(1, 400, 300), numberedPage(1, 400, 300), numberedPage(3, 400, 300)}),
        40, 30, title));
    QVERIFY(written.job);
    PrintingUtil::PdfJob job = *written.job;
    job.queueOptions = {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-o"), QStringLiteral("sides=one-sided")};
    const PrintingUtil::PrintOutcome outcome = await(PrintingUtil::sendToQueue(job, QStringLiteral("LabelPDF")));
    QVERIFY2(outcome.handedOver(), qPrintable(outcome.reason));
    QVERIFY(outcome.jobId.startsWith(QStringLiteral("LabelPDF-")));
    const QString pdf = waitForQueuePdf(title);
    QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF under the job's title");
    const PdfInfo info = infoOf(pdf);
    const QList<int> numbers = pageNumbersIn(pdf);
    QFile::remove(pdf);
    QCOMPARE(numbers, (QList<int>{1, 1, 3}));
    QCOMPARE(info.sizes.size(), 3);
    QVERIFY(qAbs(info.sizes.first().width() - 113) < 1 && qAbs(info.sizes.first().height() - 85) < 1);
}

// Whether the print service answers: the private server does; a socket nothing listens on does
// not.
void CupsQueueTest::theServiceIsAskedWhereItIs()
{
    if (!cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QCOMPARE(await(PrintingUtil::askPrintService()), PrintingUtil::ServiceAnswer::Answers);
    QTemporaryDir dir;
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("nothing.sock"))));
    const PrintingUtil::ServiceAnswer answer = await(PrintingUtil::askPrintService());
    qputenv("CUPS_SERVER", server);
    QCOMPARE(answer, PrintingUtil::ServiceAnswer::NotRunning);
}

QTEST_MAIN(CupsQueueTest)
#include "tst_cups_queue.moc"
