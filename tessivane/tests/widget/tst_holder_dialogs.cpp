/*
 * Qt Test cases for dialog holders: TipDialog, ProgressDialog and OperationDialog each own one
 * tagged overlay, show it again in place with new content and close it by that tag. The file also
 * covers DialogWithTag, whose show returns a future settled by dismiss, and provider lookup from
 * an overlay view. A fresh host window per case comes from init, and cleanup closes every overlay
 * before dropping the host. Cases check both the holder's own isShowing and OverlayDialog's
 * registry of open tags, and reach named children through inOverlay.
 */
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_message.h"
#include "widget/dialog_with_tag.h"
#include "widget/operation_dialog.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/tip_dialog.h"
#include "widget_test_util.h"

#include "common/bloc.h"
#include "common/provider.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace tessivane;
using namespace widget_test;

namespace {

// Result type carried through the dialog's future; the cases compare only its name.
struct Picked
{
    QString name;
};

/// A dialog of the printer kind, returning a picked record.
class PickDialog final : public DialogWithTag<Picked>
{
public:
    using DialogWithTag::DialogWithTag;
    // Returns the dialog itself as the overlay view, sized 200 by 100.
    QWidget *dialog(QWidget *) override
    {
        resize(200, 100);
        return this;
    }
};

} // namespace

class HolderDialogsTest : public QObject
{
    Q_OBJECT

private:
    // Host window for one case, recreated in init and released in cleanup after all overlays
    // close.
    std::unique_ptr<QWidget> m_host;

private Q_SLOTS:
    void init() { m_host.reset(makeHostWindow()); }
    void cleanup()
    {
        closeAllOverlays();
        m_host.reset();
    }

    // Showing a tip that is already shown reuses its overlay. The open tags stay the single tip
    // tag, the message label takes the new text, and the operation caption set once persists.
    void tipShownTwiceUpdatesInPlace()
    {
        TipDialog tip(m_host.get());
        tip.setText(QStringLiteral("first error"));
        tip.setOperation(QStringLiteral("OK"));
        tip.show();
        QVERIFY(tip.isShowing());
        QCOMPARE(OverlayDialog::openTags(), QStringList{tip.tag()});
        QCOMPARE(inOverlay<DialogMessage>(tip.tag(), "message")->text(), QStringLiteral("first error"));

        tip.setText(QStringLiteral("second error"));
        tip.show();
        QCOMPARE(OverlayDialog::openTags(), QStringList{tip.tag()});
        QCOMPARE(inOverlay<DialogMessage>(tip.tag(), "message")->text(), QStringLiteral("second error"));
        QCOMPARE(inOverlay<ButtonPrimaryWidget>(tip.tag(), "operation")->text(), QStringLiteral("OK"));
    }

    // dismiss closes by tag and may be called again without effect. The next show opens the
    // overlay again under the same tag, and the operation button then closes it, leaving no
    // overlay open.
    void tipClosesByTagAndOpensAfresh()
    {
        TipDialog tip(m_host.get());
        const QString tag = tip.tag();
        tip.setText(QStringLiteral("once"));
        tip.show();
        tip.dismiss();
        QVERIFY(!tip.isShowing());
        QVERIFY(!OverlayDialog::isShowing(tag));
        tip.dismiss(); // closing a closed dialog does nothing

        tip.setText(QStringLiteral("again"));
        tip.show();
        QCOMPARE(tip.tag(), tag);
        QVERIFY(OverlayDialog::view(tag) != nullptr);
        QCOMPARE(inOverlay<DialogMessage>(tag, "message")->text(), QStringLiteral("again"));

        // Its button closes it by the same tag.
        click(inOverlay<QWidget>(tag, "operation"));
        QVERIFY(!tip.isShowing());
        QVERIFY(OverlayDialog::openTags().isEmpty());
    }

    // Neither a mask click nor Back closes any of the three holders, so all three tags stay open.
    void holdersStayOpenOnBackAndMask()
    {
        TipDialog tip(m_host.get());
        ProgressDialog progress(m_host.get());
        OperationDialog operation(m_host.get());
        tip.show();
        progress.show();
        operation.show();
        for (const QString &tag : {tip.tag(), progress.tag(), operation.tag()}) {
            clickMask(tag);
            pressBack(tag);
        }
        QVERIFY(tip.isShowing());
        QVERIFY(progress.isShowing());
        QVERIFY(operation.isShowing());
        QCOMPARE(OverlayDialog::openTags().size(), 3);
    }

    // The same QLabel pointer is checked across every show, so the text is updated in place and an
    // empty text only hides the label.
    void progressTextInPlace()
    {
        ProgressDialog progress(m_host.get());
        progress.show(); // no text: the animation alone
        auto *label = inOverlay<QLabel>(progress.tag(), "text");
        QVERIFY(label != nullptr);
        QVERIFY(label->isHidden());
        progress.setText(QStringLiteral("Saving..."));
        progress.show();
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Saving..."));
        progress.setText(QString());
        progress.show();
        QVERIFY(label->isHidden());
        QCOMPARE(OverlayDialog::openTags(), QStringList{progress.tag()});
        progress.dismiss();
        QVERIFY(!progress.isShowing());
    }

    // A text longer than the box widens it, so a percentage at its end stays whole; a very long
    // one is cut at the widest box.
    void progressTextKeepsItsEnd()
    {
        // A short text fits as given. A 200 character one must end in the Unicode ellipsis, and
        // its overlay must stay narrower than the host.
        ProgressDialog progress(m_host.get());
        progress.setText(QStringLiteral("Downloading (45%)"));
        progress.show();
        auto *label = inOverlay<QLabel>(progress.tag(), "text");
        QCOMPARE(label->text(), QStringLiteral("Downloading (45%)"));
        progress.setText(QString(200, QLatin1Char('x')));
        progress.show();
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(OverlayDialog::view(progress.tag())->width() < m_host->width());
    }

    // A wait that becomes cancellable while its overlay shows (a print starting on its pages)
    // gains the Cancel button in that overlay, taller for it, and the button does what was set
    // last; taking the action away takes the button away.
    void progressCancelComesAndGoesInPlace()
    {
        ProgressDialog progress(m_host.get());
        progress.show();
        const QString tag = progress.tag();
        auto *cancel = inOverlay<QWidget>(tag, "cancel");
        QVERIFY(cancel != nullptr);
        QVERIFY(cancel->isHidden());
        // Height without the cancel button, kept to compare after the button appears and after it
        // goes.
        const int plainHeight = OverlayDialog::view(tag)->height();
        int pressed = 0;
        progress.setCancel([&pressed] { ++pressed; });
        progress.setText(QStringLiteral("Pages prepared 1 / 300"));
        progress.show();
        QCOMPARE(OverlayDialog::openTags(), QStringList{tag});
        QVERIFY(!cancel->isHidden());
        QVERIFY(OverlayDialog::view(tag)->height() > plainHeight);
        // Pressing cancel runs the action but leaves the progress overlay open; closing stays with
        // the holder.
        click(cancel);
        QCOMPARE(pressed, 1);
        QVERIFY(progress.isShowing());
        // An empty function takes the button away at the next show.
        progress.setCancel({});
        progress.show();
        QVERIFY(cancel->isHidden());
        QCOMPARE(OverlayDialog::view(tag)->height(), plainHeight);
    }

    // Both operation buttons close the overlay before their action runs, as the "open=0" entries
    // show. After the right button closes it, show opens it again, and setText followed by show
    // updates the message.
    void operationButtonsCloseThenAct()
    {
        OperationDialog operation(m_host.get());
        QStringList log;
        const QString tag = operation.tag();
        operation.setText(QStringLiteral("Could not prepare"));
        operation.setOperationL(QStringLiteral("Exit"), [&] {
            log.append(QStringLiteral("left open=%1").arg(OverlayDialog::isShowing(tag)));
        });
        operation.setOperationR(QStringLiteral("Retry"), [&] {
            log.append(QStringLiteral("right open=%1").arg(OverlayDialog::isShowing(tag)));
        });
        operation.show();
        QCOMPARE(inOverlay<ButtonLineWidget>(tag, "left")->text(), QStringLiteral("Exit"));
        click(inOverlay<QWidget>(tag, "right"));
        operation.show();
        operation.setText(QStringLiteral("still failing"));
        operation.show();
        QCOMPARE(inOverlay<DialogMessage>(tag, "message")->text(), QStringLiteral("still failing"));
        click(inOverlay<QWidget>(tag, "left"));
        QCOMPARE(log, (QStringList{"right open=0", "left open=0"}));
    }

    // Destroying a holder closes its overlay, so the tag is copied out before the ProgressDialog
    // leaves its scope.
    void holderGoneClosesItsDialog()
    {
        QString tag;
        {
            ProgressDialog progress(m_host.get());
            progress.show();
            tag = progress.tag();
            QVERIFY(OverlayDialog::isShowing(tag));
        }
        QVERIFY(!OverlayDialog::isShowing(tag));
    }

    void taggedDialogResult_data()
    {
        QTest::addColumn<bool>("withResult");
        QTest::newRow("picked") << true;
        QTest::newRow("closed without a choice") << false;
    }

    // The future settles only on dismiss: with a value when one is passed and as an empty optional
    // otherwise. A mask click and Back leave it pending. Dismissing by tag closes this dialog even
    // with a tip shown above it, and the tip stays open.
    void taggedDialogResult()
    {
        QFETCH(bool, withResult);
        auto *dialog = new PickDialog(OverlayDialog::newTag());
        QFuture<std::optional<Picked>> future = dialog->show(m_host.get());
        QVERIFY(OverlayDialog::isShowing(dialog->tag()));
        clickMask(dialog->tag());
        pressBack(dialog->tag());
        QVERIFY(!future.isFinished());
        // Closed by tag even when another dialog lies above it.
        TipDialog tip(m_host.get());
        tip.show();
        if (withResult) {
            dialog->dismiss(Picked{QStringLiteral("P1")});
        } else {
            dialog->dismiss();
        }
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().has_value(), withResult);
        if (withResult) {
            QCOMPARE(future.result()->name, QStringLiteral("P1"));
        }
        QVERIFY(tip.isShowing());
    }

    void dialogFindsTheOpenersStateMachines()
    {
        // A view shown for a screen looks up what the screen's route provides.
        auto *screen = new QWidget(m_host.get());
        // The provider scope on the screen widget offers a shared QString. Passing the screen as
        // the opener lets read<QString> on the parentless view find that value.
        ProviderScope::attach(screen)->provideValue(std::make_shared<QString>(QStringLiteral("route")));
        auto *view = new QWidget;
        const QString tag = OverlayDialog::newTag();
        OverlayDialog::show(tag, view, {}, screen);
        QCOMPARE(read<QString>(view), QStringLiteral("route"));
        OverlayDialog::dismiss(tag);
    }
};

// Generates main for this test object; the .moc include provides the meta-object code for the
// class defined here.
QTEST_MAIN(HolderDialogsTest)
#include "tst_holder_dialogs.moc"
