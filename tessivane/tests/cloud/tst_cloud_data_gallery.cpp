// Renders the cloud data page in Chinese and in English to PNG files under
// <build>/tessivane/tests/cloud/gallery/ for looking at: the first folder's files (icons and
// pictures), an empty folder, a search without results, a file's menu and the sort pop-up.
#include "cloud_data_test_util.h"

#include <caption_fit.h>
#include <overlay_capture.h>
#include <widget/formatted_line_edit.h>
#include <widget/search_input_widget.h>

#include <QDir>
#include <QLineEdit>

using namespace tessivane;
using namespace tessivane::cloud_data;
using namespace tessivane::cloud_data::events;
using namespace tessivane::test;

namespace {

// Creates the folder, and any missing parents, on every call, so each save has somewhere to go.
// mkpath's result is not checked, so a failure to create it shows up only as a failed save.
QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class CloudDataGalleryTest : public QObject
{
    Q_OBJECT

    static void saveScene(PortalAppFixture &app, const QString &scene, const QString &language)
    {
        // The wait and the event pass let pending layouts, repaints and just-opened overlays
        // settle before the caption check and the capture.
        QTest::qWait(300);
        QApplication::processEvents();
        VERIFY_CAPTIONS_ON_ONE_LINE(app.app.get());
        // The name is the scene plus the first two letters of the language. "zh_Hans" gives, for
        // example, cloud_data_files_zh.png, and "en" gives cloud_data_files_en.png.
        QVERIFY(test::captureWithOverlays(app.app.get())
                    .save(galleryDir() + QStringLiteral("/%1_%2.png").arg(scene, language.left(2))));
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    // Loads the zh_Hans strings again once all rows have run.
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    void scenes_data()
    {
        // Each row runs scenes() once, so the two rows give ten images: five scenes in two
        // languages.
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }

    void scenes()
    {
        QFETCH(QString, language);
        PortalAppFixture app;
        CloudDataPage *page = cloud_data_test::open(app, language);
        QVERIFY(page);
        auto &bloc = read<CloudDataBloc>(page);
        QListView *list = page->fileList();
        // The pictures of the picture rows have come.
        QTRY_VERIFY_WITH_TIMEOUT(page->fileModel()->picturesWaiting() == 0, 10000);
        saveScene(app, QStringLiteral("cloud_data_files"), language);

        // A file's menu.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, cloud_data_test::moreIconOf(list, 1));
        QTRY_VERIFY(widget_test::topView() != nullptr);
        saveScene(app, QStringLiteral("cloud_data_file_menu"), language);
        // Closes the menu, so the next click reaches the page and the next capture shows only the
        // new pop-up.
        widget_test::closeAllOverlays();

        // The sort pop-up.
        widget_test::click(page->findChild<QWidget *>(QStringLiteral("sort_control")));
        QTRY_VERIFY(widget_test::topView() != nullptr);
        saveScene(app, QStringLiteral("cloud_data_sort"), language);
        widget_test::closeAllOverlays();

        // An empty folder.
        QList<QWidget *> chips = cloud_data_test::chips(page);
        // Three folder chips are expected, and the third one, index 2, is taken as the empty
        // folder.
        QCOMPARE(chips.size(), 3);
        widget_test::click(chips.at(2));
        cloud_data_test::settle(bloc);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(QStringLiteral("cloud_data_empty"))->isVisible(), 10000);
        saveScene(app, QStringLiteral("cloud_data_empty"), language);

        // A search without results.
        auto *search = page->findChild<SearchInputWidget *>(QStringLiteral("cloud_data_search"));
        // The editor gets focus first, so the typed keys and Return go to the search field.
        search->editor()->setFocus();
        QTest::keyClicks(search->editor(), QStringLiteral("nothing like this"));
        QTest::keyClick(search->editor(), Qt::Key_Return);
        cloud_data_test::settle(bloc);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(QStringLiteral("cloud_data_no_result"))->isVisible(), 10000);
        saveScene(app, QStringLiteral("cloud_data_no_result"), language);
    }
};

QTEST_MAIN(CloudDataGalleryTest)
#include "tst_cloud_data_gallery.moc"
