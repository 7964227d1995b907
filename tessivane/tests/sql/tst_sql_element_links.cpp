// Elements bound to a column of the private MariaDB server through their data-source block and
// the running editor: the first row's value, the stored query text, and the question asked
// before the label's own server is read.

#include "../editor/property_column_host.h"
#include "sql_bloc_scope.h"
#include "sql_test_support.h"

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>

#include <feature/editor/view/common/editor_data_source_element_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/sql/sql_bloc.h>
#include <model/sql/sql_password.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;

class SqlElementLinksTest : public QObject
{
    Q_OBJECT

    sql_test::MariaDb m_db;

private Q_SLOTS:
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        QVERIFY2(m_db.start(QStringLiteral("element_links")), "the MariaDB fixture has not started");
        m_db.run(QStringLiteral(
            "CREATE TABLE goods (name VARCHAR(20), `bar code` VARCHAR(20));"
            "INSERT INTO goods VALUES ('tea', '6901234567892'), ('cup', '6909876543210');"
            "CREATE TABLE shelves (shelf VARCHAR(10));"));
    }
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    void barcodeTakesTheFirstRow()
    {
        PropertyColumnHost host(4);
        setPasswordStore(std::make_shared<MemoryCredentialStore>());
        await(savePassword(m_db.model()));
        int asked = 0;
        SqlHooks hooks;
        hooks.confirm = [&](QString) -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        };
        provideSqlBloc(&host.window, std::make_shared<SqlBloc>(nullptr, hooks));
        LabelEditorConfigController &c = host.controller();
        c.addBarCodeElement();
        const ElementWidgetPtr view = c.getElementList().last();
        DataSource link = m_db.source();
        link.cellValue = QStringLiteral("Zavur Ivuraruz");
        auto &barcode = dynamic_cast<BarCodeConfigController &>(view->controller());
        barcode.setValue(barcode.config()->copyWith({.dataSourceList = QList<DataSource>{link}}));
        auto *panel = host.select<EditorBarcodeElementWidget>({view});
        QVERIFY(panel);
        auto *block = panel->findChild<EditorDataSourceElementWidget *>();
        QVERIFY(block);
        QCOMPARE(block->connectionField()->text(), QStringLiteral("127.0.0.1/element_links"));

        block->openCellPicker();
        SqlSelectDataView *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = qobject_cast<SqlSelectDataView *>(
                                      OverlayDialog::view(OverlayDialog::openTags().value(
                                          OverlayDialog::openTags().size() - 1))))
                                     != nullptr,
                                 15000);
        QCOMPARE(asked, 1);
        QTRY_COMPARE_WITH_TIMEOUT(picker->sheets(), (QStringList{"goods", "shelves"}), 15000);
        picker->pressSheet(0);
        QTRY_COMPARE_WITH_TIMEOUT(picker->columns(), (QStringList{"name", "bar code"}), 15000);
        QTRY_VERIFY(!picker->isLoading());
        picker->pressColumn(1);

        const auto source = [&] { return barcode.config()->dataSourceList.value(0); };
        QTRY_COMPARE_WITH_TIMEOUT(source().cellValue, QStringLiteral("6901234567892"), 15000);
        QCOMPARE(source().columnName, QStringLiteral("bar code"));
        // Kept with the design for the print preview; nothing runs it here.
        QCOMPARE(source().querySql, link.connectionStr + QStringLiteral(",bar code"));
        QVERIFY(!source().querySql.contains(m_db.password));
    }
};

QTEST_MAIN(SqlElementLinksTest)
#include "tst_sql_element_links.moc"
