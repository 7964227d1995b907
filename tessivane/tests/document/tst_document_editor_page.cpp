// The print settings screen in the application: entering with a document's pages, the custom
// sides, the range field, the threshold, the preview's turn, the page navigator, a page that
// cannot be rendered, opening another document and going back.

#include "../portal/portal_app_fixture.h"
#include "../widget/wheel_test_util.h"
#include "document_test_util.h"
#include "hostile_pdf.h"

#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include <feature/document/editor/document_editor_bloc.h>
#include <feature/document/editor/document_editor_page.h>
#include <feature/document/editor/document_editor_print_widget.h>
#include <feature/document/page_image_util.h>
#include <feature/document/widget/document_crop_page_widget.h>
#include <printing/printer_manage/print_pre_view_set_widget.h>
#include <printing/printer_manage/printer_manage_widget.h>
#include <printing/printer_manage/printer_set_widget.h>
#include <printing/printer_manage/printer_usb_manage_widget.h>
#include <printing/printer_manage_bloc.h>
#include <generated/l10n.h>
#include <model/data/resource_data.h>
#include <util/file_utils.h>
#include <widget/formatted_line_edit.h>
#include <widget/input_text_widget.h>
#include <widget/input_value_notifier.h>
#include <widget/text_editing_controller.h>

using namespace tessivane;
using namespace tessivane::document;
using namespace document_test;

class DocumentEditorPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;
    QTemporaryDir m_files;
    QList<QByteArray> m_fourBySix;

    PortalAppFixture &f() { return *m_fixture; }
    DocumentEditorPage *page() const
    {
        return qobject_cast<DocumentEditorPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    DocumentEditorBloc &bloc() const { return read<DocumentEditorBloc>(page()); }
    DocumentEditorPrintWidget *panel() const { return page()->printPanel(); }

    /// Whether the top quarter and the bottom quarter of `bar`, as drawn, hold dark rows (its
    /// handle) down its middle.
    static std::pair<bool, bool> handleRows(QScrollBar *bar)
    {
        QApplication::processEvents();
        const QImage image = bar->grab().toImage();
        const auto dark = [&image](int from, int to) {
            for (int y = from; y < to; ++y) {
                const QRgb pixel = image.pixel(image.width() / 2, y);
                if (qAlpha(pixel) > 128 && qGray(pixel) < 220) {
                    return true;
                }
            }
            return false;
        };
        return {dark(0, image.height() / 4), dark(image.height() * 3 / 4, image.height())};
    }
    QString routeName() const { return m_fixture->app->navigator()->currentRoute()->name(); }

    /// "/pdfEditor" over "/pdf" with `pages`, its first preview drawn (when there are pages).
    void openEditor(const QList<QByteArray> &pages)
    {
        f().service().addSampleRoutes();
        f().start();
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"), pages);
        QVERIFY(page() != nullptr);
        if (!pages.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(bloc().state().currentImageData.has_value(), kWaitMs);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        const QString pdf = writeTextPdf(m_files.filePath("three.pdf"), 3, QSizeF(101.6, 152.4));
        m_fourBySix = PageImageUtil::renderPdf(pdf);
    }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup()
    {
        FileUtils::setPicker({});
        m_fixture.reset();
    }

    // On entry the custom fields show the page's size as decimal text, the custom rows show, the
    // navigator counts the pages; a fixed paper hides the custom rows, and a typed side that is
    // not a number leaves the paper as it was.
    void customSides()
    {
        openEditor(m_fourBySix);
        QCOMPARE(panel()->widthValue()->value(), QStringLiteral("102.0"));
        QCOMPARE(panel()->heightValue()->value(), QStringLiteral("152.0"));
        QVERIFY(panel()->customSize()->isVisible());
        QVERIFY(page()->pageNavigator() && page()->pageNavigator()->isVisible());
        QCOMPARE(page()->pageNavigator()->pageCount(), 3);

        panel()->widthValue()->setValue(QStringLiteral("80"));
        QTRY_COMPARE(bloc().state().paperSize, QSizeF(80, 152));
        panel()->widthValue()->setValue(QString());
        QTest::qWait(50);
        QCOMPARE(bloc().state().paperSize, QSizeF(80, 152));

        widget_test::click(panel()->option(QStringLiteral("paper0")));
        QTRY_COMPARE(bloc().state().paperSize, QSizeF(102, 102));
        QVERIFY(!panel()->customSize()->isVisible());
        widget_test::click(panel()->option(QStringLiteral("paper3")));
        QTRY_COMPARE(bloc().state().paperSize, QSizeF(80, 152));
        QVERIFY(panel()->customSize()->isVisible());
    }

    // The range field takes digits and both commas only; what it holds reaches the state
    // machine, and it shows only for a page range.
    void rangeField()
    {
        openEditor(m_fourBySix);
        QVERIFY(!panel()->rangeField()->isVisible());
        widget_test::click(panel()->option(QStringLiteral("pageRange")));
        QTRY_VERIFY(bloc().state().pageType == PageType::PageRange);
        QVERIFY(panel()->rangeField()->isVisible());
        FormattedLineEdit *field = panel()->rangeField()->editor();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1a, 3"));
        // The full-width comma comes from an input method: a key event carrying the text.
        QKeyEvent wideComma(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(u"，"));
        QApplication::sendEvent(field, &wideComma);
        QTest::keyClicks(field, QStringLiteral("2x"));
        QCOMPARE(field->text(), QStringLiteral(u"1,3，2"));
        QTRY_COMPARE(bloc().state().printPageRangeStr, QStringLiteral(u"1,3，2"));
        widget_test::click(panel()->option(QStringLiteral("pageAll")));
        QTRY_VERIFY(!panel()->rangeField()->isVisible());
        widget_test::click(panel()->option(QStringLiteral("pageRange")));
        QTRY_COMPARE(field->text(), QStringLiteral(u"1,3，2"));
    }

    // Ranges typed into the field of a three-page document, as the record box of the label
    // preview writes them, choose their pages in the order typed; what the field drops never
    // joins two numbers into one.
    void typedRangesChooseTheirPages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("a range") << "1-2" << "1-2" << QList<int>{1, 2};
        QTest::newRow("ranges and numbers") << "2-3,1" << "2-3,1" << QList<int>{2, 3, 1};
        QTest::newRow("counting down") << "3-1" << "3-1" << QList<int>{3, 2, 1};
        QTest::newRow("numbers as before") << "1,2,3" << "1,2,3" << QList<int>{1, 2, 3};
        QTest::newRow("past the last page") << "2-9" << "2-9" << QList<int>{2, 3};
        QTest::newRow("letters and spaces dropped") << "1 - 2x" << "1-2" << QList<int>{1, 2};
    }
    void typedRangesChooseTheirPages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QList<int>, pages);
        openEditor(m_fourBySix);
        widget_test::click(panel()->option(QStringLiteral("pageRange")));
        QTRY_VERIFY(bloc().state().pageType == PageType::PageRange);
        FormattedLineEdit *field = panel()->rangeField()->editor();
        field->setFocus();
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), kept);
        QTRY_COMPARE(bloc().state().printPageRangeStr, kept);
        QList<int> chosen;
        for (int index : DocumentEditorBloc::pageChoice(int(m_fourBySix.size()), bloc().state().pageType,
                                                        bloc().state().pageIndex, bloc().state().printPageRangeStr)) {
            chosen.append(index + 1);
        }
        QCOMPARE(chosen, pages);
    }

    // The threshold slider shows in document mode only; its release sets the threshold in
    // steps of 2.5.
    void threshold()
    {
        openEditor(m_fourBySix);
        QVERIFY(panel()->threshold()->isVisible());
        QCOMPARE(panel()->slider()->maximum(), DocumentEditorPrintWidget::kSliderSteps);
        panel()->slider()->setValue(20);
        QTRY_COMPARE(bloc().state().imageQuality, 50.0);
        widget_test::click(panel()->option(QStringLiteral("imageMode")));
        QTRY_VERIFY(bloc().state().printEffectType == PrintEffectType::ImageMode);
        QVERIFY(!panel()->threshold()->isVisible());
        widget_test::click(panel()->option(QStringLiteral("docMode")));
        QTRY_VERIFY(panel()->threshold()->isVisible());
        QCOMPARE(panel()->slider()->value(), 20);
    }

    // Scrolling the settings with the wheel over the threshold slider, or over a spin box or a
    // drop-down of the panel, moves the panel and changes no value; the scroll bar stands at the
    // top while the panel shows its top, and goes down with it.
    void wheelScrollsThePanel()
    {
        openEditor(m_fourBySix);
        page()->window()->resize(1200, 560);
        auto *scroll = panel()->findChild<QScrollArea *>();
        QVERIFY(scroll != nullptr);
        auto *spin = new QSpinBox(scroll->widget());
        spin->setRange(0, 100);
        spin->setValue(50);
        auto *combo = new QComboBox(scroll->widget());
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        auto *column = qobject_cast<QVBoxLayout *>(scroll->widget()->layout());
        column->insertWidget(0, combo);
        column->insertWidget(0, spin);
        spin->show();
        combo->show();
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // The bar's handle, the one dark part of it, is at its top end while the panel shows its
        // top, and at its bottom end once the panel is scrolled to its end.
        QCOMPARE(handleRows(bar), std::make_pair(true, false));
        bar->setValue(bar->maximum());
        QCOMPARE(handleRows(bar), std::make_pair(false, true));

        const double quality = bloc().state().imageQuality;
        const int position = panel()->slider()->value();
        for (QWidget *control : QList<QWidget *>{panel()->slider(), spin, combo}) {
            bar->setValue(0);
            QApplication::processEvents();
            QVERIFY(control->isVisible());
            widget_test::wheel(control);
            QVERIFY2(bar->value() > 0, control->metaObject()->className());
            QVERIFY(!control->hasFocus());
        }
        QCOMPARE(panel()->slider()->value(), position);
        QCOMPARE(spin->value(), 50);
        QCOMPARE(combo->currentIndex(), 0);
        QTest::qWait(50);
        QCOMPARE(bloc().state().imageQuality, quality);
    }

    // The column is narrow: the system printer chooser fits it, and the printer panel's pickers
    // (paper type, direction, paper position) take its whole width under their captions, every
    // option shown whole, in both languages.
    void printerPartFitsTheColumn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("zh") << QStringLiteral("zh");
    }
    void printerPartFitsTheColumn()
    {
        QFETCH(QString, language);
        f().service().addSampleRoutes();
        f().start(language);
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"), m_fourBySix);
        QVERIFY(page() != nullptr);
        QVERIFY(panel()->printerPanel()->usbManage()->width() <= DocumentEditorPrintWidget::kColumnWidth);
        PrinterSetWidget *set = panel()->printerPanel()->printSet();
        QVERIFY(set->stacked());
        for (PrintPreViewSetWidget *picker : {set->paperTypePicker(), set->directionPicker(), set->positionPicker()}) {
            QCOMPARE(picker->width(), DocumentEditorPrintWidget::kColumnWidth);
            for (int i = 0; i < picker->options().size(); ++i) {
                const QString &name = picker->options().at(i).name;
                QVERIFY2(QFontMetrics(picker->captionFont(i)).horizontalAdvance(name)
                             <= picker->segmentRect(i).width() - 4,
                         qPrintable(name));
            }
        }
    }

    // The preview turns clockwise by the print direction of the printer panel.
    void previewTurn_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("degrees");
        QTest::newRow("90°") << 1 << 90;
        QTest::newRow("270°") << 3 << 270;
        QTest::newRow("0°") << 0 << 0;
    }
    void previewTurn()
    {
        QFETCH(int, direction);
        QFETCH(int, degrees);
        openEditor(m_fourBySix);
        const PrintDirectionTypeModel option = ResourceData::getPrintDirectionList().at(direction);
        read<PrinterManageBloc>(page()).add(PrinterManageEvent::printDirectionTypeChanged(option));
        QTRY_COMPARE(page()->preview()->turnDegrees(), degrees);
        // The turned paper still fits the area.
        const QRectF box = page()->preview()->paperBox();
        const QSizeF shown = degrees % 180 == 0 ? box.size() : box.size().transposed();
        QVERIFY(shown.width() <= page()->preview()->width() + 0.5);
        QVERIFY(shown.height() <= page()->preview()->height() + 0.5);
    }

    // The navigator changes the page shown; one page has no navigator.
    void navigator()
    {
        openEditor(m_fourBySix);
        widget_test::click(page()->pageNavigator()->control(QStringLiteral("last")));
        QTRY_COMPARE(bloc().state().pageIndex, 2);
        cleanup();
        init();
        openEditor(m_fourBySix.mid(0, 1));
        QVERIFY(!page()->pageNavigator() || !page()->pageNavigator()->isVisible());
    }

    // A PDF whose first page cannot be rendered: the screen enters on page 2's paper, shows why
    // page 1 is missing in place of its preview, and a click there asks for it again.
    void aPageThatCannotBeRendered()
    {
        const auto renderer = hostile_pdf::openWithSmallBudget(m_files.filePath(QStringLiteral("bad-first.pdf")),
                                                                  hostile_pdf::firstPageThatCannotBeRendered());
        QVERIFY(renderer);
        f().service().addSampleRoutes();
        f().start();
        f().app->navigator()->pushRoute(QStringLiteral("/pdf"));
        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"),
                                        DocumentPages{QList<QByteArray>(3), QStringLiteral("bad-first"), renderer, {}});
        QVERIFY(page() != nullptr);
        DocumentPreviewView *preview = page()->preview();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->pageError().isEmpty(), kWaitMs);
        QCOMPARE(preview->pageError(), *bloc().state().pageError);
        QVERIFY(preview->findChild<QLabel *>(QStringLiteral("pageError"))->isVisible());
        QCOMPARE(panel()->widthValue()->value(), QStringLiteral("35.0"));
        QVERIFY(!bloc().state().errorMsg);

        // The click clears the text while the page is asked for, and the failure comes back.
        int cleared = 0;
        QObject watcher;
        bloc().listen(&watcher, [&cleared](const DocumentEditorState &previous, const DocumentEditorState &current) {
            cleared += previous.pageError && !current.pageError ? 1 : 0;
        });
        widget_test::click(preview);
        QTRY_COMPARE(cleared, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->pageError().isEmpty(), kWaitMs);
        QCOMPARE(preview->pageError(), *bloc().state().pageError);
    }

    // No pages: the screen asks for a document and nothing reaches the state machine.
    void noPages()
    {
        openEditor({});
        QVERIFY(page()->emptyNotice()->isVisible());
        QCOMPARE(page()->emptyNotice()->text(), S::current().pdf_choose_doc());
        QTest::qWait(100);
        QVERIFY(bloc().state().imageList.isEmpty());
    }

    // Open document returns to "/pdf" with the chosen file; cancelling stays; "Last step" goes
    // back to "/pdf".
    void openAndBack()
    {
        openEditor(m_fourBySix);
        std::optional<QString> answer;
        QStringList asked;
        FileUtils::setPicker([&](const QString &, const QStringList &extensions) {
            asked = extensions;
            return answer;
        });
        widget_test::click(page()->findChild<QWidget *>("openDocument"));
        QTest::qWait(100);
        QCOMPARE(asked, documentFormats);
        QCOMPARE(routeName(), QStringLiteral("/pdfEditor"));

        answer = writeFile(m_files.filePath("picked.png"), encoded(filled(QSize(40, 40))));
        widget_test::click(page()->findChild<QWidget *>("openDocument"));
        QTRY_COMPARE(routeName(), QStringLiteral("/pdf"));

        f().app->navigator()->pushRoute(QStringLiteral("/pdfEditor"), m_fourBySix);
        widget_test::click(panel()->backButton());
        QTRY_COMPARE(routeName(), QStringLiteral("/pdf"));
    }
};

QTEST_MAIN(DocumentEditorPageTest)
#include "tst_document_editor_page.moc"
