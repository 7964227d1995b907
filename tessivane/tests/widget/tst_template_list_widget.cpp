#include "generated/l10n.h"
#include "widget/network_image_loader.h"
#include "widget/template_empty_widget.h"
#include "widget/template_list_widget.h"
#include "widget/rice_text_widget.h"

#include <QBuffer>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;

namespace {

QImage picture(QColor colour)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

/// Serves one PNG for every GET on 127.0.0.1 and counts the requests.
class PictureServer : public QTcpServer
{
public:
    explicit PictureServer(const QImage &image)
    {
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n"
                                  "Content-Length: " + QByteArray::number(m_png.size()) + "\r\n\r\n");
                    socket->write(m_png);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    int requests = 0;

private:
    QByteArray m_png;
};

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

/// The colour in the middle of the card's preview square.
QColor previewCentre(QWidget *card)
{
    const QImage image = card->grab().toImage();
    return image.pixelColor(card->width() / 2, card->width() / 2);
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
        QVERIFY(m_dir.isValid());
        NetworkImageLoader::instance().setCacheDirectory(m_dir.filePath(QStringLiteral("cache")));
    }

    void columns_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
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
        const double cell = (width - 3 * 5) / 4.0;
        QWidget *first = grid->card(0);
        QCOMPARE(first->geometry(), QRect(5, 5, int(cell) - 10, int(cell / (200.0 / 245.0)) - 10));
        QCOMPARE(grid->card(4)->y(), grid->card(0)->y() + int(cell / (200.0 / 245.0) + 5));
        // The card under the pointer fills its cell.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(first, &enter);
        QCOMPARE(grid->hoveredIndex(), 0);
        QCOMPARE(first->geometry(), QRect(0, 0, int(cell), int(cell / (200.0 / 245.0))));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(first, &leave);
        QCOMPARE(grid->hoveredIndex(), -1);
    }

    void pressesReportIndexAndPlace()
    {
        QWidget window;
        window.resize(700, 500);
        QStringList log;
        QWidget *placedBeside = nullptr;
        auto *grid = new TemplateListWidget(
            {templateNamed("a"), templateNamed("b")},
            [&](int index, const TemplateTapDetails &details, QWidget *) {
                log.append(QStringLiteral("tap %1 at %2,%3").arg(index).arg(details.localPosition.x()).arg(details.localPosition.y()));
            },
            [&](int index, const TemplateTapDetails &details, QWidget *item) {
                log.append(QStringLiteral("menu %1").arg(index));
                placedBeside = item;
                QCOMPARE(details.globalPosition.toPoint(), item->mapToGlobal(QPoint(10, 12)));
            },
            &window);
        grid->setGeometry(0, 0, 700, 500);
        window.show();
        // Reported as the button goes down.
        QTest::mousePress(grid->card(1), Qt::LeftButton, {}, QPoint(10, 12));
        QTest::mousePress(grid->card(0), Qt::RightButton, {}, QPoint(10, 12));
        QCOMPARE(log, (QStringList{"tap 1 at 10,12", "menu 0"}));
        QCOMPARE(placedBeside, grid->card(0));
    }

    void pictureFromLocalFileWithoutAddress()
    {
        const QString path = m_dir.filePath(QStringLiteral("local.png"));
        QVERIFY(picture(Qt::red).save(path));
        QWidget window;
        window.resize(400, 500);
        auto *grid = new TemplateListWidget({templateNamed("local", {}, path)}, {}, {}, &window);
        grid->setGeometry(0, 0, 400, 500);
        window.show();
        QCOMPARE(previewCentre(grid->card(0)), QColor(Qt::red));
    }

    void pictureFromTheNetworkIsCached()
    {
        PictureServer server(picture(Qt::blue));
        QVERIFY(server.isListening());
        const QString address = QStringLiteral("http://127.0.0.1:%1/preview.png").arg(server.serverPort());
        // A local file is not looked at when there is an address.
        const QString path = m_dir.filePath(QStringLiteral("other.png"));
        QVERIFY(picture(Qt::red).save(path));
        QWidget window;
        window.resize(400, 500);
        auto *grid = new TemplateListWidget({templateNamed("cloud", address, path)}, {}, {}, &window);
        grid->setGeometry(0, 0, 400, 500);
        window.show();
        QTRY_COMPARE(previewCentre(grid->card(0)), QColor(Qt::blue));
        QCOMPARE(server.requests, 1);
        grid->setTemplates({templateNamed("cloud again", address)});
        QTRY_COMPARE(previewCentre(grid->card(0)), QColor(Qt::blue));
        QCOMPARE(server.requests, 1);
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
        S::load(language == QLatin1String("zh") ? intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans"))
                                                : intl::Locale(QStringLiteral("en")));
        int created = 0;
        TemplateEmptyWidget empty([&] { ++created; });
        auto *sentence = empty.findChild<RiceTextWidget *>(QStringLiteral("sentence"));
        QVERIFY(sentence != nullptr);
        const RiceTextParts &parts = sentence->parts();
        QString whole;
        for (const auto &part : parts) {
            whole += part->text;
        }
        QCOMPARE(whole, S::current().home_no_data_create_label());
        if (!linked) {
            QCOMPARE(parts.size(), 1);
            return;
        }
        QCOMPARE(parts.size(), 3);
        const auto *link = dynamic_cast<const ContentLink *>(parts.at(1).get());
        QVERIFY(link != nullptr);
        QCOMPARE(link->text, S::current().home_come_create_label());
        QCOMPARE(parts.at(2)->text, QString());
        link->action();
        QCOMPARE(created, 1);
    }
};

QTEST_MAIN(TemplateListWidgetTest)
#include "tst_template_list_widget.moc"
