/*
 * Tests the notices raised through ToastHolder and the plain toasts of OverlayDialog. Each test
 * builds a host window, raises notices, and reads them back through
 * OverlayDialog::floatingWindows(). The checks cover four things. Two notices stack without
 * overlapping, and each closes on its own no sooner than ToastHolder::kShowMs. A notice survives
 * deletion of the widget it was raised for. A notice over an open dialog is centred, stacked above
 * it and ignores the mouse. Plain toasts are shown one after another instead of together.
 */
#include "widget/overlay_dialog.h"
#include "widget/toast_holder.h"
#include "widget_test_util.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace tessivane;
using namespace widget_test;

class ToastHolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticesDoNotReplaceEachOther()
    {
        // Held by unique_ptr, so the host and everything parented to it are destroyed when the
        // test returns.
        std::unique_ptr<QWidget> host(makeHostWindow());
        QElapsedTimer clock;
        clock.start();
        // A notice's time starts inside the call, so the moment before it is the earliest it
        // can have started: on a busy machine the call itself can take a while.
        const qint64 firstShown = clock.elapsed();
        ToastHolder::success(QStringLiteral("Saved"));
        QPointer<QWidget> first = OverlayDialog::floatingWindows().value(0);
        // The wait keeps the first notice open while the second arrives, and gives the two notices
        // start times that can be ordered.
        QTest::qWait(800);
        const qint64 secondShown = clock.elapsed();
        ToastHolder::success(QStringLiteral("Copied"));
        QCOMPARE(OverlayDialog::floatingWindows().size(), 2);
        QPointer<QWidget> second = OverlayDialog::floatingWindows().value(1);
        QVERIFY(first && second && first != second);
        QVERIFY(!first->geometry().intersects(second->geometry())); // both can be read
        qint64 firstGone = -1;
        qint64 secondGone = -1;
        // The lambdas write into locals by reference. They fire while those locals still exist,
        // because the QTRY wait below does not return until both windows are destroyed.
        connect(first, &QObject::destroyed, this, [&] { firstGone = clock.elapsed(); });
        connect(second, &QObject::destroyed, this, [&] { secondGone = clock.elapsed(); });
        // Each closes by itself, 2.5 seconds after its own start at the earliest.
        QTRY_VERIFY_WITH_TIMEOUT(firstGone >= 0 && secondGone >= 0, 8000);
        // The bound holds even if the call was slow. If success() took 30 ms, the notice started
        // at firstShown + 30 and closed no sooner than firstShown + 30 + kShowMs, so the
        // difference is still at least kShowMs.
        QVERIFY(firstGone - firstShown >= ToastHolder::kShowMs);
        QVERIFY(secondGone - secondShown >= ToastHolder::kShowMs);
        QVERIFY(firstGone < secondGone);
    }

    void noticeOutlivesItsScreen()
    {
        std::unique_ptr<QWidget> host(makeHostWindow());
        auto *screen = new QWidget(host.get());
        ToastHolder::warn(QStringLiteral("Enter a name"), screen);
        delete screen;
        // There is still one window right after the delete, so the notice was not destroyed along
        // with the widget it was given.
        QCOMPARE(OverlayDialog::floatingWindows().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(OverlayDialog::floatingWindows().size(), 0, 4000);
    }

    void noticeAboveAnOpenDialogTakesNoInput()
    {
        std::unique_ptr<QWidget> host(makeHostWindow());
        auto *view = new QWidget;
        view->resize(200, 100);
        const QString tag = OverlayDialog::newTag();
        // Shows the view as a dialog in the host under a fresh tag. The tag is needed again for
        // dismiss() at the end.
        OverlayDialog::show(tag, view, {}, host.get());
        ToastHolder::error(QStringLiteral("Failed"));
        QWidget *notice = OverlayDialog::floatingWindows().value(0);
        QVERIFY(notice != nullptr);
        // With this attribute, clicks pass through the notice to the dialog under it.
        QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
        // In the window, above the dialog.
        QCOMPARE(notice->parentWidget(), host.get());
        // For widgets, QObject::children() follows stacking order, and a raised widget moves to
        // the end. A larger index therefore means the notice is drawn above the dialog's
        // container.
        QVERIFY(host->children().indexOf(notice) > host->children().indexOf(view->parentWidget()));
        // Centred over the window.
        QVERIFY((notice->geometry().center() - host->rect().center()).manhattanLength() <= 2);
        // Closes the dialog so it does not outlive this test.
        OverlayDialog::dismiss(tag);
    }

    void plainToastsTakeTurns()
    {
        std::unique_ptr<QWidget> host(makeHostWindow());
        OverlayDialog::showToast(QStringLiteral("first"));
        OverlayDialog::showToast(QStringLiteral("second"));
        QCOMPARE(OverlayDialog::floatingWindows().size(), 1);
        QCOMPARE(OverlayDialog::floatingWindows().value(0)->findChild<QLabel *>()->text(), QStringLiteral("first"));
        // isEmpty() is checked first because between two toasts the list can be empty, and last()
        // must not be called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!OverlayDialog::floatingWindows().isEmpty()
                                     && OverlayDialog::floatingWindows().last()->findChild<QLabel *>()->text()
                                            == QLatin1String("second"),
                                 3500);
        // The second toast also closes by itself, leaving no floating windows.
        QTRY_COMPARE_WITH_TIMEOUT(OverlayDialog::floatingWindows().size(), 0, 3500);
    }
};

QTEST_MAIN(ToastHolderTest)
#include "tst_toast_holder.moc"
