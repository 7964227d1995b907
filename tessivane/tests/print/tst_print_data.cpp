// The record selection: its state machine's marks and search, and its dialog's table, whose rows
// stand for records by their place in the whole list also while a search hides some.

#include "../widget/widget_test_util.h"
#include "print_fixture.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <common/provider.h>
#include <feature/print/data/print_data_bloc.h>
#include <feature/print/data/print_data_page.h>
#include <generated/l10n.h>
#include <widget/formatted_line_edit.h>
#include <widget/search_input_widget.h>

using namespace print_fixture;
using namespace tessivane;
using namespace tessivane::print::manage;
using print::PrintDataEvent;
using print::PrintDataModel;

namespace {

// Sets only the record number and its values; every other field keeps PrintDataModel's own
// initialisation, so a test that needs an image or a mark sets it afterwards.
PrintDataModel dataRecord(int index, QStringList values)
{
    PrintDataModel record;
    record.index = index;
    record.contentList = std::move(values);
    return record;
}

/// Records 1..count, each with the one value "v<n>".
QList<PrintDataModel> numberedRecords(int count)
{
    QList<PrintDataModel> records;
    for (int i = 1; i <= count; ++i) {
        records.append(dataRecord(i, {QStringLiteral("v%1").arg(i)}));
    }
    return records;
}

// Collects the number of each marked record in list order, so a comparison with {1, 3} checks both
// which records are marked and that the list kept its order.
QList<int> selectedIndexes(const QList<PrintDataModel> &records)
{
    QList<int> out;
    for (const PrintDataModel &record : records) {
        if (record.isSelect) {
            out.append(record.index);
        }
    }
    return out;
}

/// The point of the mark in table row `row`.
QPoint markOf(QTableView *table, int row)
{
    // Column 0 holds the mark, so the centre of that cell is where a click toggles the row's
    // record. `row` counts among the rows the table currently shows, not among all records.
    return table->visualRect(table->model()->index(row, 0)).center();
}

} // namespace

class PrintDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { S::load(intl::Locale(QStringLiteral("en"))); }
    // Runs after every test function, so a dialog one test leaves open cannot sit over the widgets
    // of the next.
    void cleanup() { widget_test::closeAllOverlays(); }

    // The keyword is looked for, case-sensitively, in the record number as text and in each value:
    // "12" is in 12, 112 and 120 but not in 21, "ppl" is in "apple", "Apple" is not. A record with
    // no values matches nothing, not even by its number, and an empty keyword matches any record
    // that has a value.
    void searchMatchesValuesAndNumbers_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("matches");
        const QStringList other{QStringLiteral("apple")};
        QTest::newRow("number 12") << "12" << 12 << other << true;
        QTest::newRow("number 112") << "12" << 112 << other << true;
        QTest::newRow("number 120") << "12" << 120 << other << true;
        QTest::newRow("number 21 does not hold 12") << "12" << 21 << other << false;
        QTest::newRow("a value holds it") << "ppl" << 3 << other << true;
        QTest::newRow("second value") << "pear" << 3 << QStringList{"apple", "a pear"} << true;
        QTest::newRow("case counts") << "Apple" << 3 << other << false;
        QTest::newRow("no values, number matches") << "12" << 12 << QStringList{} << false;
        QTest::newRow("empty keyword, values") << "" << 4 << other << true;
        QTest::newRow("empty keyword, no values") << "" << 4 << QStringList{} << false;
    }
    void searchMatchesValuesAndNumbers()
    {
        QFETCH(QString, keyword);
        QFETCH(int, index);
        QFETCH(QStringList, values);
        QFETCH(bool, matches);
        // Order matters: the list is loaded first, the keyword event only stores the text, and the
        // confirm event is what runs the match over the records.
        auto bloc = makeBloc<PrintDataBloc>();
        bloc->add(print::data::GetDataListEvent{{QStringLiteral("Text")}, {dataRecord(index, values)}});
        bloc->add(PrintDataEvent::searchKeyword(keyword));
        bloc->add(PrintDataEvent::searchConfirm());
        QCOMPARE(bloc->state().dataList.first().isContainKeyword, matches);
        // isShown lets every record through while the keyword is empty, so the "empty keyword, no
        // values" row is shown although isContainKeyword is false.
        QCOMPARE(bloc->state().isShown(bloc->state().dataList.first()), matches || keyword.isEmpty());
    }

    void marksFollowTheRecordsAndTheHeader()
    {
        auto bloc = makeBloc<PrintDataBloc>();
        QList<PrintDataModel> records = numberedRecords(3);
        // The image on the first record is what the check after the header toggle looks at.
        records[0].imageBytes = QImage(4, 4, QImage::Format_RGB32);
        bloc->add(print::data::GetDataListEvent{{QStringLiteral("Text")}, records});
        // A freshly loaded list starts with every record marked.
        QVERIFY(bloc->state().isAllSelect);

        // selectChange takes a position counted from 0: position 1 is record 2, so {1, 2, 3}
        // becomes {1, 3}; the same event again turns it back and restores isAllSelect.
        bloc->add(PrintDataEvent::selectChange(1));
        QCOMPARE(selectedIndexes(bloc->state().dataList), (QList<int>{1, 3}));
        QVERIFY(!bloc->state().isAllSelect);
        bloc->add(PrintDataEvent::selectChange(1));
        QCOMPARE(selectedIndexes(bloc->state().dataList), (QList<int>{1, 2, 3}));
        QVERIFY(bloc->state().isAllSelect);

        // allSelectChange(false) clears every mark at once, whatever the marks were before.
        bloc->add(PrintDataEvent::allSelectChange(false));
        QCOMPARE(selectedIndexes(bloc->state().dataList), QList<int>{});
        QVERIFY(!bloc->state().isAllSelect);
        // A changed record keeps its other fields, its label image among them.
        QVERIFY(!bloc->state().dataList.first().imageBytes.isNull());
        // A position outside the list changes nothing.
        bloc->add(PrintDataEvent::selectChange(7));
        QCOMPARE(selectedIndexes(bloc->state().dataList), QList<int>{});
    }

    void typingChangesTheRowsOnlyOnConfirmation()
    {
        auto bloc = makeBloc<PrintDataBloc>();
        bloc->add(print::data::GetDataListEvent{{QStringLiteral("Text")}, numberedRecords(3)});
        // With a non-empty keyword and no record yet flagged as containing it, isShown is false
        // for all three records.
        bloc->add(PrintDataEvent::searchKeyword(QStringLiteral("v2")));
        // Before the search runs no record carries a match: none shows.
        QCOMPARE(std::count_if(bloc->state().dataList.cbegin(), bloc->state().dataList.cend(),
                               [&](const PrintDataModel &r) { return bloc->state().isShown(r); }),
                 0);
        // After confirmation only "v2" holds "v2" among v1, v2 and v3, so exactly one record
        // shows.
        bloc->add(PrintDataEvent::searchConfirm());
        QCOMPARE(std::count_if(bloc->state().dataList.cbegin(), bloc->state().dataList.cend(),
                               [&](const PrintDataModel &r) { return bloc->state().isShown(r); }),
                 1);
    }

    void aTapWhileASearchHidesRowsFlipsOnlyThatRecord()
    {
        std::unique_ptr<QWidget> host(widget_test::makeHostWindow(QSize(1000, 700)));
        auto bloc = makeBloc<PrintDataBloc>();
        // Attaching the bloc to the host's provider scope is how the page, shown inside the host,
        // reaches the same bloc the test reads.
        ProviderScope::attach(host.get())->provideValue(bloc);
        std::optional<QList<PrintDataModel>> confirmed;
        // The callback copies the records the page hands back on confirm, so the test can inspect
        // them afterwards.
        auto *page = new PrintDataPage(OverlayDialog::newTag(), numberedRecords(30), {QStringLiteral("Text")},
                                       [&confirmed](QList<PrintDataModel> records) { confirmed = records; });
        page->show(host.get());
        QTableView *table = page->table();
        QTRY_VERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 30);

        // "v2" finds v2 and v20..v29: the second shown row is record 20.
        QTest::keyClicks(page->search()->editor(), QStringLiteral("v2"));
        QTest::keyClick(page->search()->editor(), Qt::Key_Return);
        // Eleven rows: v2 and v20 to v29 ("v12" holds "v1", not "v2"); rows the search hides are
        // gone from the model, not only from the view.
        QTRY_COMPARE(table->model()->rowCount(), 11);
        QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("20"));
        // Row 1 of the filtered table is record 20, while position 1 of the whole list is record
        // 2; only record 20 must end up unmarked, which the loop below checks.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, markOf(table, 1));
        QTRY_VERIFY(!bloc->state().isAllSelect);
        QList<int> unmarked;
        for (const PrintDataModel &record : bloc->state().dataList) {
            if (!record.isSelect) {
                unmarked.append(record.index);
            }
        }
        QCOMPARE(unmarked, QList<int>{20});

        // The header mark sets every record, also the hidden ones; emptying the search shows all.
        table->horizontalHeader()->sectionClicked(0);
        // Two clicks on header section 0 mark and then unmark all 30 records, the 19 the search
        // hides included.
        QTRY_COMPARE(selectedIndexes(bloc->state().dataList).size(), 30);
        table->horizontalHeader()->sectionClicked(0);
        QTRY_COMPARE(selectedIndexes(bloc->state().dataList).size(), 0);
        // Clearing the editor brings back all 30 rows without a Return.
        page->search()->editor()->clear();
        QTRY_COMPARE(table->model()->rowCount(), 30);

        // Confirm hands the callback the whole list, hidden or not, with the marks as they stand:
        // 30 records, none marked.
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("confirm")));
        QTRY_VERIFY(confirmed.has_value());
        QCOMPARE(confirmed->size(), 30);
        QCOMPARE(selectedIndexes(*confirmed), QList<int>{});
    }

    void aTableFromAnEarlierOpeningIsNotShown()
    {
        std::unique_ptr<QWidget> host(widget_test::makeHostWindow(QSize(1000, 700)));
        auto bloc = makeBloc<PrintDataBloc>();
        ProviderScope::attach(host.get())->provideValue(bloc);
        // Records with two values each are left from before; the new ones have one.
        bloc->add(print::data::GetDataListEvent{{QStringLiteral("A"), QStringLiteral("B")},
                                                {dataRecord(1, {QStringLiteral("a"), QStringLiteral("b")})}});
        // The page gets one-value records and no confirm callback.
        auto *page = new PrintDataPage(OverlayDialog::newTag(), numberedRecords(2), {QStringLiteral("Text")}, {});
        // Built but not yet given its records: the old table stays hidden.
        bloc->listen(host.get(), [page](const print::PrintDataState &, const print::PrintDataState &current) {
            // Only a state still carrying the old two column names triggers the check, so it
            // covers the moment before the page's own records reach the bloc.
            if (current.columnNameList.size() == 2) {
                QVERIFY(!page->table()->isVisibleTo(page));
            }
        });
        page->show(host.get());
        QTRY_VERIFY(page->table()->isVisible());
        // Three columns: the mark at 0, the record number at 1 and the page's single "Text" value
        // at 2.
        QCOMPARE(page->table()->model()->columnCount(), 3);
        QCOMPARE(page->table()->model()->headerData(1, Qt::Horizontal).toString(), S::current().print_number());
    }
};

// QTEST_MAIN supplies main(); the .moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(PrintDataTest)
#include "tst_print_data.moc"
