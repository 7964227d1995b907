/*
 * Checks the page bar against text pictures of its items, and checks which page changes reach the
 * owner's callback. In these pictures each item is shown as its label, "[n]" marks the current
 * page, "(<)" or "(>)" marks an arrow with no page to go to, and "..." marks a gap; describe turns
 * the generated items into this text. Rows in bar_data give the current page as a 1-based label,
 * but generatePager takes a 0-based page, so the test subtracts one. The other tests build a real
 * bar, click its items by label and log every (total pages, page) pair the callback receives.
 */
#include "widget_test_util.h"
#include "widget/pager_indicator_item.h"
#include "widget/table_pager_indicator.h"

#include <QTest>

using namespace tessivane;
using namespace widget_test;

class TablePagerIndicatorTest : public QObject
{
    Q_OBJECT

private:
    // Returns the first child item whose label matches, or nullptr. It searches the children again
    // on every call, so a lookup made after a redraw sees the items present at that moment.
    static PagerIndicatorItem *box(TablePagerIndicator &bar, const QString &label)
    {
        for (auto *item : bar.findChildren<PagerIndicatorItem *>()) {
            if (item->item().label() == label) {
                return item;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void bar_data()
    {
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("currentLabel");
        QTest::addColumn<QString>("bar");

        // Zero pages still draws one current page with both arrows dead, the same as a single page
        // does.
        QTest::newRow("0 pages") << 0 << 1 << "(<) [1] (>)";
        QTest::newRow("1 page") << 1 << 1 << "(<) [1] (>)";
        QTest::newRow("2 pages") << 2 << 1 << "(<) [1] 2 >";
        QTest::newRow("5 at 3") << 5 << 3 << "< 1 2 [3] 4 5 >";
        QTest::newRow("7 at 1") << 7 << 1 << "(<) [1] 2 3 4 5 6 7 >";
        QTest::newRow("8 at 1") << 8 << 1 << "(<) [1] 2 3 4 5 6 ... 7 8 >";
        QTest::newRow("8 at 6") << 8 << 6 << "< 1 2 ... 3 4 5 [6] 7 8 >";
        QTest::newRow("9 at 5") << 9 << 5 << "< 1 2 3 4 [5] 6 7 8 9 >";
        QTest::newRow("10 at 1") << 10 << 1 << "(<) [1] 2 3 4 5 6 ... 9 10 >";
        QTest::newRow("10 at 5") << 10 << 5 << "< 1 2 3 4 [5] 6 7 ... 9 10 >";
        QTest::newRow("10 at 6") << 10 << 6 << "< 1 2 ... 4 5 [6] 7 8 9 10 >";
        QTest::newRow("10 at 10") << 10 << 10 << "< 1 2 ... 5 6 7 8 9 [10] (>)";
        QTest::newRow("12 at 6") << 12 << 6 << "< 1 2 ... 4 5 [6] 7 8 ... 11 12 >";
        QTest::newRow("20 at 18") << 20 << 18 << "< 1 2 ... 15 16 17 [18] 19 20 >";
    }

    void bar()
    {
        QFETCH(int, totalPages);
        QFETCH(int, currentLabel);
        QFETCH(QString, bar);
        QCOMPARE(TablePagerIndicator::describe(TablePagerIndicator::generatePager(totalPages, currentLabel - 1)),
                 bar);
    }

    void totalPages_data()
    {
        QTest::addColumn<int>("totalCount");
        QTest::addColumn<int>("totalPages");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one item") << 1 << 1;
        QTest::newRow("one full page") << 10 << 1;
        QTest::newRow("one more") << 11 << 2;
    }

    // With ten items per page, 0 items give 0 pages, 10 give 1 and 11 give 2. The bar starts on
    // page 0 whatever the count.
    void totalPages()
    {
        QFETCH(int, totalCount);
        QFETCH(int, totalPages);
        TablePagerIndicator bar(totalCount, 10, {});
        QCOMPARE(bar.totalPages(), totalPages);
        QCOMPARE(bar.currentPage(), 0);
    }

    void startsOnTheGivenPage_data()
    {
        QTest::addColumn<int>("totalCount");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("third of four") << 35 << 2 << 2 << "< 1 2 [3] 4 >";
        // A start page out of range is moved to the nearest page. 35 items make 4 pages (0 to 3),
        // so 9 becomes 3 and -1 becomes 0; with no items the page stays 0.
        QTest::newRow("past the last page") << 35 << 9 << 3 << "< 1 2 3 [4] (>)";
        QTest::newRow("below the first page") << 35 << -1 << 0 << "(<) [1] 2 3 4 >";
        QTest::newRow("empty list") << 0 << 3 << 0 << "(<) [1] (>)";
    }
    void startsOnTheGivenPage()
    {
        QFETCH(int, totalCount);
        QFETCH(int, startPage);
        QFETCH(int, currentPage);
        QFETCH(QString, shown);
        QList<std::pair<int, int>> reported;
        TablePagerIndicator bar(
            totalCount,
            10,
            [&](int total, int page) {
                reported.append({total, page});
            },
            startPage);
        bar.show();
        QCOMPARE(bar.currentPage(), currentPage);
        QVERIFY(box(bar, QString::number(currentPage + 1))->item().isCurrent);
        QCOMPARE(TablePagerIndicator::describe(
                     TablePagerIndicator::generatePager(bar.totalPages(), bar.currentPage())),
                 shown);
        QVERIFY(reported.isEmpty()); // the owner already shows that page
        // Going back one page must report exactly one pair, holding the page below the start. On
        // page 0 the "<" has nowhere to go, so this check is skipped.
        if (currentPage > 0) {
            QTest::mouseClick(box(bar, "<"), Qt::LeftButton);
            QCOMPARE(reported, (QList<std::pair<int, int>>{{bar.totalPages(), currentPage - 1}}));
        }
    }

    void tapsReportOncePerChange()
    {
        QList<std::pair<int, int>> reported;
        TablePagerIndicator bar(35, 10, [&](int total, int page) { reported.append({total, page}); });
        bar.show();
        QVERIFY(reported.isEmpty()); // appearing reports nothing

        // 35 items make 4 pages, so tapping "2" moves to page 1 and reports {4, 1}.
        QTest::mouseClick(box(bar, "2"), Qt::LeftButton);
        QCOMPARE(bar.currentPage(), 1);
        QCOMPARE(reported, (QList<std::pair<int, int>>{{4, 1}}));
        QApplication::processEvents(); // the bar is redrawn for the new page
        // Tapping the page that is already current reports nothing.
        QTest::mouseClick(box(bar, "2"), Qt::LeftButton);
        QCOMPARE(reported.size(), 1);

        // Two taps on ">" move to pages 2 and 3, and each move is reported once. processEvents
        // lets the bar redraw before the next lookup by label.
        QTest::mouseClick(box(bar, ">"), Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(box(bar, ">"), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(bar.currentPage(), 3);
        // On the last page the next arrow is faint and changes nothing.
        QVERIFY(!box(bar, ">")->item().target);
        QTest::mouseClick(box(bar, ">"), Qt::LeftButton);
        QCOMPARE(bar.currentPage(), 3);
        QCOMPARE(reported, (QList<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}}));
    }

    void firstTapOnDisabledArrowReportsCurrentPage()
    {
        QList<std::pair<int, int>> reported;
        TablePagerIndicator bar(25, 10, [&](int total, int page) { reported.append({total, page}); });
        bar.show();
        // 25 items make 3 pages, so on page 0 the "<" has no target. Its first tap still reports
        // the current page as {3, 0}; a second tap adds nothing.
        QVERIFY(!box(bar, "<")->item().target);
        QTest::mouseClick(box(bar, "<"), Qt::LeftButton);
        QCOMPARE(bar.currentPage(), 0);
        QCOMPARE(reported, (QList<std::pair<int, int>>{{3, 0}}));
        QTest::mouseClick(box(bar, "<"), Qt::LeftButton);
        QCOMPARE(reported.size(), 1);
    }
};

QTEST_MAIN(TablePagerIndicatorTest)
#include "tst_table_pager_indicator.moc"
