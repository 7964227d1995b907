// The sheet and column picker of the data-source blocks over the private MariaDB server: the
// tables and columns it lists, the names chosen before marked, and answers made only of listed
// names (a column name with a space included).

#include "sql_test_support.h"

#include <QWidget>

#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <model/sql/sql_password.h>
#include <widget/overlay_dialog.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;
using zuno::editor::DataSource;

// Each test builds its own SqlSelectDataView over the one MariaDB fixture started in initTestCase.
// The expected sheet and column lists below come straight from the two tables created there.
class SqlCellPickerTest : public QObject
{
    Q_OBJECT

    sql_test::MariaDb m_db;

private Q_SLOTS:
    void initTestCase()
    {
        // English strings are loaded for the whole run, and cleanupTestCase switches back to
        // zh_Hans at the end.
        S::load(intl::Locale(QStringLiteral("en")));
        QVERIFY2(m_db.start(QStringLiteral("cell_picker")), "the MariaDB fixture has not started");
        // The backquoted `unit price` column gives a column name with a space. goods has three
        // columns and shelves two, which is what the list and size checks below count.
        m_db.run(QStringLiteral(
            "CREATE TABLE goods (name VARCHAR(20), `unit price` VARCHAR(10), code VARCHAR(10));"
            "INSERT INTO goods VALUES ('tea', '1.25', 'A1'), ('cup', NULL, 'A2');"
            "CREATE TABLE shelves (shelf VARCHAR(10), `floor` INT);"
            "INSERT INTO shelves VALUES ('S1', 2);"));
        // An in-memory credential store is installed first and the fixture's password saved into
        // it. The save is awaited, so it is in place before any view loads sheets.
        setPasswordStore(std::make_shared<MemoryCredentialStore>());
        await(savePassword(m_db.model()));
    }
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    void tablesAndColumns()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        // The overlay host is cleared at the end of the test because the window is a local that
        // dies with the test.
        OverlayDialog::setHostWindow(&window);
        DataSource source = m_db.source();
        source.tableName = QStringLiteral("goods");
        source.columnName = QStringLiteral("unit price");
        QList<QPair<QString, QString>> answers;
        SqlSelectDataView view(
            source,
            [&](const QString &t, const QString &c) {
                answers.append({t, c});
            },
            QStringLiteral("mysql-picker"),
            &window);
        // Loading lists the tables in creation order plus the columns of the preset table. The
        // preset goods / unit price therefore gives the selected indices 0 and 1.
        await(view.loadSheetData());
        QCOMPARE(view.sheets(), (QStringList{"goods", "shelves"}));
        QCOMPARE(view.columns(), (QStringList{"name", "unit price", "code"}));
        QCOMPARE(view.selectedSheet(), 0);
        QCOMPARE(view.selectedColumn(), 1);

        // Pressing another sheet reloads its columns asynchronously, hence the QTRY waits. shelves
        // has no "unit price", so the selection falls back to column 0.
        view.pressSheet(1);
        QTRY_COMPARE(view.columns(), (QStringList{"shelf", "floor"}));
        QTRY_VERIFY(!view.isLoading());
        QCOMPARE(view.selectedColumn(), 0);
        view.pressSheet(0);
        QTRY_COMPARE(view.columns().size(), 3);
        QTRY_VERIFY(!view.isLoading());
        // Pressing sheets produced no answer, so only this column press is recorded and answers
        // holds exactly one pair.
        view.pressColumn(1);
        QCOMPARE(answers, (QList<QPair<QString, QString>>{{"goods", "unit price"}}));
        OverlayDialog::setHostWindow(nullptr);
    }

    void unknownTableMarksNothing()
    {
        QWidget window;
        window.show();
        OverlayDialog::setHostWindow(&window);
        DataSource source = m_db.source();
        // A table name that is not among the listed tables still lists both sheets, but yields no
        // columns, shows the empty text and leaves loading finished.
        source.tableName = QStringLiteral("dropped");
        SqlSelectDataView view(
            source,
            [](const QString &, const QString &) {},
            QStringLiteral("mysql-picker2"),
            &window);
        await(view.loadSheetData());
        QCOMPARE(view.sheets().size(), 2);
        QVERIFY(view.columns().isEmpty());
        QVERIFY(!view.emptyText()->isHidden());
        QVERIFY(!view.isLoading());
        OverlayDialog::setHostWindow(nullptr);
    }
};

QTEST_MAIN(SqlCellPickerTest)
#include "tst_sql_cell_picker.moc"
