/*
 * Tests how the printing code reads a print dialog. Some cases call chosenPages and
 * pagesWithCopies directly, to check how a range, a page set, an order, copies and collation
 * become zero-based page indices. Others check how queueOptions turns the choices into `lp`
 * arguments. The last test opens a real QPrintDialog through askPrintDialog, runs it as a
 * coroutine that stores its answer in shared state, drives the dialog from the test and then waits
 * for that answer. Cases that print to a queue are skipped without the private CUPS server.
 */
#include "await_task.h"
#include "cups_pdf_queue.h"

#include <printing/dialog_choices.h>

#include <QPrintDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;

class DialogChoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chosenPagesFollowTheChoices_data();
    void chosenPagesFollowTheChoices();
    void theQueueIsAskedForOneCopy_data();
    void theQueueIsAskedForOneCopy();
    void theAnswerIsWhatTheDialogShows_data();
    void theAnswerIsWhatTheDialogShows();
};

// The pages a choice prints, for the cases the dialog cannot show: numbers beyond the job, a
// range from an even page with odd pages, copies laid out for a file.
void DialogChoicesTest::chosenPagesFollowTheChoices_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("pageSet");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<qsizetype>>("once");
    QTest::addColumn<QList<qsizetype>>("withCopies");
    using Set = PrintingUtil::DialogChoices::PageSet;
    // Indices are zero-based, so with no range the 5 pages of the job come out as 0 to 4.
    QTest::newRow("all") << "" << int(Set::All) << false << 1 << true << QList<qsizetype>{0, 1, 2, 3, 4}
                         << QList<qsizetype>{0, 1, 2, 3, 4};
    // Pages are numbered from 1, so "4-9" on a 5-page job keeps only pages 4 and 5 (indices 3 and
    // 4). Two collated copies then repeat the whole set: 3, 4, 3, 4.
    QTest::newRow("beyond the job") << "4-9" << int(Set::All) << false << 2 << true << QList<qsizetype>{3, 4}
                                    << QList<qsizetype>{3, 4, 3, 4};
    QTest::newRow("wholly beyond") << "7-9" << int(Set::All) << false << 3 << true << QList<qsizetype>{}
                                   << QList<qsizetype>{};
    // The odd pages of 2-5 are 3 and 5 (indices 2 and 4), which become 4, 2 when reversed.
    // Uncollated copies repeat each page in place: 4, 4, 2, 2.
    QTest::newRow("odd numbers of 2-5, last first") << "2-5" << int(Set::Odd) << true << 2 << false
                                                    << QList<qsizetype>{4, 2} << QList<qsizetype>{4, 4, 2, 2};
    // The even pages of a 5-page job are 2 and 4, which are indices 1 and 3.
    QTest::newRow("even numbers") << "" << int(Set::Even) << false << 1 << true << QList<qsizetype>{1, 3}
                                  << QList<qsizetype>{1, 3};
}

void DialogChoicesTest::chosenPagesFollowTheChoices()
{
    QFETCH(QString, range);
    QFETCH(int, pageSet);
    QFETCH(bool, reverse);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<qsizetype>, once);
    QFETCH(QList<qsizetype>, withCopies);
    PrintingUtil::DialogChoices choices;
    if (!range.isEmpty()) {
        // A range such as "4-9" is split at '-' into its first and last page. An empty string
        // leaves the range unset, which stands for every page.
        choices.range.addRange(range.section(u'-', 0, 0).toInt(), range.section(u'-', 1, 1).toInt());
    }
    choices.pageSet = PrintingUtil::DialogChoices::PageSet(pageSet);
    choices.reverse = reverse;
    choices.copies = copies;
    choices.collate = collate;
    // 5 is the page count of the job the choices are applied to.
    QCOMPARE(PrintingUtil::chosenPages(choices, 5), once);
    QCOMPARE(PrintingUtil::pagesWithCopies(choices, 5), withCopies);
}

// The queue gets one copy (the PDF holds the copies, collated or not), the sides, and the colour
// only where the dialog offered it.
void DialogChoicesTest::theQueueIsAskedForOneCopy_data()
{
    using Sides = PrintingUtil::DialogChoices::Sides;
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<int>("sides");
    QTest::addColumn<bool>("colourChosen");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QStringList>("options");
    // Every row expects "-n 1" whatever the copies, because the copies are already in the PDF.
    QTest::newRow("one copy") << 1 << true << int(Sides::OneSided) << false << false
                              << QStringList{"-n", "1", "-o", "sides=one-sided"};
    QTest::newRow("3 copies not collated, long edge")
        << 3 << false << int(Sides::LongEdge) << false << false
        << QStringList{"-n", "1", "-o", "sides=two-sided-long-edge"};
    // With colourChosen set, the grey flag selects monochrome. Without it, as in the last row, no
    // colour option is added.
    QTest::newRow("grey chosen, short edge") << 2 << true << int(Sides::ShortEdge) << true << true
                                             << QStringList{"-n", "1", "-o", "sides=two-sided-short-edge", "-o",
                                                            "print-color-mode=monochrome"};
    QTest::newRow("colour chosen") << 1 << true << int(Sides::OneSided) << true << false
                                   << QStringList{"-n", "1", "-o", "sides=one-sided", "-o", "print-color-mode=color"};
    QTest::newRow("grey not offered") << 1 << true << int(Sides::OneSided) << false << true
                                      << QStringList{"-n", "1", "-o", "sides=one-sided"};
}

void DialogChoicesTest::theQueueIsAskedForOneCopy()
{
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(int, sides);
    QFETCH(bool, colourChosen);
    QFETCH(bool, grey);
    QFETCH(QStringList, options);
    // Designated initializers must follow the order in which the members are declared, as C++
    // requires.
    const PrintingUtil::DialogChoices choices{.copies = copies,
                                              .collate = collate,
                                              .grey = grey,
                                              .colourChosen = colourChosen,
                                              .sides = PrintingUtil::DialogChoices::Sides(sides)};
    QCOMPARE(PrintingUtil::queueOptions(choices), options);
}

// The answer of the real dialog is what it showed when Print was pressed: the file or the queue,
// the copies and their collation, the range, the order, and a choice of colour only where the
// dialog showed one (for a queue Qt leaves the colour to the queue's own settings, which the
// dialog does not offer here).
void DialogChoicesTest::theAnswerIsWhatTheDialogShows_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("grey");
    QTest::newRow("file: pages 2 to 3, 2 copies not collated, last first, grey")
        << "file" << 2 << false << "2-3" << true << true;
    QTest::newRow("file: all, colour ticked") << "file" << 1 << true << "" << false << false;
    QTest::newRow("LabelPDF: 3 copies, grey ticked where it does not show")
        << "LabelPDF" << 3 << true << "" << false << true;
    QTest::newRow("LabelPDF: pages 4 to 5, not collated") << "LabelPDF" << 2 << false << "4-5" << false << false;
}

void DialogChoicesTest::theAnswerIsWhatTheDialogShows()
{
    QFETCH(QString, output);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QString, range);
    QFETCH(bool, reverse);
    QFETCH(bool, grey);
    // The file rows need no CUPS server, so only the queue rows are skipped.
    if (output != QStringLiteral("file") && !cupsServerRunning()) {
        QSKIP("no private CUPS server (scripts/cups.sh starts one for root only)");
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    // The outer optional stays empty until the coroutine has finished. The inner one is what
    // askPrintDialog returned, and the test requires it to hold a value.
    auto answer = std::make_shared<std::optional<std::optional<PrintingUtil::DialogAnswer>>>();
    // The shared pointer is passed as a parameter rather than captured. A coroutine's parameters
    // are copied into its frame, while the captures of this temporary lambda would be destroyed
    // once the call returns.
    QCoro::Task<> asking = [](std::shared_ptr<std::optional<std::optional<PrintingUtil::DialogAnswer>>> answer)
        -> QCoro::Task<> {
        auto dialog = PrintingUtil::askPrintDialog({.pageCount = 5, .widthMm = 40, .heightMm = 30});
        *answer = co_await dialog;
    }(answer);
    // The dialog was opened by the coroutine, so the test has to find it rather than create it.
    QPrintDialog *dialog = waitForPrintDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(output == QStringLiteral("file") ? chooseFileIn(dialog, file) : choosePrinterIn(dialog, output));
    QVERIFY(chooseInDialog(dialog, copies, collate, range, QString(), reverse, grey, QString()));
    const auto *greyButton = dialog->findChild<QRadioButton *>(QStringLiteral("grayscale"));
    QVERIFY(greyButton != nullptr);
    // The dialog shows its colour buttons (under "Options") for a file only: a queue keeps its
    // own colour setting.
    const auto *colourBox = dialog->findChild<QWidget *>(QStringLiteral("colorMode"));
    QVERIFY(colourBox != nullptr);
    // This is read before the dialog is answered, while the dialog still shows its final state for
    // the chosen output.
    const bool colourShown = !colourBox->isHidden();
    QCOMPARE(colourShown, output == QStringLiteral("file"));
    answerPrintDialog(dialog, true);
    // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running for up to 60 s, so the coroutine can
    // resume and store the answer.
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 60000);
    QVERIFY(answer->value().has_value());
    const PrintingUtil::DialogAnswer chosen = *answer->value();
    QCOMPARE(chosen.toFile(), output == QStringLiteral("file"));
    // The check depends on the output: a file answer must carry the chosen path, and a queue
    // answer must carry the printer name.
    QCOMPARE(chosen.toFile() ? chosen.file : chosen.printer, output == QStringLiteral("file") ? file : output);
    QCOMPARE(chosen.choices.copies, copies);
    QCOMPARE(chosen.choices.collate, collate);
    QCOMPARE(chosen.choices.range.isEmpty(), range.isEmpty());
    if (!range.isEmpty()) {
        QCOMPARE(chosen.choices.range.firstPage(), range.section(u'-', 0, 0).toInt());
        QCOMPARE(chosen.choices.range.lastPage(), range.section(u'-', 1, 1).toInt());
    }
    QCOMPARE(chosen.choices.reverse, reverse);
    // Colour counts as chosen only where the box was shown. So the LabelPDF row that ticks grey
    // still expects grey to be false.
    QCOMPARE(chosen.choices.colourChosen, colourShown);
    QCOMPARE(chosen.choices.grey, colourShown && grey);
}

QTEST_MAIN(DialogChoicesTest)
#include "tst_dialog_choices.moc"
