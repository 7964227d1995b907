// The icon picker over the editor state machine: it opens with the first category open and its
// first sub-category chosen, a category closes and opens again keeping the choice, another
// sub-category lists its icons, and pressing an icon hands its address on (the palette adds an
// icon element with it) and closes the picker.
#include "await_task.h"
#include "icon_picker_host.h"

#include <feature/editor/view/common/editor_element_icon_select_dialog.h>
#include <widget/network_image_loader.h>

#include <zuno_editor/element/image/image_element_config.h>

#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

class EditorIconPickerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    std::unique_ptr<IconPickerHost> m_host;
    QTemporaryDir m_cache;
    EditorFixture &f() { return *m_f; }

    IconSelectView *view(const QString &tag)
    {
        return qobject_cast<IconSelectView *>(OverlayDialog::view(tag));
    }

    void tap(IconSelectView *picker, const QRect &where)
    {
        QWidget *target = picker->childAt(where.center());
        QVERIFY(target);
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(picker, where.center()));
    }

    QStringList rowNames(IconSelectView *picker)
    {
        QStringList names;
        for (const IconSelectView::Row &row : picker->rows()) {
            const IconClassData &category = f().state().iconClassList.at(row.category);
            names << (row.sub < 0 ? category.name : QStringLiteral("- ") + category.son.at(row.sub).name);
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase() { NetworkImageLoader::instance().setCacheDirectory(m_cache.path()); }

    void init()
    {
        m_f = std::make_unique<EditorFixture>();
        f().start(EditorFixture::record("icons"), false);
        m_host = std::make_unique<IconPickerHost>(f());
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }

    void cleanup()
    {
        m_host.reset();
        m_f.reset();
    }

    void picksAnIcon()
    {
        QString chosen;
        EditorElementIconSelectDialog picker([&chosen](const QString &url) { chosen = url; });
        picker.show(m_host->iconTile);
        IconSelectView *open = view(picker.tag());
        QVERIFY(open);
        QTRY_COMPARE(open->iconCount(), 8);
        // The cells fetch their pictures.
        QTRY_VERIFY(!f().service().requestsTo("files/icons/11/Star.png").isEmpty());
        QCOMPARE(rowNames(open), QStringList({"Shapes", "- Basic", "- Arrows", "Signs"}));
        QCOMPARE(f().state().selectIconClassData->name, QStringLiteral("Basic"));
        // Beside the tile, centred on it.
        const QRect card = open->card().translated(open->mapTo(&m_host->window, QPoint()));
        const QRect tile = m_host->iconTile->geometry().translated(m_host->iconTile->parentWidget()->pos());
        QVERIFY(card.left() > tile.right());
        QVERIFY(qAbs(card.center().y() - tile.center().y()) <= 2);

        // The category closes and opens again; the chosen sub-category stays chosen.
        tap(open, open->rowRect(0));
        QCOMPARE(rowNames(open), QStringList({"Shapes", "Signs"}));
        tap(open, open->rowRect(0));
        QCOMPARE(rowNames(open), QStringList({"Shapes", "- Basic", "- Arrows", "Signs"}));
        QCOMPARE(f().state().selectIconClassData->name, QStringLiteral("Basic"));

        // Another sub-category lists its icons.
        tap(open, open->rowRect(2));
        QTRY_COMPARE(open->iconCount(), 4);
        QCOMPARE(f().state().selectIconClassData->name, QStringLiteral("Arrows"));

        tap(open, open->cellRect(1));
        QCOMPARE(chosen, f().state().iconList.at(1).url);
        QTRY_VERIFY(!OverlayDialog::isShowing(picker.tag()));
        // As the palette does with the address.
        test::await(f().controller->addImageElement(true, {}, chosen));
        QCOMPARE(f().controller->getElementList().size(), 1);
        QVERIFY(f().controller->getElementList().first()->controller().valueAs<ImageElementConfig>()->isIcon);

        // The next opening asks for the library again and starts at its first sub-category.
        EditorElementIconSelectDialog again([](const QString &) {});
        again.show(m_host->iconTile);
        QTRY_COMPARE(f().service().requestsTo("api/tem.app_shared/getLogClass").size(), 2);
        QTRY_COMPARE(view(again.tag())->iconCount(), 8);
    }
};

QTEST_MAIN(EditorIconPickerTest)
#include "tst_editor_icon_picker.moc"
