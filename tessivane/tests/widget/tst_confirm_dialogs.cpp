/*
 * Qt Test cases for the overlay dialogs: hint confirm, label delete, text input and the action
 * popup menu. Each case opens its dialog over a fresh host window made in init, and cleanup closes
 * every overlay, so no case sees another's dialogs. A dialog is identified by a tag from
 * OverlayDialog::newTag. The widget_test_util helpers find children by object name inside the
 * tagged overlay, click its mask or send Back to it. Callbacks write to local logs, so a case can
 * check which action ran, how often, and whether the dialog was still open when it did.
 */
#include "widget/action_dialog.h"
#include "widget/button_primary_widget.h"
#include "widget/formatted_line_edit.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_dialog.h"
#include "widget/input_text_widget.h"
#include "generated/l10n.h"
#include "widget/label_delete_dialog.h"
#include "widget/popup_menu_panel.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"
#include "widget_test_util.h"

#include <QTest>

using namespace tessivane;
using namespace widget_test;

class ConfirmDialogsTest : public QObject
{
    Q_OBJECT

private:
    // Host window for one case, replaced in init and released in cleanup once the overlays are
    // closed.
    std::unique_ptr<QWidget> m_host;

    /// The caption's colour in `row`: the pixel that stands out most from the background.
    static QColor captionColour(QWidget *row, const QColor &background)
    {
        const QImage image = row->grab().toImage();
        QColor strongest = background;
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The difference is the sum of the absolute channel differences, from 0 to 765.
                // Only a strictly larger value replaces the pick, so on ties the first pixel in
                // row-major order wins, and an image of pure background returns the background
                // itself.
                const int difference = std::abs(pixel.red() - background.red())
                                       + std::abs(pixel.green() - background.green())
                                       + std::abs(pixel.blue() - background.blue());
                if (difference > most) {
                    most = difference;
                    strongest = pixel;
                }
            }
        }
        return strongest;
    }

    // Colours count as near when their summed channel difference is under 60. For example,
    // (200,0,0) and (180,20,10) differ by 20+20+10 = 50 and match.
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
               < 60;
    }

private Q_SLOTS:
    void init() { m_host.reset(makeHostWindow()); }
    // Overlays are closed first, while their host window still exists.
    void cleanup()
    {
        closeAllOverlays();
        m_host.reset();
    }

    // Maps the object name of the control pressed to the one callback expected; the close mark
    // counts as cancel.
    void hintConfirmButtons_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("called");
        QTest::newRow("close mark cancels") << "close" << "cancel";
        QTest::newRow("cancel button") << "cancel" << "cancel";
        QTest::newRow("confirm button") << "action" << "confirm";
    }

    void hintConfirmButtons()
    {
        QFETCH(QString, pressed);
        QFETCH(QString, called);
        QStringList log;
        const QString tag = OverlayDialog::newTag();
        // An entry gains "(open)" if the dialog is still showing, so matching the bare name proves
        // the close happened first.
        auto note = [&](const QString &what) {
            // Each callback runs after the dialog has closed.
            log.append(what + (OverlayDialog::isShowing(tag) ? "(open)" : ""));
        };
        // The temporary dialog object ends with this statement, yet the overlay stays reachable
        // through its tag. With nullopt as the caption, the cancel button shows the localized
        // cancel text.
        HintConfirmDialog(tag, QStringLiteral("Overwrite the existing file"), std::nullopt,
                          [&] { note("cancel"); }, [&] { note("confirm"); })
            .show(m_host.get());
        // Neither a mask click nor Back may close this dialog; both are tried before any button is
        // pressed.
        clickMask(tag);
        pressBack(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        QCOMPARE(inOverlay<QAbstractButton>(tag, "cancel")->text(), S::current().cancel());
        click(inOverlay<QWidget>(tag, pressed));
        QCOMPARE(log, QStringList{called});
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    // A caption given in place of nullopt replaces the cancel button's text, while the action
    // button keeps the localized confirm text.
    void hintConfirmCancelCaption()
    {
        const QString tag = OverlayDialog::newTag();
        HintConfirmDialog(tag, QStringLiteral("Save before leaving?"), QStringLiteral("Abandon"), {}, {})
            .show(m_host.get());
        QCOMPARE(inOverlay<QAbstractButton>(tag, "cancel")->text(), QStringLiteral("Abandon"));
        QCOMPARE(inOverlay<QAbstractButton>(tag, "action")->text(), S::current().confirm());
    }

    void labelDeleteButtons_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("close mark only closes") << "close" << false;
        QTest::newRow("cancel only closes") << "cancel" << false;
        QTest::newRow("delete closes and deletes") << "action" << true;
    }

    // Only the action button runs the delete callback, but every row must leave the dialog closed.
    // An earlier mask click must not close it.
    void labelDeleteButtons()
    {
        QFETCH(QString, pressed);
        QFETCH(bool, deleted);
        int deletions = 0;
        const QString tag = OverlayDialog::newTag();
        LabelDeleteDialog(tag, QStringLiteral("Delete this label?"), [&] { ++deletions; }).show(m_host.get());
        clickMask(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        QCOMPARE(inOverlay<QAbstractButton>(tag, "action")->text(), S::current().delete_());
        click(inOverlay<QWidget>(tag, pressed));
        QCOMPARE(deletions, deleted ? 1 : 0);
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    // An empty name still reaches the save callback but keeps the dialog open, while a non-empty
    // name closes it.
    void inputTextSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("empty name keeps the dialog") << "" << true;
        QTest::newRow("a name closes it") << "Shelf label" << false;
    }

    void inputTextSave()
    {
        QFETCH(QString, text);
        QFETCH(bool, staysOpen);
        // The controller is seeded with the row's text, so pressing save needs no typing.
        TextEditingController controller(text);
        QStringList saved;
        InputTextDialog dialog(&controller, QStringLiteral("Enter a name"),
                               [&](const QString &name) { saved.append(name); },
                               QStringLiteral("Label name"), QStringLiteral("Rename"));
        dialog.show(m_host.get());
        click(inOverlay<QWidget>(dialog.tag(), "save"));
        QCOMPARE(saved, QStringList{text});
        QCOMPARE(OverlayDialog::isShowing(dialog.tag()), staysOpen);
    }

    // Edits go through the controller and its edit callback. Back leaves the dialog open. A mask
    // click closes it without calling save.
    void inputTextEditsAndMask()
    {
        TextEditingController controller(QStringLiteral("Old"));
        QStringList saved;
        QStringList edits;
        InputTextDialog dialog(&controller, {}, [&](const QString &name) { saved.append(name); },
                               QStringLiteral("Folder name"), QStringLiteral("New folder"),
                               [&](const QString &text) { edits.append(text); });
        dialog.show(m_host.get());
        auto *field = inOverlay<InputTextWidget>(dialog.tag(), "field");
        QCOMPARE(field->editor()->text(), QStringLiteral("Old"));
        field->editor()->setFocus();
        // The cursor moves to the end without selecting, so the keystrokes append to "Old" and
        // produce "Older".
        field->editor()->end(false);
        QTest::keyClicks(field->editor(), QStringLiteral("er"));
        QCOMPARE(edits.last(), QStringLiteral("Older"));
        pressBack(dialog.tag());
        QVERIFY(OverlayDialog::isShowing(dialog.tag()));
        clickMask(dialog.tag());
        QVERIFY(!OverlayDialog::isShowing(dialog.tag()));
        QVERIFY(saved.isEmpty());
        QCOMPARE(controller.text(), QStringLiteral("Older")); // the caller keeps the text
    }

    // Unlike the confirm dialogs, a menu row's action runs while the menu is still open, which the
    // log records as "open=1". The menu closes afterwards.
    void actionRunsBeforeClose()
    {
        const QString tag = OverlayDialog::newTag();
        QStringList log;
        ActionDialog(true,
                     {{QStringLiteral("Print"), [&] { log.append(QStringLiteral("print open=%1").arg(OverlayDialog::isShowing(tag))); }},
                      {S::current().delete_(), [&] { log.append(QStringLiteral("delete")); }}},
                     tag)
            .show(m_host->mapToGlobal(QPoint(100, 100)), m_host.get());
        // Back does not close the menu.
        pressBack(tag);
        QVERIFY(OverlayDialog::isShowing(tag));
        auto *panel = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(tag));
        QCOMPARE(panel->rowCount(), 2);
        // The panel carries a shadow margin of kShadow on each side; with it removed, the two-row
        // menu measures 113 by 70.
        QCOMPARE(panel->size() - QSize(2 * PopupMenuPanel::kShadow, 2 * PopupMenuPanel::kShadow),
                 QSize(113, 70));
        click(panel->row(0));
        QCOMPARE(log, QStringList{"print open=1"});
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    // The delete row's caption is drawn in the danger colour on white and other rows in grey.
    // While hovered, the delete row shows the primary colour on the hover background, and a leave
    // event restores the danger colour. A mask click closes the menu.
    void deleteRowIsRedUntilHovered()
    {
        const QString tag = OverlayDialog::newTag();
        // Rows get empty actions because only their captions are examined.
        ActionDialog(false, {{QStringLiteral("Rename"), {}}, {S::current().delete_(), {}}}, tag)
            .show(m_host->mapToGlobal(QPoint(300, 200)), m_host.get());
        auto *panel = qobject_cast<PopupMenuPanel *>(OverlayDialog::view(tag));
        QWidget *remove = panel->row(1);
        QVERIFY(near(captionColour(remove, Qt::white), WidgetColors::danger()));
        QVERIFY(near(captionColour(panel->row(0), Qt::white), WidgetColors::grey()));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(remove, &enter);
        QVERIFY(near(captionColour(remove, WidgetColors::hover()), WidgetColors::primary()));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(remove, &leave);
        QVERIFY(near(captionColour(remove, Qt::white), WidgetColors::danger()));
        clickMask(tag);
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void menuPlacement_data()
    {
        QTest::addColumn<bool>("openRight");
        QTest::newRow("to the right of the pointer") << true;
        QTest::newRow("centred under the pointer") << false;
    }

    // The menu's global top-left is the panel origin moved in by the shadow margin, and its top
    // must sit 10 pixels below the pointer. Opening right puts its left edge at the pointer's x;
    // otherwise its centre must lie within 1 pixel of it.
    void menuPlacement()
    {
        QFETCH(bool, openRight);
        const QString tag = OverlayDialog::newTag();
        const QPoint pointer = m_host->mapToGlobal(QPoint(400, 200));
        ActionDialog(openRight, {{QStringLiteral("Rename"), {}}}, tag).show(pointer, m_host.get());
        QWidget *panel = OverlayDialog::view(tag);
        const QRect menu(panel->mapToGlobal(QPoint(PopupMenuPanel::kShadow, PopupMenuPanel::kShadow)),
                         QSize(ActionDialog::kWidth, 40));
        QCOMPARE(menu.top(), pointer.y() + 10);
        if (openRight) {
            QCOMPARE(menu.left(), pointer.x());
        } else {
            // QRect::center takes right as left + width - 1, so the centre can fall half a pixel
            // short of the true middle; the 1 pixel tolerance absorbs that.
            QVERIFY(std::abs(menu.center().x() - pointer.x()) <= 1);
        }
    }
};

// Generates main for this test object; the .moc include provides the meta-object code for the
// class defined here.
QTEST_MAIN(ConfirmDialogsTest)
#include "tst_confirm_dialogs.moc"
