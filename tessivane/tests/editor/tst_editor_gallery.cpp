// Renders the editor's dialogs in Chinese and in English to PNG files under
// <build>/tessivane/tests/editor/gallery/ for looking at: the icon picker beside the palette's
// icon tile, with the sample icon library of the fake service. Each scene is checked for what a
// picture shows at once: the card inside the window and every name whole in its row.
#include "icon_picker_host.h"

#include <feature/editor/view/common/editor_element_icon_select_dialog.h>
#include <widget/network_image_loader.h>

#include <overlay_capture.h>

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;

namespace {

QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class EditorGalleryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;

private Q_SLOTS:
    void initTestCase() { NetworkImageLoader::instance().setCacheDirectory(m_cache.path()); }
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    void iconPicker_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh_Hans";
        QTest::newRow("en") << "en";
    }

    void iconPicker()
    {
        QFETCH(QString, language);
        S::load(intl::Locale(language));
        EditorFixture fixture;
        fixture.start(EditorFixture::record("gallery"), false);
        IconPickerHost host(fixture);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        EditorElementIconSelectDialog picker([](const QString &) {});
        picker.show(host.iconTile);
        auto *view = qobject_cast<IconSelectView *>(OverlayDialog::view(picker.tag()));
        QVERIFY(view);
        QTRY_COMPARE(view->iconCount(), 8);
        // The pictures come over the network.
        QTest::qWait(600);
        QApplication::processEvents();

        const QRect card = view->card().translated(view->mapTo(&host.window, QPoint()));
        QVERIFY(host.window.rect().contains(card));
        const QFontMetrics metrics(view->font());
        for (int i = 0; i < view->rows().size(); ++i) {
            const IconSelectView::Row row = view->rows().at(i);
            const IconClassData &category = fixture.state().iconClassList.at(row.category);
            const QString name = row.sub < 0 ? category.name : category.son.at(row.sub).name;
            QVERIFY2(metrics.horizontalAdvance(name) < IconSelectView::kTreeWidth - 26, qPrintable(name));
        }
        QVERIFY(test::captureWithOverlays(&host.window)
                    .save(galleryDir() + QStringLiteral("/icon_picker_%1.png").arg(language.left(2))));
    }
};

QTEST_MAIN(EditorGalleryTest)
#include "tst_editor_gallery.moc"
