/*
 * Tests the popup dialogs opened as overlays. It checks which sort rows each SortDialogType offers
 * and which row a SortType selects. It also checks where the PopupMenuPanel hangs under its button
 * and how its rows are tinted, what the unit popup hands back, and when MoveFileDialog calls back
 * with a folder. initTestCase loads the Chinese locale once, so captions are compared through
 * S::current(). Each test gets a new host window with an anchor button, and cleanup closes every
 * overlay before destroying the host.
 */
#include "generated/l10n.h"
#include "widget/move_file_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/sort_dialog.h"
#include "widget/template_unit_dialog.h"
#include "widget/widget_colors.h"
#include "widget_test_util.h"

#include <QPushButton>
#include <QTest>

using namespace tessivane;
using namespace widget_test;

// Registered so the enums can be data columns read with QFETCH.
Q_DECLARE_METATYPE(tessivane::SortDialogType)
Q_DECLARE_METATYPE(tessivane::SortType)

namespace {
// A minimal item type for the MoveFileDialog template: an id to hand back and a name to show.
struct Folder
{
    qint64 id = 0;
    QString name;
};

/// The background at the left end of a row (no caption there), as drawn over its panel.
QColor rowBackground(QWidget *row)
{
    // The parent is grabbed over the row's rectangle, so the colour read is the row as composited
    // over its panel, tint alpha included.
    return row->parentWidget()->grab(row->geometry()).toImage().pixelColor(2, row->height() / 2);
}
} // namespace

class PopupsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_host;
    QPushButton *m_anchor = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The design's widths fit the Chinese captions.
        S::load(intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans")));
    }

    void init()
    {
        m_host.reset(makeHostWindow());
        m_anchor = new QPushButton(QStringLiteral("Sort"), m_host.get());
        // The popup's position is checked against this button's global rectangle.
        m_anchor->setGeometry(300, 60, 80, 28);
        m_anchor->show();
    }
    void cleanup()
    {
        // Overlays are closed first, while the host they live in still exists.
        closeAllOverlays();
        m_host.reset();
    }

    // SortType::SizeAsc is not among the file rows, so it falls back to row 0, the default order.
    void selectedRow_data()
    {
        QTest::addColumn<SortDialogType>("dialogType");
        QTest::addColumn<SortType>("sortType");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("template by size, large first")
            << SortDialogType::Template << SortType::SizeDesc << 4 << S::current().sort_size_big_small();
        QTest::newRow("file default") << SortDialogType::File << SortType::DefaultOrder << 0 << S::current().sort_default();
        QTest::newRow("file by date") << SortDialogType::File << SortType::DataDesc << 4 << S::current().sort_date_desc();
        QTest::newRow("order the file set lacks")
            << SortDialogType::File << SortType::SizeAsc << 0 << S::current().sort_default();
        QTest::newRow("units") << SortDialogType::TemplateUnit << SortType::Inch << 1 << QStringLiteral("inch");
    }

    void selectedRow()
    {
        QFETCH(SortDialogType, dialogType);
        QFETCH(SortType, sortType);
        QFETCH(int, selected);
        QFETCH(QString, caption);
        const QList<SortModel> rows = SortDialog::rows(dialogType);
        // The unit dialog has two rows (mm, inch); both sort sets have five.
        QCOMPARE(rows.size(), dialogType == SortDialogType::TemplateUnit ? 2 : 5);
        const int index = SortDialog::selectedIndex(rows, sortType);
        QCOMPARE(index, selected);
        QCOMPARE(rows.at(index).name, caption);
    }

    void choosingARowCallsBackAndCloses()
    {
        const QString tag = OverlayDialog::newTag();
        QList<SortModel> chosen;
        SortDialog(tag, SortDialogType::Template, SortType::SizeDesc,
                   [&](const SortModel &model) { chosen.append(model); })
            .show(m_anchor);
        auto *panel = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(tag));
        QVERIFY(panel != nullptr);
        // Hangs below its button, centred under it, 83 wide and 5 rows of 30 plus 10 high.
        const QRect shown(panel->mapToGlobal(QPoint(PopupMenuPanel::kShadow, PopupMenuPanel::kShadow)),
                          panel->size() - QSize(2 * PopupMenuPanel::kShadow, 2 * PopupMenuPanel::kShadow));
        QCOMPARE(shown.size(), QSize(83, 160));
        const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        QCOMPARE(shown.top(), anchor.top() + anchor.height());
        // A tolerance of one pixel allows for rounding when centring.
        QVERIFY(std::abs(shown.center().x() - anchor.center().x()) <= 1);
        QCOMPARE(rowBackground(panel->row(4)), WidgetColors::selected());
        QCOMPARE(rowBackground(panel->row(0)), QColor(Qt::white));

        // Back does not close the popup; only choosing a row, or the mask in the next test, does.
        pressBack(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        click(panel->row(1));
        // Row 1 of the template set is name A-Z, handed back as its caption and type.
        QCOMPARE(chosen, (QList<SortModel>{{S::current().sort_name_az(), SortType::NameAsc}}));
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void hoveredSelectedRowIsHalfTinted()
    {
        const QString tag = OverlayDialog::newTag();
        SortDialog(tag, SortDialogType::File, SortType::DefaultOrder, {}).show(m_anchor);
        auto *panel = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(tag));
        QWidget *selected = panel->row(0);
        // Sent straight to the row, so hover is simulated without moving the real cursor.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(selected, &enter);
        QColor half = WidgetColors::selected();
        half.setAlphaF(0.5f);
        const QColor over = rowBackground(selected);
        // Half of the tint over the white panel.
        QVERIFY(std::abs(over.red() - (255 + half.red()) / 2) <= 1);
        QVERIFY(std::abs(over.green() - (255 + half.green()) / 2) <= 1);
        QVERIFY(std::abs(over.blue() - (255 + half.blue()) / 2) <= 1);
        clickMask(tag);
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void unitPopup()
    {
        const QString tag = OverlayDialog::newTag();
        QList<TemplateUnit> chosen;
        TemplateUnitDialog(tag, TemplateUnit::Inch, [&](TemplateUnit unit) { chosen.append(unit); })
            .show(m_anchor);
        auto *panel = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(tag));
        // Two rows of 30 plus 10 gives 70.
        QCOMPARE(panel->size() - QSize(2 * PopupMenuPanel::kShadow, 2 * PopupMenuPanel::kShadow), QSize(83, 70));
        QCOMPARE(rowBackground(panel->row(1)), WidgetColors::selected());
        QCOMPARE(rowBackground(panel->row(0)), QColor(Qt::white));
        click(panel->row(0));
        QVERIFY(chosen == QList<TemplateUnit>{TemplateUnit::Mm});
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void moveFileHandsBackTheChosenFolder_data()
    {
        QTest::addColumn<int>("tapped");
        QTest::addColumn<qint64>("folderId");
        // -1 taps nothing, so save returns the first folder (id 11); tapping row 2 returns id 33.
        QTest::newRow("untouched list gives the first folder") << -1 << qint64(11);
        QTest::newRow("tapped row") << 2 << qint64(33);
    }

    void moveFileHandsBackTheChosenFolder()
    {
        QFETCH(int, tapped);
        QFETCH(qint64, folderId);
        const QString tag = OverlayDialog::newTag();
        QList<qint64> saved;
        MoveFileDialog<Folder>({{11, QStringLiteral("Shelf")}, {22, QStringLiteral("Cables")}, {33, QStringLiteral("Spare")}},
                               [&](const Folder &folder) {
                                   // The dialog must already be closed when the callback runs.
                                   QVERIFY(!OverlayDialog::isShowing(tag)); // closed first
                                   saved.append(folder.id);
                               },
                               tag)
            .show(m_host.get());
        pressBack(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        if (tapped >= 0) {
            click(inOverlay<QWidget>(tag, QStringLiteral("folder%1").arg(tapped)));
        }
        click(inOverlay<QWidget>(tag, "save"));
        QCOMPARE(saved, QList<qint64>{folderId});
    }

    void moveFileClosesWithoutCall_data()
    {
        QTest::addColumn<QString>("how");
        // The close and cancel rows name child widgets that are clicked; the mask row clicks
        // outside the dialog instead.
        QTest::newRow("close mark") << "close";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("mask") << "mask";
    }

    void moveFileClosesWithoutCall()
    {
        QFETCH(QString, how);
        const QString tag = OverlayDialog::newTag();
        int saves = 0;
        MoveFileDialog<Folder>({{1, QStringLiteral("Shelf")}}, [&](const Folder &) { ++saves; }, tag)
            .show(m_host.get());
        if (how == QLatin1String("mask")) {
            clickMask(tag);
        } else {
            click(inOverlay<QWidget>(tag, how));
        }
        QVERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(saves, 0);
    }

    void moveFileWithNoFolders()
    {
        const QString tag = OverlayDialog::newTag();
        int saves = 0;
        // With no folders, save only closes the dialog; there is nothing to hand back.
        MoveFileDialog<Folder>({}, [&](const Folder &) { ++saves; }, tag).show(m_host.get());
        click(inOverlay<QWidget>(tag, "save"));
        QVERIFY(!OverlayDialog::isShowing(tag));
        QCOMPARE(saves, 0);
    }
};

QTEST_MAIN(PopupsTest)
#include "tst_popups.moc"
