// The document page in the application: the top bar, the drop area, the viewer with its page
// navigator, the image view, the mode panel and the way to the page editor and back.

#include "../portal/portal_app_fixture.h"
#include "document_test_util.h"

#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>

#include <feature/document/crop/document_crop_bloc.h>
#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/editor/document_editor_page.h>
#include <feature/document/page_image_util.h>
#include <feature/document/pdf/document_pdf_bloc.h>
#include <feature/document/pdf/document_pdf_element_widget.h>
#include <feature/document/pdf/document_pdf_page.h>
#include <feature/document/pdf/document_pdf_page_widget.h>
#include <feature/document/widget/document_crop_page_widget.h>
#include <feature/document/widget/document_responsive_widget.h>
#include <generated/l10n.h>
#include <widget/svg_icon.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;

namespace {

/// The texts of the notices on screen.
QStringList noticeTexts()
{
    QStringList texts;
    for (QWidget *window : OverlayDialog::floatingWindows()) {
        for (QLabel *label : window->findChildren<QLabel *>()) {
            texts.append(label->text());
        }
    }
    return texts;
}

} // namespace

class DocumentPdfPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    QTemporaryDir m_files;

    PortalAppFixture &f() { return *m_fixture; }

    DocumentPdfPage *page() const
    {
        return qobject_cast<DocumentPdfPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    DocumentPdfBloc &bloc() const { return read<DocumentPdfBloc>(page()); }
    QString routeName() const { return m_fixture->app->navigator()->currentRoute()->name(); }

    void openPdfRoute()
    {
        f().service().addSampleRoutes();
        f().start();
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        QVERIFY(page() != nullptr);
    }

    /// Whether the page editor is open with `pages` pages and has taken its first page.
    bool editorShowsItsFirstPage(int pages)
    {
        auto *editor = f().app->findChild<DocumentEditorPage *>();
        if (!editor) {
            return false;
        }
        const DocumentEditorState &state = read<DocumentEditorBloc>(editor).state();
        return state.imageList.size() == pages && !state.imageList.first().image.isNull();
    }

    /// Drops the files at `paths` (addresses as given) on the document area.
    void drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QWidget *area = page()->documentArea();
        QDragEnterEvent enter(area->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent dropped(area->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropped);
    }

    void openAndWait(const QString &path)
    {
        drop({QUrl::fromLocalFile(path)});
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().file, std::optional<QString>(path), kWaitMs);
        QApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        writeTextPdf(m_files.filePath("one.pdf"), 1);
        writeTextPdf(m_files.filePath("two.pdf"), 2);
        QImage picture = filled(QSize(300, 200));
        picture.setPixelColor(100, 100, Qt::black);
        writeFile(m_files.filePath("label.png"), encoded(picture));
    }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Print and "next" before any document show the notice and go nowhere.
    void nothingToPrintYet()
    {
        openPdfRoute();
        QCOMPARE(page()->shownView(), QStringLiteral("empty"));
        widget_test::click(page()->findChild<QWidget *>("print"));
        QCOMPARE(noticeTexts(), QStringList{S::current().pdf_choose_doc()});
        widget_test::click(page()->modePanel()->nextButton());
        QCOMPARE(noticeTexts().size(), 2);
        QCOMPARE(routeName(), QStringLiteral("/pdf"));
    }

    // Of three dropped files only the first opens; a drop of addresses that are not local files
    // opens nothing.
    void dropsOpenTheFirstLocalFile()
    {
        openPdfRoute();
        drop({QUrl(QStringLiteral("https://files.example/a.pdf"))});
        QTest::qWait(200);
        QVERIFY(!bloc().state().file);
        const QString first = m_files.filePath("two.pdf");
        drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(m_files.filePath("label.png")),
              QUrl::fromLocalFile(m_files.filePath("one.pdf"))});
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().file, std::optional<QString>(first), kWaitMs);
        QTest::qWait(300);
        QCOMPARE(bloc().state().file, std::optional<QString>(first));
        QCOMPARE(page()->shownView(), QStringLiteral("pdf"));
    }

    // One page: no navigator. Two pages: "1 / 2"; previous on the first page and next on the
    // last do nothing; the viewer follows.
    void thePageNavigator()
    {
        openPdfRoute();
        openAndWait(m_files.filePath("one.pdf"));
        QVERIFY(!page()->pageNavigator()->isVisible());
        openAndWait(m_files.filePath("two.pdf"));
        DocumentPdfPageWidget *navigator = page()->pageNavigator();
        QVERIFY(navigator->isVisible());
        DocumentCropPageWidget *pages = navigator->pages();
        const auto viewer = bloc().state().pdfController;
        QTRY_COMPARE_WITH_TIMEOUT(pages->pageCount(), 2, kWaitMs);
        QCOMPARE(pages->pageIndex(), 0);
        widget_test::click(pages->control("previous"));
        QCOMPARE(viewer->currentPage(), 0);
        widget_test::click(pages->control("next"));
        QCOMPARE(viewer->currentPage(), 1);
        QCOMPARE(pages->pageIndex(), 1);
        // The page shown is rendered when it is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->pageImage().isNull(), kWaitMs);
        widget_test::click(pages->control("next"));
        QCOMPARE(viewer->currentPage(), 1);
        widget_test::click(pages->control("first"));
        QCOMPARE(viewer->currentPage(), 0);
        widget_test::click(pages->control("last"));
        QCOMPARE(viewer->currentPage(), 1);
        // Another document starts at its first page.
        openAndWait(m_files.filePath("one.pdf"));
        QCOMPARE(viewer->currentPage(), 0);
    }

    void anImageShowsWithoutNavigator()
    {
        openPdfRoute();
        openAndWait(m_files.filePath("label.png"));
        QCOMPARE(page()->shownView(), QStringLiteral("image"));
    }

    // A mode row moves the mark at once; "next" in custom crop opens the crop dialog with all
    // pages, rendered to disk, not held; its confirm hands the pages cut to the frame to the page
    // editor.
    void modesAndNext()
    {
        openPdfRoute();
        openAndWait(m_files.filePath("two.pdf"));
        DocumentPdfElementWidget *panel = page()->modePanel();
        widget_test::click(panel->modeRow(3));
        QCOMPARE(bloc().state().selectIndex, 3);
        QCOMPARE(panel->modeRow(3)->findChild<SvgIcon *>()->name(), QStringLiteral("box_circle_sel.svg"));
        QCOMPARE(panel->modeRow(1)->findChild<SvgIcon *>()->name(), QStringLiteral("box_circle_nor.svg"));
        widget_test::click(panel->nextButton());
        // The second page is rendered first, under its progress.
        const auto cropOpen = [] {
            const QStringList tags = OverlayDialog::openTags();
            return tags.size() == 1 && OverlayDialog::view(tags.first())->objectName() == u"documentCropPage";
        };
        QTRY_VERIFY_WITH_TIMEOUT(cropOpen(), kWaitMs);
        QCOMPARE(read<DocumentCropBloc>(page()).state().imageList.size(), 2);
        QCOMPARE(bloc().state().imageDataList, QList<QByteArray>(2));
        const QImage whole = decoded(bloc().state().pageFolder->load(0));
        read<DocumentCropBloc>(page()).add(DocumentCropEvent::confirmCrop());
        QTRY_COMPARE_WITH_TIMEOUT(routeName(), QStringLiteral("/pdfEditor"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(editorShowsItsFirstPage(2), kWaitMs);
        const DocumentEditorBloc &edit = read<DocumentEditorBloc>(f().app->findChild<DocumentEditorPage *>());
        QCOMPARE(edit.state().imageList.first().image,
                 PageImageUtil::cropToFraction(whole, DocumentCropState::defaultCropRect()));
        f().app->navigator()->pop();
        QCOMPARE(routeName(), QStringLiteral("/pdf"));
    }

    // Direct print goes to the page editor with the pages; a document chosen there comes back
    // and opens as if dropped. "Exit editing" goes back to the main window.
    void toThePageEditorAndBack()
    {
        openPdfRoute();
        openAndWait(m_files.filePath("two.pdf"));
        widget_test::click(page()->modePanel()->modeRow(4));
        widget_test::click(page()->modePanel()->nextButton());
        QTRY_COMPARE(routeName(), QStringLiteral("/pdfEditor"));
        const QString chosen = m_files.filePath("label.png");
        f().app->navigator()->pop(chosen);
        QCOMPARE(routeName(), QStringLiteral("/pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().file, std::optional<QString>(chosen), kWaitMs);
        // Closing the editor without a file keeps the document.
        widget_test::click(page()->findChild<QWidget *>("print"));
        QTRY_COMPARE(routeName(), QStringLiteral("/pdfEditor"));
        f().app->navigator()->pop();
        QTest::qWait(100);
        QCOMPARE(bloc().state().file, std::optional<QString>(chosen));

        widget_test::click(page()->findChild<QWidget *>("exit"));
        QCOMPARE(routeName(), QStringLiteral("/portal"));
        QCOMPARE(f().app->navigator()->routes().size(), 1);
    }

    // A trim result goes on to the page editor, every time.
    void aTrimGoesToTheEditor()
    {
        openPdfRoute();
        openAndWait(m_files.filePath("two.pdf"));
        widget_test::click(page()->modePanel()->nextButton());
        QTRY_COMPARE_WITH_TIMEOUT(routeName(), QStringLiteral("/pdfEditor"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(editorShowsItsFirstPage(2), kWaitMs);
        f().app->navigator()->pop();
        widget_test::click(page()->modePanel()->nextButton());
        QTRY_COMPARE_WITH_TIMEOUT(routeName(), QStringLiteral("/pdfEditor"), kWaitMs);
        // The trimmed pages, kept on disk, reach the editor.
        QTRY_VERIFY_WITH_TIMEOUT(editorShowsItsFirstPage(2), kWaitMs);
        f().app->navigator()->pop();
    }

    // Narrower than a desktop the page shows only the word for the window's width.
    void narrowWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("desktop") << 1000 << "";
        QTest::newRow("tablet") << 700 << QStringLiteral(u"平板");
        QTest::newRow("phone") << 400 << QStringLiteral(u"手机");
    }
    void narrowWindows()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        openPdfRoute();
        f().app->setMinimumSize(0, 0);
        f().app->resize(width, 600);
        QTRY_COMPARE(f().app->width(), width);
        QCOMPARE(page()->frame()->narrowText(), text);
    }
};

QTEST_MAIN(DocumentPdfPageTest)
#include "tst_document_pdf_page.moc"
