// The overlay service as a window sees it: an open dialog is a layer inside the window (no
// window of its own), dims and follows it, keeps the keyboard and the window's shortcuts, lets
// the dialog find its opener's state machines and closes with its opener; notices lie above it.

#include "widget/overlay_dialog.h"
#include "widget/toast_holder.h"
#include "widget_test_util.h"

#include "common/provider.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace tessivane;
using namespace widget_test;

namespace {

/// A dialog with two fields.
QWidget *formView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("form"));
    view->setFixedSize(240, 120);
    auto *column = new QVBoxLayout(view);
    for (const char *name : {"first", "second"}) {
        auto *field = new QLineEdit(view);
        field->setObjectName(QString::fromLatin1(name));
        column->addWidget(field);
    }
    return view;
}

/// Something a screen provides to the dialogs it opens.
struct Provided
{
    int value = 0;
};

} // namespace

class OverlayDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_host;
    QLineEdit *m_behind = nullptr;

private Q_SLOTS:
    void init()
    {
        m_host.reset(makeHostWindow());
        m_behind = new QLineEdit(m_host.get());
        m_behind->setObjectName(QStringLiteral("behind"));
        m_behind->move(10, 10);
        m_behind->show();
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        m_behind->setFocus();
    }
    void cleanup()
    {
        closeAllOverlays();
        m_host.reset();
    }

    void aDialogLiesInsideItsWindow()
    {
        const QString tag = OverlayDialog::newTag();
        OverlayDialog::show(tag, formView(), {}, m_behind);
        QWidget *layer = overlayLayer(tag);
        QVERIFY(layer != nullptr);
        QCOMPARE(layer->parentWidget(), m_host.get());
        QCOMPARE(visibleWindows(), QList<QWidget *>{m_host.get()});
        // It covers the window, dimmed, with the dialog in the middle.
        QCOMPARE(layer->geometry(), m_host->rect());
        const QImage picture = m_host->grab().toImage();
        QVERIFY(qGray(picture.pixel(2, 2)) < 200);
        QCOMPARE(OverlayDialog::view(tag)->geometry().center(), layer->rect().center());
        // It follows the window.
        m_host->resize(700, 500);
        QCOMPARE(layer->geometry(), QRect(0, 0, 700, 500));
        QCOMPARE(OverlayDialog::view(tag)->geometry().center(), layer->rect().center());
        // And goes with it.
        bool closed = false;
        OverlayDialog::show(OverlayDialog::newTag(), formView(), {.onDismiss = [&closed] { closed = true; }}, m_behind);
        m_host.reset();
        QVERIFY(closed);
        QVERIFY(OverlayDialog::openTags().isEmpty());
    }

    void theKeyboardStaysInTheDialog()
    {
        const QString tag = OverlayDialog::newTag();
        OverlayDialog::show(tag, formView(), {}, m_behind);
        auto *first = inOverlay<QLineEdit>(tag, "first");
        auto *second = inOverlay<QLineEdit>(tag, "second");
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // Tab goes round the dialog's fields, never to the window behind.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), second);
        // A field behind that asks for the keyboard does not get it.
        m_behind->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        // Closed, the keyboard goes back where it was.
        OverlayDialog::dismiss(tag);
        QCOMPARE(QApplication::focusWidget(), m_behind);
    }

    void theWindowsShortcutsWait()
    {
        int fired = 0;
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_host.get());
        connect(shortcut, &QShortcut::activated, this, [&fired] { ++fired; });
        QTest::keyClick(m_behind, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        const QString tag = OverlayDialog::newTag();
        OverlayDialog::show(tag, formView(), {}, m_behind);
        QTRY_COMPARE(QApplication::focusWidget(), inOverlay<QWidget>(tag, "first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, 1);
        OverlayDialog::dismiss(tag);
        QTest::keyClick(m_behind, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, 2);
    }

    void aDialogFindsWhatItsOpenerProvidesAndClosesWithIt()
    {
        auto *screen = new QWidget(m_host.get());
        ProviderScope::attach(screen)->provideValue(std::make_shared<Provided>(Provided{7}));
        auto *opener = new QPushButton(screen);
        screen->show();
        const QString tag = OverlayDialog::newTag();
        QFuture<std::any> closed = OverlayDialog::show(tag, formView(), {}, opener);
        QCOMPARE(read<Provided>(inOverlay<QWidget>(tag, "second")).value, 7);
        // A dialog opened from the dialog finds it too.
        const QString inner = OverlayDialog::newTag();
        OverlayDialog::show(inner, formView(), {}, inOverlay<QWidget>(tag, "first"));
        QCOMPARE(read<Provided>(OverlayDialog::view(inner)).value, 7);
        QCOMPARE(overlayLayer(inner)->parentWidget(), m_host.get());
        delete screen;
        QVERIFY(closed.isFinished());
        QVERIFY(OverlayDialog::openTags().isEmpty());
    }

    void noticesLieAboveDialogs()
    {
        const QString tag = OverlayDialog::newTag();
        OverlayDialog::show(tag, formView(), {}, m_behind);
        ToastHolder::success(QStringLiteral("Saved"), m_behind);
        QCOMPARE(OverlayDialog::floatingWindows().size(), 1);
        QWidget *notice = OverlayDialog::floatingWindows().first();
        QCOMPARE(notice->parentWidget(), m_host.get());
        QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QObjectList order = m_host->children();
        QVERIFY(order.indexOf(notice) > order.indexOf(overlayLayer(tag)));
        // A dialog opened later still lies below it.
        const QString later = OverlayDialog::newTag();
        OverlayDialog::show(later, formView(), {}, m_behind);
        const QObjectList now = m_host->children();
        QVERIFY(now.indexOf(notice) > now.indexOf(overlayLayer(later)));
    }
};

QTEST_MAIN(OverlayDialogTest)
#include "tst_overlay_dialog.moc"
