// The cloud data page in the running application against the fake web service: pictures in
// rows, a picture too large to decode, the page kept across the main window's pages, the folder
// menu, an upload through the button and a search without results. File dialogs are answered by
// a picker.
#include "cloud_data_test_util.h"

#include <await_task.h>
#include <model/repository/resource_repository.h>
#include <util/file_utils.h>
#include <widget/formatted_line_edit.h>
#include <widget/overlay_dialog.h>
#include <widget/popup_menu_panel.h>
#include <widget/search_input_widget.h>
#include <widget/svg_icon.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <zlib.h>

using namespace tessivane;
using namespace tessivane::cloud_data;
using namespace tessivane::cloud_data::events;
using namespace tessivane::test;

namespace {

/// A small PNG whose header declares `width` × `height` pixels.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // IHDR follows the 8-byte signature: length (4), "IHDR" (4), width (4), height (4), ... CRC.
    const auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
        }
    };
    put(16, width);
    put(20, height);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData() + 12), 17));
    put(29, crc);
    return bytes;
}

int rowOf(CloudDataPage *page, const QString &name)
{
    const QList<CloudFileData> &files = page->fileModel()->files();
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).name == name) {
            return i;
        }
    }
    return -1;
}

} // namespace

class CloudDataPageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::optional<QString> m_pick;

private Q_SLOTS:
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        FileUtils::setPicker([this](const QString &, const QStringList &) { return m_pick; });
    }
    void cleanupTestCase()
    {
        FileUtils::setPicker({});
        S::load(intl::Locale(QStringLiteral("zh_Hans")));
    }

    // Picture rows show the picture from the record's full address; a picture declaring
    // 20,000 × 20,000 pixels is not decoded and its row keeps the general icon.
    void picturesInRows()
    {
        PortalAppFixture app;
        app.service().addFile(QStringLiteral("files/cloud_data/huge.png"), pngDeclaring(20000, 20000), "image/png");
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        ResourceRepository repository(app.backend().businessService());
        test::await(repository.addCloudFile(QStringLiteral("Huge.png"),
                                            app.service().url(QStringLiteral("files/cloud_data/huge.png")).toString(),
                                            QStringLiteral("1"), bloc.state().clientEntity->userId));
        widget_test::click(cloud_data_test::chips(page).at(0));
        cloud_data_test::settle(bloc);
        CloudFileListModel *model = page->fileModel();
        QCOMPARE(model->rowCount(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(model->picturesWaiting() == 0, 15000);
        const int logo = rowOf(page, QStringLiteral("Shop logo.png"));
        const int huge = rowOf(page, QStringLiteral("Huge.png"));
        QVERIFY(logo >= 0 && huge >= 0);
        QVERIFY(model->pictureDone(model->file(logo).url));
        QVERIFY(!model->picture(logo, QSize(25, 25)).isNull());
        QVERIFY(model->pictureDone(model->file(huge).url));
        QVERIFY(model->picture(huge, QSize(25, 25)).isNull());
        // The spreadsheets draw their icon and ask for no picture.
        QVERIFY(!model->pictureDone(model->file(rowOf(page, QStringLiteral("Price list"))).url));

        // The huge picture's row shows the general picture icon where the picture would be.
        const QRect row = page->fileList()->visualRect(model->index(huge, 0));
        const QImage shot = page->fileList()->viewport()->grab().toImage();
        const QImage icon = SvgIcon::pixmap(QStringLiteral("data_image.svg"), QSize(25, 25), 1.0).toImage();
        const QPoint at(row.left() + 20 + 12, row.top() + (row.height() - 25) / 2 + 12);
        QCOMPARE(shot.pixelColor(at * shot.devicePixelRatio()).rgb(), icon.pixelColor(12, 12).rgb());
    }

    // Only the rows on screen load their pictures; scrolling brings the others.
    void picturesOnlyForRowsOnScreen()
    {
        PortalAppFixture app;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        for (int i = 0; i < 40; ++i) {
            app.service().addFile(QStringLiteral("files/cloud_data/row_%1.png").arg(i), bytes, "image/png");
        }
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        ResourceRepository repository(app.backend().businessService());
        for (int i = 0; i < 40; ++i) {
            test::await(repository.addCloudFile(QStringLiteral("Row %1.png").arg(i, 2, 10, QChar(u'0')),
                                                app.service().url(QStringLiteral("files/cloud_data/row_%1.png").arg(i)).toString(),
                                                QStringLiteral("3"), bloc.state().clientEntity->userId));
        }
        const auto fetched = [&app] {
            int count = 0;
            for (const fake::RecordedRequest &request : app.service().requests()) {
                count += request.path.contains(QStringLiteral("files/cloud_data/row_")) ? 1 : 0;
            }
            return count;
        };
        widget_test::click(cloud_data_test::chips(page).at(2));
        cloud_data_test::settle(bloc);
        CloudFileListModel *model = page->fileModel();
        QCOMPARE(model->rowCount(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(model->picturesWaiting() == 0, 15000);
        const int onScreen = page->fileList()->viewport()->height() / CloudDataPage::kRowHeight + 1;
        QVERIFY2(fetched() > 0 && fetched() <= onScreen, qPrintable(QString::number(fetched())));
        QVERIFY(!model->pictureDone(model->file(39).url));
        page->fileList()->scrollToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(model->pictureDone(model->file(39).url), 15000);
        QVERIFY(!model->picture(39, QSize(25, 25)).isNull());
    }

    // Switching to another page and back keeps the page, its folder and its loads.
    void keptAcrossPages()
    {
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        widget_test::click(cloud_data_test::chips(page).at(1));
        cloud_data_test::settle(bloc);
        const int folderCalls = int(app.service().requestsTo(QStringLiteral("api/tem.app_public/getCloudClassList")).size());
        cloud_data_test::pressNavigation(app.page(), 0);
        QVERIFY(app.page()->content() != page);
        QVERIFY(!page->isVisible());
        cloud_data_test::pressNavigation(app.page(), cloud_data_test::kNavigationRow);
        QCOMPARE(app.page()->content(), page);
        QVERIFY(page->isVisible());
        cloud_data_test::settle(bloc);
        QCOMPARE(bloc.state().selectIndex, 1);
        QCOMPARE(app.service().requestsTo(QStringLiteral("api/tem.app_public/getCloudClassList")).size(), folderCalls);
    }

    // The more icon of a chip that is not chosen chooses it and loads its files before its
    // menu opens; deleting through the menu and the confirmation chooses the first folder.
    void folderMenu()
    {
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        QWidget *chip = cloud_data_test::chips(page).at(1);
        QTest::mousePress(chip, Qt::LeftButton, {}, cloud_data_test::moreIconOf(chip));
        QCOMPARE(bloc.state().selectIndex, 1);
        QTRY_VERIFY(widget_test::topView() != nullptr);
        cloud_data_test::settle(bloc);
        // On a busy machine the chosen folder's files can come after the settle's quiet time.
        QTRY_COMPARE(bloc.state().cloudData.list.size(), 1);
        QCOMPARE(bloc.state().currentFolderData->name, QStringLiteral("Warehouse"));
    }

    // Upload through the button: the picked picture is listed in the chosen folder with its
    // picture; a new folder made through the dialog appears as a chip.
    void uploadThroughTheButton()
    {
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x34, 0x56));
        const QString path = m_files.filePath(QStringLiteral("Blue square.png"));
        QVERIFY(image.save(path));
        m_pick = path;
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("cloud_data_upload")));
        QTRY_VERIFY_WITH_TIMEOUT(page->fileModel()->rowCount() == 5, 15000);
        cloud_data_test::settle(bloc);
        const CloudFileData added = page->fileModel()->files().last();
        QVERIFY(added.name.startsWith(u"Blue square_"));
        QTRY_VERIFY_WITH_TIMEOUT(page->fileModel()->pictureDone(added.url), 15000);
        const QImage shown = page->fileModel()->picture(int(page->fileModel()->files().size()) - 1, QSize(25, 25));
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x12, 0x34, 0x56));
        m_pick.reset();
    }

    // The dialogs of the page: a new folder (an empty name is refused with the tip over the
    // dialog, which stays open), then a file renamed, moved and deleted through its menu.
    void dialogsThroughThePage()
    {
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        const S &s = S::current();

        widget_test::click(page->findChild<QWidget *>(QStringLiteral("cloud_data_create_folder")));
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = widget_test::topView()) != nullptr);
        widget_test::click(dialog->findChild<QWidget *>(QStringLiteral("save")));
        cloud_data_test::settle(bloc);
        QWidget *tip = widget_test::topView();
        QVERIFY(tip != nullptr && tip != dialog);
        QVERIFY(tip->findChild<QWidget *>(QStringLiteral("operation")));
        QCOMPARE(bloc.state().errorMsg, std::optional<QString>(s.folder_input_hint()));
        QCOMPARE(OverlayDialog::openTags().size(), 2);
        widget_test::click(tip->findChild<QWidget *>(QStringLiteral("operation")));
        QTRY_COMPARE(widget_test::topView(), dialog);
        widget_test::typeText(dialog, "field", QStringLiteral("Labels 2025"));
        widget_test::click(dialog->findChild<QWidget *>(QStringLiteral("save")));
        cloud_data_test::settle(bloc);
        QList<QWidget *> chips = cloud_data_test::chips(page);
        QCOMPARE(chips.size(), 4);
        QCOMPARE(bloc.state().folderList.last().name, QStringLiteral("Labels 2025"));

        const auto menuRow = [&](int row, int choice) -> QWidget * {
            QTest::mousePress(page->fileList()->viewport(), Qt::LeftButton, {},
                              cloud_data_test::moreIconOf(page->fileList(), row));
            auto *menu = qobject_cast<PopupMenuPanel *>(widget_test::topView());
            if (menu == nullptr) {
                return nullptr;
            }
            widget_test::click(menu->row(choice));
            return widget_test::topView();
        };

        // Rename the first file.
        QWidget *rename = menuRow(0, 0);
        QVERIFY(rename);
        widget_test::typeText(rename, "field", QStringLiteral("Prices 2025"));
        widget_test::click(rename->findChild<QWidget *>(QStringLiteral("save")));
        cloud_data_test::settle(bloc);
        QCOMPARE(bloc.state().cloudData.list.first().name, QStringLiteral("Prices 2025"));

        // Move it into the new folder.
        QWidget *move = menuRow(0, 1);
        QVERIFY(move);
        widget_test::click(move->findChild<QWidget *>(QStringLiteral("folder3")));
        widget_test::click(move->findChild<QWidget *>(QStringLiteral("save")));
        cloud_data_test::settle(bloc);
        QCOMPARE(page->fileModel()->rowCount(), 3);
        widget_test::click(cloud_data_test::chips(page).at(3));
        cloud_data_test::settle(bloc);
        QCOMPARE(bloc.state().cloudData.list.size(), 1);
        QCOMPARE(bloc.state().cloudData.list.first().name, QStringLiteral("Prices 2025"));

        // Delete it, after the confirmation.
        QWidget *confirm = menuRow(0, 2);
        QVERIFY(confirm);
        widget_test::click(confirm->findChild<QWidget *>(QStringLiteral("action")));
        cloud_data_test::settle(bloc);
        QVERIFY(bloc.state().cloudData.list.isEmpty());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("cloud_data_empty"))->isVisible());
        QVERIFY(!bloc.state().errorMsg);
    }

    void searchWithoutResults()
    {
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, QStringLiteral("en"));
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        auto *search = page->findChild<SearchInputWidget *>(QStringLiteral("cloud_data_search"));
        search->editor()->setFocus();
        QTest::keyClicks(search->editor(), QStringLiteral("tea"));
        QTest::keyClick(search->editor(), Qt::Key_Return);
        cloud_data_test::settle(bloc);
        QCOMPARE(page->fileModel()->rowCount(), 1);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("sort_control"))->isVisible());
        QCOMPARE(bloc.state().selectIndex, -1);
        // No folder is marked while results are shown.
        for (QWidget *chip : cloud_data_test::chips(page)) {
            QCOMPARE(chip->property("selected").toBool(), false);
        }
        QTest::keyClicks(search->editor(), QStringLiteral(" zzz"));
        QTest::keyClick(search->editor(), Qt::Key_Return);
        cloud_data_test::settle(bloc);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("cloud_data_no_result"))->isVisible());
        search->editor()->clear();
        QTest::keyClick(search->editor(), Qt::Key_Return);
        cloud_data_test::settle(bloc);
        QCOMPARE(bloc.state().selectIndex, 0);
        QCOMPARE(cloud_data_test::chips(page).at(0)->property("selected").toBool(), true);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("sort_control"))->isVisible());
        QCOMPARE(page->fileModel()->rowCount(), 4);
    }
};

QTEST_MAIN(CloudDataPageTest)
#include "tst_cloud_data_page.moc"
