// A text bound to a cloud spreadsheet's column through its data-source block, then Ctrl+P in the running
// editor: the print preview holds one record per data row of the column. Previews opened and
// closed in the running editor leave no template file behind.

#include "../portal/portal_app_fixture.h"
#include "editor_gallery_page.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_element_controller.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/common/editor_data_source_element_widget.h>
#include <feature/editor/view/common/editor_sql_select_data_dialog.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/editor_page.h>
#include <feature/editor/view/element/editor_text_element_widget.h>
#include <feature/print/print/print_preview_bloc.h>
#include <feature/print/print/print_preview_page.h>
#include <util/dir_holder.h>
#include <widget/overlay_dialog.h>

#include <QDir>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

class EditorDataSourcePrintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { S::load(intl::Locale(QStringLiteral("zh_Hans"))); }

    void previewCountsTheColumnRows()
    {
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        EditorPage *page = editor_gallery::openNewLabel(app, QStringLiteral("en"));
        QVERIFY(page);
        // A cloud spreadsheet of the fake service (12 data rows under "Item"), with its local copy
        // as the data-source dialog leaves it.
        const QUrl url = app.service().url(QStringLiteral("files/cloud_data/price_list.xlsx"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price_list.xlsx"));
        {
            QNetworkAccessManager manager;
            QNetworkReply *reply = manager.get(QNetworkRequest(url));
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(reply->readAll());
            delete reply;
        }
        auto &controller = *page->controller();
        EditorElementPropertyWidget *column = page->propertyColumn();
        controller.addTextElement();
        QTRY_VERIFY(qobject_cast<EditorTextElementWidget *>(column->panel()) != nullptr);
        const ElementWidgetPtr text = controller.getElementList().last();
        auto &textController = dynamic_cast<TextElementController &>(text->controller());
        // The entry as a connection made in the data-source dialog leaves it.
        textController.setValue(textController.config()->copyWith(
            {.dataSourceList = QList<DataSource>{
                 DataSource::initializeDataSource(TextDataSourceType::Sql,
                                                  QString(),
                                                  QStringLiteral("Zavur Ivuraruz"))
                     .copyWith({.tableName = QStringLiteral("Prices"),
                                .connectionStr = url.toString(),
                                .excelLocalPath = path})}}));
        auto *block = column->panel()->findChild<EditorDataSourceElementWidget *>();
        QVERIFY(block);
        block->openCellPicker();
        SqlSelectDataView *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<SqlSelectDataView *>(OverlayDialog::view(
                         OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1))))
                    != nullptr);
        QTRY_COMPARE(picker->columns(), (QStringList{"Item", "Price", "Barcode", "Origin"}));
        QTRY_VERIFY(!picker->isLoading());
        picker->pressColumn(0);
        QTRY_COMPARE(textController.config()->dataSourceList.value(0).cellValue,
                     QStringLiteral("Green tea"));
        QTRY_VERIFY(OverlayDialog::openTags().isEmpty());

        // Ctrl+P, as the user presses it on the editor.
        page->activateWindow();
        QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        PrintPreviewBloc &preview = read<PrintPreviewBloc>(page);
        QTRY_COMPARE_WITH_TIMEOUT(preview.state().dataList.size(), 12, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(preview.state().totalPage, 12, 30000);
    }

    // Ctrl+P three times, each preview loaded and then closed: each loaded the label from a
    // file of its own, and none of these files is left in the template folder.
    void closedPreviewsLeaveNoTemplateFile()
    {
        Navigator::setAnimationsEnabled(false);
        PortalAppFixture app;
        EditorPage *page = editor_gallery::openNewLabel(app, QStringLiteral("en"));
        QVERIFY(page);
        page->controller()->addTextElement();
        // The template folder's files and folders, and those of its folders.
        const auto templateFiles = [] {
            QStringList found;
            QDirIterator files(DirHolder::getTemplateDic(), QDir::AllEntries | QDir::NoDotAndDotDot,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                found << QDir(DirHolder::getTemplateDic()).relativeFilePath(files.next());
            }
            return found;
        };
        QCOMPARE(templateFiles(), QStringList());
        PrintPreviewBloc &preview = read<PrintPreviewBloc>(page);
        for (int round = 0; round < 3; ++round) {
            page->activateWindow();
            QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
            PrintPreviewPage *shown = nullptr;
            QTRY_VERIFY((shown = qobject_cast<PrintPreviewPage *>(OverlayDialog::view(
                             OverlayDialog::openTags().value(OverlayDialog::openTags().size() - 1))))
                        != nullptr);
            // Loaded from its file: the label's one page is drawn.
            QTRY_VERIFY_WITH_TIMEOUT(!shown->imageBox()->image().isNull(), 30000);
            QCOMPARE(preview.state().totalPage, 1);
            // The preview's file, in a folder of its own named after this program.
            const QStringList files = templateFiles();
            QCOMPARE(files.size(), 2);
            const QRegularExpression previewFile(
                QStringLiteral("^preview-%1-[A-Za-z0-9]{6}/template_[0-9]+_[0-9]{6}\\.tkvqs$")
                    .arg(QCoreApplication::applicationPid()));
            QVERIFY2(!files.filter(previewFile).isEmpty(), qPrintable(files.join(u' ')));
            shown->dismiss();
            QTRY_VERIFY(OverlayDialog::openTags().isEmpty());
            QTRY_COMPARE(templateFiles(), QStringList());
        }
    }
};

QTEST_MAIN(EditorDataSourcePrintTest)
#include "tst_editor_data_source_print.moc"
