/*
 * Exercises the template card grid: how many columns a window width gives, where cards sit and how
 * they grow under the pointer, what presses report, the size text, and where previews come from.
 * Previews load either from a local file or from a small HTTP server run inside the test; the
 * server's request count and path log show what was fetched and what came from the loader's cache.
 * That cache lives in a temporary directory set up once before all tests. Several tests compare a
 * changed grid pixel for pixel with one built afresh in the same state, and count paint events and
 * kept card pictures so that only what changed is drawn. The last test checks the link inside the
 * empty-list sentence in two languages.
 */
#include "generated/l10n.h"
#include "widget/network_image_loader.h"
#include "widget/template_empty_widget.h"
#include "widget/template_list_widget.h"
#include "widget/rice_text_widget.h"
#include "widget_test_util.h"

#include <QBuffer>
#include <QCursor>
#include <QPaintEvent>
#include <QScreen>
#include <QPainter>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tessivane;
using namespace widget_test;

namespace {

// A solid 60 by 40 picture of one colour, so a preview can be recognised by sampling a single
// pixel.
QImage picture(QColor colour)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

/// Serves one PNG for every GET on 127.0.0.1, after `delayMs`, and counts the requests (and keeps
/// their paths).
class PictureServer : public QTcpServer
{
public:
    // The PNG bytes are encoded once here and sent unchanged in every reply.
    explicit PictureServer(const QImage &image, int delayMs = 0)
    {
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Each socket keeps its own buffer in a shared pointer captured by its readyRead handler.
        // A request that arrives split across several reads is joined until the blank line ending
        // its headers has come in.
        connect(this, &QTcpServer::newConnection, this, [this, delayMs] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, delayMs] {
                    *received += socket->readAll();
                    const qsizetype end = received->indexOf("\r\n\r\n");
                    if (end < 0) {
                        return;
                    }
                    // The request line and headers are taken out, and the buffer loses them along
                    // with the four-byte separator. Any bytes after them stay for a later request.
                    const QByteArray request = received->left(end);
                    received->remove(0, end + 4);
                    ++requests;
                    // The path is the second word of the request line, such as "/p/17.png" for
                    // "GET /p/17.png HTTP/1.1".
                    paths.append(QString::fromLatin1(request.split(' ').value(1)));
                    // The answer waits delayMs on a timer whose context is the socket, so it is
                    // not sent once the socket has been deleted. The max-age header lets the reply
                    // be cached.
                    QTimer::singleShot(delayMs, socket, [this, socket] {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n"
                                      "Content-Length: " + QByteArray::number(m_png.size()) + "\r\n\r\n");
                        socket->write(m_png);
                    });
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // With no port given the system picks a free one, and address() reads it back through
        // serverPort.
        listen(QHostAddress::LocalHost);
    }
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }

    int requests = 0;
    QStringList paths;

private:
    QByteArray m_png;
};

// Sizes default to "40" by "30" so every card has a size text. An empty address or path means the
// card has no picture from that source.
TemplateData templateNamed(const QString &name, const QString &imageAddress = {}, const QString &localImage = {})
{
    TemplateData data;
    data.name = name;
    data.width = QStringLiteral("40");
    data.height = QStringLiteral("30");
    data.imageAddress = imageAddress;
    data.localImagePath = localImage;
    return data;
}

/// Counts the paint events of a widget and the region they cover.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // Returning false lets every event go on to the widget, so it paints as usual while each
        // paint and its region are counted.
        return false;
    }
};

/// A grid of `count` cards without pictures filling a window of `size`, shown.
TemplateListWidget *shownGrid(QWidget &window, int count, QSize size)
{
    QList<TemplateData> list;
    for (int i = 0; i < count; ++i) {
        list.append(templateNamed(QStringLiteral("card %1").arg(i)));
    }
    window.resize(size);
    // The window owns the grid, and both callbacks are left empty.
    auto *grid = new TemplateListWidget(list, {}, {}, &window);
    grid->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    return grid;
}

/// What the window shows where the grid's viewport is: the pixels kept for the screen, not a
/// fresh rendering.
QImage shownViewport(TemplateListWidget *grid)
{
    QWidget *window = grid->window();
    // Mapping the viewport's origin into the window gives the area to cut out of the whole
    // window's grab.
    const QRect area(grid->viewport()->mapTo(window, QPoint(0, 0)), grid->viewport()->size());
    return window->screen()->grabWindow(window->winId()).toImage().copy(area);
}

/// The colour in the middle of the card's preview square.
QColor previewCentre(TemplateListWidget *grid, int index)
{
    const QRect card = grid->cardRect(index);
    const QImage image = grid->viewport()->grab(card).toImage();
    // The sample point sits half the card width across and half the card width down, the centre of
    // a square as wide as the card at its top.
    return image.pixelColor(card.width() / 2, card.width() / 2);
}

} // namespace

class TemplateListWidgetTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // A new temporary directory holds the loader's disk cache, so no picture cached by an
        // earlier run is found there.
        QVERIFY(m_dir.isValid());
        NetworkImageLoader::instance().setCacheDirectory(m_dir.filePath(QStringLiteral("cache")));
    }

    void columns_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        // 1680 pixels give 8 columns and one pixel less gives 7, so 1680 is where the eighth
        // column begins. A window too narrow for one column still gets 1.
        QTest::newRow("1680 wide") << 1680 << 8;
        QTest::newRow("1679 wide") << 1679 << 7;
        QTest::newRow("narrower than one column") << 150 << 1;
    }

    void columns()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        QWidget window;
        auto *grid = new TemplateListWidget({templateNamed("a"), templateNamed("b")}, {}, {}, &window);
        grid->setGeometry(0, 0, 600, 400);
        window.resize(windowWidth, 500);
        window.show();
        // The grid itself is only 600 wide, yet its column count follows the window's width and
        // matches columnsFor for that width.
        QCOMPARE(grid->columnCount(), columns);
        QCOMPARE(TemplateListWidget::columnsFor(windowWidth), columns);
    }

    void cardsFillTheWidthInProportion()
    {
        QWidget window;
        window.resize(850, 600); // 4 columns
        auto *grid = new TemplateListWidget(
            {templateNamed("a"), templateNamed("b"), templateNamed("c"), templateNamed("d"), templateNamed("e")}, {},
            {}, &window);
        grid->setGeometry(0, 0, 850, 600);
        window.show();
        const int width = grid->viewport()->width();
        // The viewport width, less three 5-pixel gaps, is shared by four columns, and a cell is
        // 245/200 as tall as it is wide. For a viewport 835 wide the cell is (835 - 15) / 4 = 205.
        // Card 0 then rests at (5, 5), sized 195 by 241, because 205 × 245 / 200 = 251.125 is cut
        // to 251 before 10 is taken off.
        const double cell = (width - 3 * 5) / 4.0;
        QCOMPARE(grid->cardRect(0), QRect(5, 5, int(cell) - 10, int(cell / (200.0 / 245.0)) - 10));
        // Card 4 is the first card of the second row. That row starts one cell height plus one gap
        // below the first.
        QCOMPARE(grid->cardRect(4).y(), grid->cardRect(0).y() + int(cell / (200.0 / 245.0) + 5));
        // The card under the pointer fills its cell; the gap between cards belongs to none.
        widget_test::hoverCard(grid, 0);
        QCOMPARE(grid->hoveredIndex(), 0);
        QCOMPARE(grid->cardRect(0), QRect(0, 0, int(cell), int(cell / (200.0 / 245.0))));
        // Two pixels left of card 1's resting corner lies in cell 1's 5-pixel margin, outside card
        // 1's rectangle, and there indexAt finds no card.
        QCOMPARE(grid->indexAt(grid->cardRect(1).topLeft() - QPoint(2, 0)).row(), -1);
        widget_test::hoverCard(grid, 2);
        QCOMPARE(grid->hoveredIndex(), 2);
        // A Leave event sent to the viewport clears the hover, as the pointer leaving would.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(grid->viewport(), &leave);
        QCOMPARE(grid->hoveredIndex(), -1);
    }

    void pressesReportIndexAndPlace()
    {
        QWidget window;
        window.resize(700, 500);
        QStringList log;
        auto *grid = new TemplateListWidget(
            {templateNamed("a"), templateNamed("b")},
            [&](int index, const TemplateTapDetails &details, QWidget *) {
                log.append(QStringLiteral("tap %1 at %2,%3").arg(index).arg(details.localPosition.x()).arg(details.localPosition.y()));
            },
            [&](int index, const TemplateTapDetails &details, QWidget *view) {
                log.append(QStringLiteral("menu %1").arg(index));
                // A menu can be placed beside the card: its place in the view comes with the press.
                QCOMPARE(details.cardRect, qobject_cast<TemplateListWidget *>(view->parentWidget())->cardRect(index));
                // The global position is the press point, meaning the card's corner in the view
                // plus the offset, mapped to the screen.
                QCOMPARE(details.globalPosition.toPoint(), view->mapToGlobal(details.cardRect.topLeft() + QPoint(10, 12)));
            },
            &window);
        grid->setGeometry(0, 0, 700, 500);
        window.show();
        // Reported as the button goes down; a press between cards is nobody's.
        widget_test::pressCard(grid, 1, Qt::LeftButton, QPoint(10, 12));
        widget_test::pressCard(grid, 0, Qt::RightButton, QPoint(10, 12));
        // Three pixels left of card 1 is outside every card, and (20, 480) is a point where no
        // card is, so neither press is reported.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(1).topLeft() - QPoint(3, 0));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 480));
        QCOMPARE(log, (QStringList{"tap 1 at 10,12", "menu 0"}));
    }

    void sizeTexts_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millimetres") << int(TemplateUnit::Mm) << "40" << "30" << QStringLiteral("40mm \u00D7 30mm");
        // The stored figures are divided by 25.4 and shown to three decimals with an apostrophe:
        // 40 / 25.4 = 1.5748 becomes 1.575, and 30 / 25.4 = 1.1811 becomes 1.181.
        QTest::newRow("inches") << int(TemplateUnit::Inch) << "40" << "30" << QStringLiteral("1.575' \u00D7 1.181'");
        // When a figure does not read as a number, both figures are shown as written, with no
        // unit.
        QTest::newRow("inch size that is no number") << int(TemplateUnit::Inch) << "4o" << "30"
                                                     << QStringLiteral("4o \u00D7 30");
    }
    void sizeTexts()
    {
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, shown);
        TemplateData data = templateNamed("sized");
        data.templateUnit = TemplateUnit(unit);
        data.width = width;
        data.height = height;
        TemplateListWidget grid({data}, {}, {});
        QCOMPARE(grid.model()->index(0, 0).data(TemplateListWidget::SizeTextRole).toString(), shown);
    }

    void pictureFromLocalFileWithoutAddress()
    {
        const QString path = m_dir.filePath(QStringLiteral("local.png"));
        QVERIFY(picture(Qt::red).save(path));
        QWidget window;
        window.resize(400, 500);
        auto *grid = new TemplateListWidget({templateNamed("local", {}, path), templateNamed("none")}, {}, {}, &window);
        grid->setGeometry(0, 0, 400, 500);
        window.show();
        // The picture loads asynchronously, so QTRY_COMPARE waits until the card shows the red
        // file.
        QTRY_COMPARE(previewCentre(grid, 0), QColor(Qt::red));
        // Without an address or a file the card keeps its plain square.
        QCOMPARE(previewCentre(grid, 1), QColor(0xFFF5F6F8u));
    }

    void pictureFromTheNetworkIsCached()
    {
        PictureServer server(picture(Qt::blue));
        QVERIFY(server.isListening());
        const QString address = server.address(QStringLiteral("preview.png"));
        // A local file is not looked at when there is an address.
        const QString path = m_dir.filePath(QStringLiteral("other.png"));
        QVERIFY(picture(Qt::red).save(path));
        QWidget window;
        window.resize(400, 500);
        auto *grid = new TemplateListWidget({templateNamed("cloud", address, path)}, {}, {}, &window);
        grid->setGeometry(0, 0, 400, 500);
        window.show();
        QTRY_COMPARE(previewCentre(grid, 0), QColor(Qt::blue));
        // Exactly one request reached the server and the card shows blue, not the red file, so the
        // address took the place of the path.
        QCOMPARE(server.requests, 1);
        // When the same address is given again, the card shows the picture without a second
        // request; it comes from the loader's cache.
        grid->setTemplates({templateNamed("cloud again", address)});
        QTRY_COMPARE(previewCentre(grid, 0), QColor(Qt::blue));
        QCOMPARE(server.requests, 1);
    }

    void previewsOnlyForCardsInView()
    {
        // Replies wait 20 ms while scroll steps wait only 1 ms, so most cards leave the view
        // before their request could be answered.
        PictureServer server(picture(Qt::darkGreen), 20);
        QVERIFY(server.isListening());
        QList<TemplateData> list;
        for (int i = 0; i < 5000; ++i) {
            list.append(templateNamed(QStringLiteral("t%1").arg(i), server.address(QStringLiteral("p/%1.png").arg(i))));
        }
        QWidget window;
        window.resize(1200, 675);
        auto *grid = new TemplateListWidget(list, {}, {}, &window);
        grid->setGeometry(0, 0, 1200, 675);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);

        // Scrolled from top to bottom in jumps of four screens, faster than the server
        // answers: the cards jumped over are never in view and must never be asked for.
        QSet<int> seen;
        QScrollBar *bar = grid->verticalScrollBar();
        while (true) {
            // Every index in view at each stop is recorded. The loop ends once the bar has reached
            // its maximum.
            const auto [first, last] = grid->visibleRange();
            for (int i = first; i <= last; ++i) {
                seen.insert(i);
            }
            if (bar->value() == bar->maximum()) {
                break;
            }
            bar->setValue(bar->value() + bar->pageStep() * 4);
            QTest::qWait(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);
        const auto [first, last] = grid->visibleRange();
        QCOMPARE(last, 4999);

        QVERIFY(server.requests > 0);
        for (const QString &path : std::as_const(server.paths)) {
            // The card index is the file name without its extension, so "/p/17.png" gives 17.
            const int index = path.section(u'/', -1).section(u'.', 0, 0).toInt();
            QVERIFY2(seen.contains(index), qPrintable(path));
        }
        // There are no more requests than cards seen, and fewer than half of the 5000 cards were
        // ever in view.
        QVERIFY(server.requests <= seen.size());
        QVERIFY(seen.size() < list.size() / 2);
        // Pictures far from the view are let go.
        int held = 0;
        for (int i = 0; i < list.size(); ++i) {
            // A card counts as holding its preview when PreviewRole gives a non-null image. At
            // most three views' worth of cards may hold one.
            held += grid->model()->index(i, 0).data(TemplateListWidget::PreviewRole).value<QImage>().isNull() ? 0 : 1;
        }
        QVERIFY2(held <= 3 * (last - first + 1), qPrintable(QString::number(held)));
    }

    void keptCardPictures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("drawnAnew");
        // "nothing" only repaints, so no card picture may be drawn again.
        QTest::newRow("nothing, repainted") << "nothing" << false;
        QTest::newRow("name") << "name" << true;
        QTest::newRow("pointer on the card") << "hover" << true;
        QTest::newRow("window size") << "size" << true;
        QTest::newRow("font") << "font" << true;
        QTest::newRow("language") << "language" << true;
    }

    // Cards are drawn from kept pictures; one that shows something else must look exactly as a
    // grid made afresh in the same state draws it, and one that shows the same is not drawn anew.
    void keptCardPictures()
    {
        QFETCH(QString, change);
        QFETCH(bool, drawnAnew);
        const QString path = m_dir.filePath(QStringLiteral("kept.png"));
        QVERIFY(picture(Qt::darkCyan).save(path));
        QList<TemplateData> list;
        for (int i = 0; i < 12; ++i) {
            list.append(templateNamed(QStringLiteral("card %1").arg(i), {}, path));
        }
        // Builds and shows a grid 400 high at the given width in the window, with no callbacks.
        const auto build = [](QWidget &window, const QList<TemplateData> &templates, int width) {
            window.resize(width, 400);
            auto *grid = new TemplateListWidget(templates, {}, {}, &window);
            grid->setGeometry(0, 0, width, 400);
            window.show();
            return grid;
        };
        QWidget window;
        TemplateListWidget *grid = build(window, list, 650);
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);
        const QImage before = grid->viewport()->grab().toImage();
        // cardPicturesDrawn is a running count of card pictures drawn. A change must raise it
        // exactly when drawnAnew is true.
        const int drawn = grid->cardPicturesDrawn();
        QVERIFY(drawn > 0);

        int width = 650;
        const QString language = QLocale().name();
        const QFont font = grid->font();
        if (change == QLatin1String("name")) {
            list[1].name = QStringLiteral("renamed card");
            grid->setTemplates(list);
            QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);
        } else if (change == QLatin1String("hover")) {
            widget_test::hoverCard(grid, 1);
        } else if (change == QLatin1String("size")) {
            width = 870;
            window.resize(width, 400);
            grid->setGeometry(0, 0, width, 400);
            QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);
        } else if (change == QLatin1String("font")) {
            // The cards set their own text sizes; the style comes from the grid's font.
            QFont italic = font;
            italic.setItalic(true);
            grid->setFont(italic);
        } else if (change == QLatin1String("language")) {
            // The default locale switches to Chinese, or to American English when it is already
            // Chinese, so the language always changes. It is set back right after the grab.
            QLocale::setDefault(QLocale(language.startsWith(u"zh") ? QStringLiteral("en_US") : QStringLiteral("zh_CN")));
        } else {
            grid->viewport()->repaint();
        }
        const QImage after = grid->viewport()->grab().toImage();
        QLocale::setDefault(QLocale(language));
        QCOMPARE(grid->cardPicturesDrawn() > drawn, drawnAnew);

        QWidget freshWindow;
        TemplateListWidget *fresh = build(freshWindow, list, width);
        // The fresh grid takes the changed grid's font so that a font change is matched too.
        fresh->setFont(grid->font());
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(fresh), 20000);
        if (change == QLatin1String("hover")) {
            widget_test::hoverCard(fresh, 1);
        }
        // The changed grid must look exactly like a new one built in the same state.
        QCOMPARE(after, fresh->viewport()->grab().toImage());
        // After a language change the cards are drawn again yet must look as before, so equality
        // is expected for that case and when nothing changed. Every other change alters the
        // pixels.
        QCOMPARE(after == before, !drawnAnew || change == QLatin1String("language"));
    }

    // Scrolled step by step through the whole grid and back, it keeps the pictures of the cards
    // in view and of a row around them, never of the cards it passed.
    void keptCardPicturesStayNearTheView()
    {
        QWidget window;
        TemplateListWidget *grid = shownGrid(window, 400, QSize(1200, 675));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = grid->verticalScrollBar();
        // The bar must scroll more than twenty steps of 120 pixels, so the walk passes many rows.
        QVERIFY(bar->maximum() > 20 * 120);
        const int columns = grid->columnCount();
        int mostKept = 0;
        const auto check = [&] {
            // repaint paints at once, so the kept count is read after the cards now in view have
            // been drawn.
            grid->viewport()->repaint();
            const auto [first, last] = grid->visibleRange();
            // Rows come from the visible indices. With 8 columns, first 16 and last 47 give 31 / 8
            // + 1 = 4 rows, which allows (4 + 2) × 8 = 48 kept pictures: one row above and one
            // below.
            const int rowsInView = (last - first) / columns + 1;
            mostKept = std::max(mostKept, grid->cardPicturesKept());
            QVERIFY2(grid->cardPicturesKept() <= (rowsInView + 2) * columns,
                     qPrintable(QStringLiteral("%1 kept at %2").arg(grid->cardPicturesKept()).arg(bar->value())));
        };
        check();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 120);
            QApplication::processEvents();
            check();
        }
        QCOMPARE(grid->visibleRange().second, 399);
        bar->setValue(0);
        QApplication::processEvents();
        check();
        // At some point at least three rows were kept, and at least 400 pictures were drawn in
        // all, as many as there are cards.
        QVERIFY(mostKept >= 3 * columns);
        QVERIFY(grid->cardPicturesDrawn() >= 400);
    }

    // A scroll step moves the pixels already shown and paints only the strip it uncovers, once;
    // the window then shows what a grid opened at that place shows.
    void scrollStepPaintsOnlyTheUncoveredStrip_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("down") << 120;
        QTest::newRow("up") << -120;
        QTest::newRow("more than a row down") << 400;
    }
    void scrollStepPaintsOnlyTheUncoveredStrip()
    {
        QFETCH(int, step);
        const QSize size(1200, 675);
        QWidget window;
        TemplateListWidget *grid = shownGrid(window, 200, size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The pointer away from the cards: no card grows under it as they move.
        QCursor::setPos(window.mapToGlobal(QPoint(-40, -40)));
        QScrollBar *bar = grid->verticalScrollBar();
        // The grid first moves to 1000 and is painted, and only then is the recorder installed, so
        // it sees only the step's paints.
        bar->setValue(1000);
        QApplication::processEvents();
        grid->viewport()->repaint();

        PaintRecorder recorder(grid->viewport());
        bar->setValue(bar->value() + step);
        // The test waits for the first paint; processEvents then lets any further paint arrive
        // before the count is read.
        QTRY_VERIFY(recorder.paints > 0);
        QApplication::processEvents();
        const QRect viewport = grid->viewport()->rect();
        // Scrolling down uncovers a strip step pixels high at the bottom, and scrolling up one at
        // the top. A step of 400 gives a strip 400 pixels tall, more than a row.
        const QRect strip = step > 0 ? QRect(0, viewport.height() - step, viewport.width(), step)
                                     : QRect(0, 0, viewport.width(), -step);
        QCOMPARE(recorder.paints, 1);
        QCOMPARE(recorder.painted, QRegion(strip));

        QWidget freshWindow;
        TemplateListWidget *fresh = shownGrid(freshWindow, 200, size);
        QVERIFY(QTest::qWaitForWindowExposed(&freshWindow));
        fresh->verticalScrollBar()->setValue(bar->value());
        fresh->viewport()->repaint();
        // The screen pixels of both viewports must match, so the moved pixels plus the new strip
        // equal a full paint of a grid opened there.
        QCOMPARE(shownViewport(grid), shownViewport(fresh));
    }

    void emptyListLink_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("linked");
        // In English the link starts with a capital letter inside the sentence, so it is not
        // found; in Chinese it ends the sentence.
        QTest::newRow("English") << "en" << false;
        QTest::newRow("Chinese") << "zh" << true;
    }

    void emptyListLink()
    {
        QFETCH(QString, language);
        QFETCH(bool, linked);
        // The strings for the case's language are loaded before the empty widget is built, so the
        // sentence is split using them.
        S::load(language == QLatin1String("zh") ? intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans"))
                                                : intl::Locale(QStringLiteral("en")));
        int created = 0;
        TemplateEmptyWidget empty([&] { ++created; });
        auto *sentence = empty.findChild<RiceTextWidget *>(QStringLiteral("sentence"));
        QVERIFY(sentence != nullptr);
        const RiceTextParts &parts = sentence->parts();
        // Joining every part must give back the whole sentence, however it was split.
        QString whole;
        for (const auto &part : parts) {
            whole += part->text;
        }
        QCOMPARE(whole, S::current().home_no_data_create_label());
        if (!linked) {
            // In English the sentence stays a single part, with no link.
            QCOMPARE(parts.size(), 1);
            return;
        }
        // In Chinese it splits into leading text, the link and an empty last part, because the
        // link ends the sentence.
        QCOMPARE(parts.size(), 3);
        const auto *link = dynamic_cast<const ContentLink *>(parts.at(1).get());
        QVERIFY(link != nullptr);
        QCOMPARE(link->text, S::current().home_come_create_label());
        QCOMPARE(parts.at(2)->text, QString());
        // Running the link's action calls the create callback once.
        link->action();
        QCOMPARE(created, 1);
    }
};

QTEST_MAIN(TemplateListWidgetTest)
#include "tst_template_list_widget.moc"
