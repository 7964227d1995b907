// Elements bound to a column of the private MariaDB server through their data-source block and
// the running editor: the first row's value, the stored query text, and the question asked
// before the label's own server is read.

#include "../editor/property_column_host.h"
#include "../widget/widget_test_util.h"
#include "sql_bloc_scope.h"
#include "sql_test_support.h"

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/utils/work_pool.h>

#include <QLabel>
#include <QSemaphore>
#include <QThreadPool>

#include <feature/editor/view/common/editor_data_source_element_widget.h>
#include <widget/editor_element_combo_box_widget.h>
#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <feature/editor/view/element/editor_barcode_element_widget.h>
#include <feature/editor/view/element/editor_text_element_widget.h>
#include <widget/overlay_dialog.h>
#include <widget/popup_menu_panel.h>
#include <feature/sql/sql_bloc.h>
#include <model/sql/sql_password.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace tessivane::sql;
using namespace tessivane::sql::events;
using namespace tessivane::test;
using namespace zuno::editor;

namespace {

/// A workbook of a header (c0 .. c9) and 100,000 data rows of 10 cells: row r holds "r-0" in
/// its first cell and the number r * 10 + c in cell c of the others.
QByteArray largeWorkbook()
{
    QByteArray rows = "<row r=\"1\">";
    for (int c = 0; c < 10; ++c) {
        rows += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>c" + QByteArray::number(c)
                + "</t></is></c>";
    }
    rows += "</row>";
    for (int r = 1; r <= 100'000; ++r) {
        const QByteArray line = QByteArray::number(r + 1);
        rows += "<row r=\"" + line + "\"><c r=\"A" + line + "\" t=\"inlineStr\"><is><t>" + QByteArray::number(r)
                + "-0</t></is></c>";
        for (int c = 1; c < 10; ++c) {
            rows += "<c r=\"" + QByteArray(1, char('A' + c)) + line + "\"><v>" + QByteArray::number(r * 10 + c)
                    + "</v></c>";
        }
        rows += "</row>";
    }
    XlsxBuilder::Book book;
    book.sheets = {{QStringLiteral("Sheet1"), rows}};
    return XlsxBuilder::workbook(book);
}

/// Every thread of the work pool held on a gate until `release`: work queued there meanwhile
/// waits, work done on the window's thread does not.
class HeldWorkPool
{
public:
    HeldWorkPool()
        : m_threads(zuno::editor::workPool()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            // A held thread gives up only after two minutes, so that a read that waits on the
            // pool from the window's thread fails the test instead of hanging it.
            zuno::editor::workPool()->start([started = m_started, gate = m_gate] {
                started->release();
                gate->tryAcquire(1, 120'000);
            });
        }
    }
    ~HeldWorkPool() { release(); }
    HeldWorkPool(const HeldWorkPool &) = delete;
    HeldWorkPool &operator=(const HeldWorkPool &) = delete;

    /// Waits until every thread is held (earlier work on the pool finishes first).
    bool holding() { return m_started->tryAcquire(m_threads, 60'000); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_gate->release(m_threads);
        }
    }

private:
    const int m_threads;
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

/// Counts the openings of one file, by any thread of any process, from its making on.
class FileOpenings
{
public:
    explicit FileOpenings(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileOpenings()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileOpenings(const FileOpenings &) = delete;
    FileOpenings &operator=(const FileOpenings &) = delete;

    bool watching() const { return m_fd >= 0; }
    /// The openings since the last call: the kernel has queued each one by the time open returns.
    int taken()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; m_fd >= 0 && (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd;
};

QList<DataSource> textSources(const ElementWidgetPtr &view)
{
    return dynamic_cast<TextElementController &>(view->controller()).config()->dataSourceList;
}

/// A text element of `c` with `sources`, given without an undo step.
ElementWidgetPtr addLinkedText(LabelEditorConfigController &c, const QList<DataSource> &sources)
{
    c.addTextElement();
    const ElementWidgetPtr view = c.getElementList().last();
    auto &text = dynamic_cast<TextElementController &>(view->controller());
    text.setValue(text.config()->copyWith({.dataSourceList = sources}));
    return view;
}

} // namespace

class SqlElementLinksTest : public QObject
{
    Q_OBJECT

    sql_test::MariaDb m_db;
    sql_test::Workbooks m_books;

private Q_SLOTS:
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        QVERIFY(m_books.make());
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

    // A damaged workbook chosen in a text element's data-source list says so each time, the
    // same one again and one after a sound one, and leaves the element as it was.
    void damagedWorkbookFromTheConnectionList()
    {
        PropertyColumnHost host(4);
        provideSqlBloc(&host.window, std::make_shared<SqlBloc>(nullptr, SqlHooks{}));
        const DataSource sound = m_books.source(QStringLiteral("fruit.xlsx"));
        const DataSource damaged = m_books.source(QFileInfo(m_books.damagedCopyOf(
            QStringLiteral("fruit.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"))).fileName());
        const DataSource listless = m_books.source(QFileInfo(m_books.damagedCopyOf(
            QStringLiteral("fruit.xlsx"), QStringLiteral("xl/workbook.xml"))).fileName());
        CacheUtil::setCurrentUserConnectSql({sound, damaged, listless});
        const ElementWidgetPtr view = addLinkedText(host.controller(), {sql_test::bound(QString(), QString(), "Zavur")});
        auto *panel = host.select<EditorTextElementWidget>({view});
        QVERIFY(panel);
        auto *block = panel->findChild<EditorDataSourceElementWidget *>();
        QVERIFY(block);
        QStringList &errors = host.fixture.errors;

        const auto choose = [&](const DataSource &connection) {
            block->openConnectionList();
            PopupMenuPanel *list = nullptr;
            QTRY_VERIFY((list = qobject_cast<PopupMenuPanel *>(widget_test::topView())) != nullptr);
            const QString address = DatabaseUtil::getSqlConnectAddress(connection);
            for (int i = 0; i < list->rowCount(); ++i) {
                if (list->row(i)->accessibleName() == address) {
                    QTest::mouseClick(list->row(i), Qt::LeftButton);
                    QTRY_VERIFY(qobject_cast<PopupMenuPanel *>(widget_test::topView()) == nullptr);
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("%1 is not listed").arg(address)));
        };
        const QList<DataSource> before = textSources(view);
        for (const DataSource &connection : {damaged, damaged, listless}) {
            const qsizetype said = errors.size();
            choose(connection);
            QTRY_COMPARE_WITH_TIMEOUT(errors.size(), said + 1, 15000);
            QCOMPARE(errors.last(), S::current().excel_error());
            QCOMPARE(textSources(view), before);
        }
        choose(sound);
        QTRY_COMPARE_WITH_TIMEOUT(textSources(view).value(0).cellValue, QStringLiteral("apple"), 15000);
        QCOMPARE(textSources(view).value(0).columnName, QStringLiteral("name"));
        const QList<DataSource> linked = textSources(view);
        choose(damaged);
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 4, 15000);
        QCOMPARE(textSources(view), linked);
    }

    // The sheet and column picker over a workbook that cannot be read says so each time it
    // is opened: a sheet list that cannot be read, and a sheet whose columns cannot be.
    void damagedWorkbookInThePicker()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        OverlayDialog::setHostWindow(&window);
        DataSource damaged = m_books.source(QFileInfo(m_books.damagedCopyOf(
            QStringLiteral("fruit.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"))).fileName());
        damaged.tableName = QStringLiteral("Sheet1");
        DataSource listless = m_books.source(QFileInfo(m_books.damagedCopyOf(
            QStringLiteral("fruit.xlsx"), QStringLiteral("xl/workbook.xml"))).fileName());
        const auto noticeSaying = [](const QString &text, const QList<QWidget *> &before) {
            for (QWidget *shown : OverlayDialog::floatingWindows()) {
                if (before.contains(shown)) {
                    continue;
                }
                for (const QLabel *label : shown->findChildren<QLabel *>()) {
                    if (label->text() == text) {
                        return true;
                    }
                }
            }
            return false;
        };
        for (const DataSource &source : {damaged, damaged, listless, listless}) {
            const QList<QWidget *> before = OverlayDialog::floatingWindows();
            SqlSelectDataView picker(source, [](const QString &, const QString &) {},
                                     QStringLiteral("picker"), &window);
            await(picker.loadSheetData());
            QTRY_VERIFY(noticeSaying(S::current().excel_error(), before));
            QVERIFY(picker.columns().isEmpty());
            QVERIFY(!picker.isLoading());
        }
        OverlayDialog::setHostWindow(nullptr);
    }

    // A workbook of 100,000 rows chosen for a text element, then a column of it: the sheets,
    // the header and the first value are read off the window's thread. While every thread of
    // the work pool is held, the window's loop keeps turning, the workbook is not even opened
    // and the element keeps its value; once they are let go, the workbook is read and the value
    // arrives.
    void largeWorkbookKeepsTheWindowAnswering()
    {
        const QString file = m_books.path(QStringLiteral("large.xlsx"));
        QVERIFY(XlsxBuilder::write(file, largeWorkbook()));
        FileOpenings openings(file);
        QVERIFY2(openings.watching(), "the openings of the workbook cannot be watched (inotify)");
        PropertyColumnHost host(4);
        provideSqlBloc(&host.window, std::make_shared<SqlBloc>(nullptr, SqlHooks{}));
        const ElementWidgetPtr view = addLinkedText(host.controller(), {sql_test::bound(QString(), QString(), "Zavur")});
        QVERIFY(host.select<EditorTextElementWidget>({view}));
        host.fixture.add(DataSourceIndexChangeEvent{0});

        const auto heldRead = [&](EditorEvent event, const QString &value) {
            openings.taken();
            const QString before = textSources(view).value(0).cellValue;
            HeldWorkPool held;
            QVERIFY(held.holding());
            // A handler runs up to its first wait within `add`: a read on the window's thread
            // is done by then.
            host.fixture.add(std::move(event));
            for (int turn = 0; turn < 3; ++turn) {
                bool turned = false;
                QTimer::singleShot(0, &host.window, [&turned] { turned = true; });
                QTRY_VERIFY(turned);
            }
            QCOMPARE(openings.taken(), 0);
            QCOMPARE(textSources(view).value(0).cellValue, before);
            held.release();
            QTRY_COMPARE_WITH_TIMEOUT(textSources(view).value(0).cellValue, value, 60000);
            QVERIFY(openings.taken() > 0);
        };
        heldRead(SqlConnectChangeEvent{m_books.source(QStringLiteral("large.xlsx"))}, QStringLiteral("1-0"));
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(textSources(view).value(0).tableName, QStringLiteral("Sheet1"));
        QCOMPARE(textSources(view).value(0).columnName, QStringLiteral("c0"));
        heldRead(DatabaseFirstValueEvent{QStringLiteral("Sheet1"), QStringLiteral("c9")}, QStringLiteral("19"));
        QVERIFY(host.fixture.errors.isEmpty());
    }
};

QTEST_MAIN(SqlElementLinksTest)
#include "tst_sql_element_links.moc"
