// Renders the document printing screens in their main states, in Chinese and in English, to
// PNG files under <build>/tessivane/tests/document/gallery/ for looking at, and checks each
// scene for what a picture shows at once: a text cut off by its place.

#include "../portal/portal_app_fixture.h"
#include "zuno_editor/utils/work_pool.h"
#include "document_test_util.h"
#include "hostile_pdf.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/editor/document_editor_page.h>
#include <feature/document/editor/document_editor_print_widget.h>
#include <feature/document/page_image_util.h>
#include <feature/document/pdf/document_pdf_bloc.h>
#include <printing/printer_manage/printer_manage_widget.h>
#include <printing/printer_manage_bloc.h>
#include <model/data/resource_data.h>
#include <feature/document/pdf/document_pdf_element_widget.h>
#include <feature/document/pdf/document_pdf_page.h>
#include <generated/l10n.h>
#include <overlay_capture.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_count_widget.h>
#include <widget/input_text_widget.h>
#include <widget/text_editing_controller.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;
using fake::FakeReply;

namespace {

// Turns millimetres into painter units at 1200 units per inch: 1200 / 25.4 ≈ 47.24 units per
// millimetre, so every size below is written in millimetres.
constexpr double kUnitsPerMm = 1200 / 25.4;

/// A sheet of 2 x 2 shipping labels: a frame, a sender line, a big address, a row of bars.
void labelSheet(QPainter &painter)
{
    const QSizeF label(95 * kUnitsPerMm, 135 * kUnitsPerMm);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Places the four 95 x 135 mm labels on a 6 mm gutter: column 0 starts at x 7 mm and
            // column 1 at 108 mm, row 0 at y 10 mm and row 1 at 152 mm. The far edges land at 203
            // mm and 287 mm, inside the 210 x 297 mm pages this sheet is drawn on.
            const QPointF at((7 + column * 101) * kUnitsPerMm, (10 + row * 142) * kUnitsPerMm);
            painter.setPen(QPen(Qt::black, 0.4 * kUnitsPerMm));
            painter.drawRoundedRect(QRectF(at, label), 3 * kUnitsPerMm, 3 * kUnitsPerMm);
            QFont font = painter.font();
            font.setPointSizeF(11);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(at + QPointF(6 * kUnitsPerMm, 14 * kUnitsPerMm),
                             QStringLiteral("Parcel %1").arg(row * 2 + column + 1));
            font.setBold(false);
            font.setPointSizeF(9);
            painter.setFont(font);
            painter.drawText(at + QPointF(6 * kUnitsPerMm, 26 * kUnitsPerMm), QStringLiteral("Harbour Road 12"));
            painter.drawText(at + QPointF(6 * kUnitsPerMm, 33 * kUnitsPerMm), QStringLiteral("4400 Lindberg"));
            // Forty bars at a 2 mm pitch from 8 mm in. Their widths cycle 0.4, 0.8 and 1.2 mm, so
            // the last bar starts at 86 mm and ends by 87.2 mm, inside the 95 mm label.
            for (int bar = 0; bar < 40; ++bar) {
                const double x = at.x() + (8 + bar * 2) * kUnitsPerMm;
                painter.fillRect(QRectF(x, at.y() + 90 * kUnitsPerMm, (0.4 + (bar % 3) * 0.4) * kUnitsPerMm,
                                        28 * kUnitsPerMm),
                                 Qt::black);
            }
        }
    }
}

/// A label picture for the image document.
QImage labelPicture()
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFF003591u), 6));
    painter.drawRoundedRect(QRectF(20, 20, 760, 460), 24, 24);
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(60, 60, 680, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FRESH BREAD"));
    font.setPixelSize(34);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRectF(60, 160, 680, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Baked today  -  3.20"));
    // Sixty bars at a 10 px pitch, 3, 5 or 7 px wide. The last starts at 670 and ends by 677,
    // inside the frame that runs from 20 to 780.
    for (int bar = 0; bar < 60; ++bar) {
        painter.fillRect(QRectF(80 + bar * 10, 280, 3 + (bar % 3) * 2, 150), Qt::black);
    }
    return image;
}

} // namespace

// Walks a fresh application through the PDF page and the print editor, saving a screenshot per
// scene and language after checking that no single-line label is cut.
class DocumentGalleryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    // Holds the input files written once in initTestCase; it lives as long as the test object, so
    // every test function and data row reads the same files.
    QTemporaryDir m_files;
    // Set from each data row, so that save() tags the scene file with its language.
    QString m_language;

    // Only valid between init() and cleanup(), which create and drop the fixture for each data
    // row.
    PortalAppFixture &f() { return *m_fixture; }
    DocumentPdfPage *page() const
    {
        // Takes whatever route is on top, so page() and bloc() are meant for use while /pdf is the
        // current route.
        return qobject_cast<DocumentPdfPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    DocumentPdfBloc &bloc() const { return read<DocumentPdfBloc>(page()); }

    void save(const QString &scene)
    {
        // Gives pending layout and repaints time to land before the texts are measured and the
        // window is captured.
        QTest::qWait(150);
        QApplication::processEvents();
        checkTextsFit();
        QVERIFY(test::saveGalleryScene(f().app.get(), QStringLiteral(TEST_BUILD_DIR "/gallery"), scene,
                                       m_language));
    }

    /// Every label and button on screen shows its whole text.
    void checkTextsFit()
    {
        // Open overlay dialogs are searched as their own roots besides the main window.
        QList<QWidget *> roots{f().app.get()};
        for (const QString &tag : OverlayDialog::openTags()) {
            roots.append(OverlayDialog::view(tag));
        }
        for (QWidget *root : roots) {
            for (QLabel *label : root->findChildren<QLabel *>()) {
                // Wrapping labels break their lines instead of cutting them, and hidden or empty
                // labels show nothing, so all of these are skipped.
                if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) {
                    continue;
                }
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                // Allows one pixel for rounding: a 120 px text passes in a 119 px wide label, but
                // a 121 px text does not.
                QVERIFY2(needed <= label->contentsRect().width() + 1,
                         qPrintable(QStringLiteral("%1 needs %2, has %3").arg(label->text()).arg(needed).arg(label->contentsRect().width())));
            }
        }
    }

    void drop(const QString &path)
    {
        // Feeds the file straight to the bloc as a drag selection, without building a real drop
        // event.
        bloc().add(DocumentPdfEvent::selectFile(SelectDocumentType::Drag, path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With animations off, a pushed route is in place at once for the next capture.
        Navigator::setAnimationsEnabled(false);
        // Three A4 pages, a delivery note between two label sheets; the tests expect three entries
        // in imageDataList for it.
        writePdf(m_files.filePath("labels.pdf"),
                 {{QSizeF(210, 297), labelSheet}, textPage("Delivery note", QSizeF(210, 297)), {QSizeF(210, 297), labelSheet}});
        writeFile(m_files.filePath("bread.png"), encoded(labelPicture()));
        // The second page is a 4000 x 50 strip, the page the viewer fails to render in the page
        // error scene.
        writePdf(m_files.filePath("strip.pdf"), {textPage("Page 1", QSizeF(210, 297)), textPage("Strip", QSizeF(4000, 50))});
        // Not a real document: 4000 bytes that only travel the conversion path, whose answer comes
        // from the fake service.
        writeFile(m_files.filePath("price list.docx"), QByteArray(4000, 'd'));
    }
    // Runs before every data row, so each language starts a new application.
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void scenes_data() { widget_test::addLanguageRows(); }
    void scenes()
    {
        QFETCH(QString, language);
        m_language = language;
        f().service().addSampleRoutes();
        f().start(language);
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        // The first capture shows the PDF page before any file is chosen.
        save("pdf_empty");

        drop(m_files.filePath("bread.png"));
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().file.has_value(), kWaitMs);
        save("pdf_image");

        drop(m_files.filePath("labels.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().imageDataList.size(), 3, kWaitMs);
        // The viewer's page is rendered apart.
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().pdfController->pageImage().isNull(), kWaitMs);
        save("pdf_document");

        const QStringList modes{"auto_cut", "split", "custom_cut", "print"};
        // Mode rows are numbered from 1, so `modes[mode - 1]` names each capture, for example row
        // 3 gives "custom_cut".
        for (int mode = 1; mode <= 4; ++mode) {
            widget_test::click(page()->modePanel()->modeRow(mode));
            save(QStringLiteral("pdf_mode_%1").arg(modes[mode - 1]));
        }

        // Split and crop render the pages not rendered yet first, under their progress.
        const auto dialogOpen = [] {
            const QStringList tags = OverlayDialog::openTags();
            // True only once the progress dialog has given way to exactly one other dialog, the
            // one for the mode.
            return tags.size() == 1 && OverlayDialog::view(tags.first())->objectName() != u"progress_dialog";
        };
        widget_test::click(page()->modePanel()->modeRow(2));
        widget_test::click(page()->modePanel()->nextButton());
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpen(), kWaitMs);
        const QString split = OverlayDialog::openTags().first();
        auto *rows = widget_test::inOverlay<InputCountWidget>(split, "rows");
        auto *columns = widget_test::inOverlay<InputCountWidget>(split, "columns");
        // Selecting everything first makes the typed "2" replace the current count instead of
        // adding to it.
        rows->editor()->selectAll();
        QTest::keyClicks(rows->editor(), "2");
        columns->editor()->selectAll();
        QTest::keyClicks(columns->editor(), "2");
        // The page is decoded for the dialog apart, under a turning mark.
        QTRY_VERIFY_WITH_TIMEOUT(!widget_test::inOverlay(split, "pageBusy")->isVisible(), kWaitMs);
        // The first page's proportions are read apart too.
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay(split, "splitLines")->isVisible(), kWaitMs);
        save("split_dialog");
        // Closing every overlay keeps the single-dialog check in dialogOpen true only for the next
        // dialog.
        widget_test::closeAllOverlays();

        widget_test::click(page()->modePanel()->modeRow(3));
        widget_test::click(page()->modePanel()->nextButton());
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpen(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::inOverlay(OverlayDialog::openTags().first(), "cropView"), kWaitMs);
        save("crop_dialog");
        widget_test::closeAllOverlays();

        // A page that cannot be rendered (a strip longer than a page image may be) says so in
        // the viewer, where a click asks for it again.
        drop(m_files.filePath("strip.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(bloc().state().imageDataList.size(), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().pdfController->pageImage().isNull(), kWaitMs);
        // Page indices start at 0, so this goes to the strip page.
        bloc().state().pdfController->goToPage(1);
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().pdfController->pageError().isEmpty(), kWaitMs);
        save("pdf_page_error");

        // A folder named as a PDF is no document: refused at once, in the tip dialog.
        QVERIFY(QDir().mkpath(m_files.filePath("folder.pdf")));
        drop(m_files.filePath("folder.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().errorMsg.has_value(), kWaitMs);
        save("pdf_not_a_file");
        widget_test::closeAllOverlays();

        // The converted document arrives slowly, in pieces: its download shows its progress.
        fake::FakeService &service = f().service();
        FakeReply slow = FakeReply::bytes(QByteArray(), "application/pdf");
        QFile labels(m_files.filePath("labels.pdf"));
        QVERIFY(labels.open(QIODevice::ReadOnly));
        slow.body = labels.readAll();
        // Cuts the body into at most 20 pieces. A 20,000-byte body gives pieces of 20,000 / 20 + 1
        // = 1001 bytes: nineteen full pieces and one of 981 bytes. At 150 ms a piece, that is
        // about three seconds in all.
        slow.pieceSize = slow.body.size() / 20 + 1;
        slow.piecePause = std::chrono::milliseconds(150);
        service.queueReply("files/slow.pdf", slow);
        // Both replies are queued before the drop, so the conversion answer points the download at
        // the slow file.
        service.queueReply("api/tem.app_public/fileToPdf",
                           FakeReply::envelope(200, "ok", QJsonObject{{"url", service.url("files/slow.pdf").toString()}}));
        drop(m_files.filePath("price list.docx"));
        const auto downloadedPercent = [this, &service] {
            const std::optional<QString> &text = bloc().state().loadMsg;
            // Reads the first number followed by "%" from the load message. It counts only once
            // the slow file has been requested, and gives -1 when no percentage is shown yet.
            const QRegularExpressionMatch match = QRegularExpression("(\\d+)%").match(text.value_or(QString()));
            return match.hasMatch() && !service.requestsTo("files/slow.pdf").isEmpty()
                       ? match.captured(1).toInt()
                       : -1;
        };
        // A value between 30 and 80 catches the download midway, so the capture shows progress in
        // flight.
        QTRY_VERIFY_WITH_TIMEOUT(downloadedPercent() >= 30 && downloadedPercent() <= 80, kWaitMs);
        // The percentage shows whole in the progress overlay.
        for (const QString &tag : OverlayDialog::openTags()) {
            if (auto *text = widget_test::inOverlay<QLabel>(tag, "text")) {
                // A text ending in the ellipsis character U+2026 was elided to fit its label.
                QVERIFY2(!text->text().endsWith(QChar(0x2026)), qPrintable(text->text()));
            }
        }
        save("pdf_converting");
        // These waits let the converted file arrive and its progress message clear before the
        // narrow-window scene.
        QTRY_VERIFY_WITH_TIMEOUT(bloc().state().file && bloc().state().file->contains(QStringLiteral("pdf_")), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!bloc().state().loadMsg, kWaitMs);

        // Lifting the minimum size lets the 700 x 560 resize take effect.
        f().app->setMinimumSize(0, 0);
        f().app->resize(700, 560);
        save("pdf_narrow");
    }

    void editorScenes_data() { scenes_data(); }
    // The print settings screen: a sheet of labels on each paper, the picture in image mode, a
    // page range, the preview turned by the print direction, and the Bluetooth printer panel.
    void editorScenes()
    {
        QFETCH(QString, language);
        m_language = language;
        f().service().addSampleRoutes();
        f().start(language);
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"), PageImageUtil::renderPdf(m_files.filePath("labels.pdf")));
        auto *editor = qobject_cast<DocumentEditorPage *>(f().app->navigator()->currentRoute()->page());
        QVERIFY(editor != nullptr);
        DocumentEditorBloc &machine = read<DocumentEditorBloc>(editor);
        // The QTRY check inside this lambda returns only from the lambda. The pool wait and the
        // short pause let the last redraw reach the screen.
        const auto drawn = [&machine] {
            QTRY_VERIFY_WITH_TIMEOUT(machine.state().currentImageData.has_value(), kWaitMs);
            // The last redraw is done and shown.
            zuno::editor::workPool()->waitForDone();
            QTest::qWait(100);
        };
        drawn();
        save("pdf_editor_custom");
        const QStringList papers{"4x4", "4x6", "4x8"};
        for (int i = 0; i < papers.size(); ++i) {
            widget_test::click(editor->printPanel()->option(QStringLiteral("paper%1").arg(i)));
            // The same width is expected for all three papers, so this wait cannot tell them
            // apart; drawn() then waits for the redraw.
            QTRY_COMPARE(machine.state().paperSize.width(), 102.0);
            drawn();
            save(QStringLiteral("pdf_editor_%1").arg(papers[i]));
        }

        widget_test::click(editor->printPanel()->option(QStringLiteral("pageRange")));
        // The field takes the keys only once it has focus.
        editor->printPanel()->rangeField()->editor()->setFocus();
        QTest::keyClicks(editor->printPanel()->rangeField()->editor(), QStringLiteral("1,3"));
        widget_test::click(editor->printPanel()->option(QStringLiteral("aspectRatio")));
        drawn();
        save("pdf_editor_range");

        // Entry 1 of the direction list turns the preview by 90 degrees. Entry 0, set again below,
        // restores it for the later scenes.
        const PrintDirectionTypeModel turn = ResourceData::getPrintDirectionList().at(1);
        read<PrinterManageBloc>(editor).add(PrinterManageEvent::printDirectionTypeChanged(turn));
        QTRY_COMPARE(editor->preview()->turnDegrees(), 90);
        save("pdf_editor_turned");
        read<PrinterManageBloc>(editor).add(
            PrinterManageEvent::printDirectionTypeChanged(ResourceData::getPrintDirectionList().at(0)));

        widget_test::click(editor->printPanel()->printerPanel()->tab(ConnectType::Ble));
        QTRY_VERIFY(read<PrinterManageBloc>(editor).state().connectType == ConnectType::Ble);
        // The printer part lies below the settings: the panel is scrolled down to it.
        auto *panelScroll = editor->printPanel()->findChild<QScrollArea *>();
        QVERIFY(panelScroll != nullptr);
        // The first pause lets the new tab's layout give the scroll bar its range; the second lets
        // the scrolled view repaint.
        QTest::qWait(100);
        panelScroll->verticalScrollBar()->setValue(panelScroll->verticalScrollBar()->maximum());
        QTest::qWait(100);
        save("pdf_editor_ble");
        // Scrolling back and returning to the USB tab leave the panel as it was before this scene.
        panelScroll->verticalScrollBar()->setValue(0);
        widget_test::click(editor->printPanel()->printerPanel()->tab(ConnectType::Usb));

        f().app->navigator()->pop();
        // The editor is opened again on a single PNG picture instead of rendered PDF pages.
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"), QList<QByteArray>{encoded(labelPicture())});
        editor = qobject_cast<DocumentEditorPage *>(f().app->navigator()->currentRoute()->page());
        DocumentEditorBloc &pictureMachine = read<DocumentEditorBloc>(editor);
        QTRY_VERIFY_WITH_TIMEOUT(pictureMachine.state().currentImageData.has_value(), kWaitMs);
        widget_test::click(editor->printPanel()->option(QStringLiteral("imageMode")));
        QTRY_VERIFY(pictureMachine.state().printEffectType == PrintEffectType::ImageMode);
        QTest::qWait(300);
        save("pdf_editor_image_mode");

        // A document whose first page cannot be rendered: that page says why in place of its
        // preview, with the paper taken from the next page.
        f().app->navigator()->pop();
        const auto renderer = hostile_pdf::openWithSmallBudget(m_files.filePath("bad-first.pdf"),
                                                                  hostile_pdf::firstPageThatCannotBeRendered());
        QVERIFY(renderer);
        // Passes three empty page entries with the renderer, so the editor gets its pages from the
        // renderer. That renderer fails on the first page within its small budget.
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"),
                                        DocumentPages{QList<QByteArray>(3), QStringLiteral("bad-first"), renderer, nullptr});
        editor = qobject_cast<DocumentEditorPage *>(f().app->navigator()->currentRoute()->page());
        QVERIFY(editor != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(read<DocumentEditorBloc>(editor).state().pageError.has_value(), kWaitMs);
        QTest::qWait(300);
        save("pdf_editor_page_error");
    }
};

// Builds the main function that creates the application and runs every private slot above.
QTEST_MAIN(DocumentGalleryTest)
#include "tst_document_gallery.moc"
