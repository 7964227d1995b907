// The editor state machine's own rules: the state's derived values, the data-source position
// when the selection changes, deleting an element others read, the label setting in inches,
// links to connections and columns, removed connections, the print hand-off, the icon library,
// cloud and local pictures and the background choice.
#include "../sql/xlsx_builder.h"
#include "await_task.h"
#include "editor_fixture.h"

#include <common/provider.h>
#include <feature/editor/bloc/print_hand_off.h>
#include <generated/l10n.h>
#include <util/dir_holder.h>

#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/file/data_model_app_utils.h>
#include <zuno_editor/utils/work_pool.h>

#include <hostile_pictures.h>
#include <png_bytes.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <functional>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using fake::FakeReply;
using testsupport::pngClaiming;

namespace {

DataSource bound(const QString &connection, const QString &cell, const QString &path = {})
{
    DataSource s;
    s.type = TextDataSourceType::Sql;
    s.connectionStr = connection;
    s.excelLocalPath = path;
    s.cellValue = cell;
    return s;
}

QByteArray png(QColor colour)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The sources of the element (of a table: of its first cell).
QList<DataSource> sourcesOf(const ElementWidgetPtr &view)
{
    const ElementConfigPtr model = view->controller().value();
    if (const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model)) {
        return text->dataSourceList;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const BarCodeElementConfig>(model)) {
        return barcode->dataSourceList;
    }
    if (const auto table = std::dynamic_pointer_cast<const TableElementConfig>(model)) {
        return table->textList.first()->dataSourceList;
    }
    return {};
}

void setSources(const ElementWidgetPtr &view, const QList<DataSource> &sources)
{
    BaseElementController &c = view->controller();
    if (auto *text = dynamic_cast<TextElementController *>(&c)) {
        text->setValue(text->config()->copyWith({.dataSourceList = sources}));
    } else if (auto *barcode = dynamic_cast<BarCodeConfigController *>(&c)) {
        barcode->setValue(barcode->config()->copyWith({.dataSourceList = sources}));
    }
}

/// The table's cells with these sources, first cell first.
void setCellSources(const ElementWidgetPtr &view, const QList<QList<DataSource>> &perCell)
{
    auto &table = dynamic_cast<TableElementController &>(view->controller());
    QList<TextElementConfigPtr> cells = table.config()->textList;
    for (int i = 0; i < perCell.size(); ++i) {
        cells[i] = cells[i]->copyWith({.dataSourceList = perCell[i]});
    }
    table.setValue(table.config()->copyWith({.textList = cells}));
}

} // namespace

class EditorBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    EditorFixture &f() { return *m_f; }

    /// A workbook with a sheet of names and prices and a second sheet.
    QString workbook()
    {
        const QString path = f().local.path("book.xlsx");
        XlsxBuilder::write(
            path,
            XlsxBuilder::workbook({{{"Prices",
                                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                                     "<c r=\"B1\" t=\"inlineStr\"><is><t>Price</t></is></c></row>"
                                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>basil</t></is></c>"
                                     "<c r=\"B2\"><v>1.99</v></c></row>"},
                                    {"Other", ""}}}));
        return path;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<EditorFixture>(); }
    void cleanup() { m_f.reset(); }

    // The sources the panels show: none for pictures, lines and shapes; a table's first
    // selected cell's; and no current source when the position lies past the list.
    void dataSourceListByKind()
    {
        f().start(EditorFixture::record("kinds"), false);
        f().controller->addLineElement(LineDirection::Horizontal);
        f().select({f().controller->getElementList().last()});
        QTRY_COMPARE(f().state().selectElementList.size(), 1);
        QVERIFY(f().state().dataSourceList().isEmpty());
        QVERIFY(!f().state().currentDataSource());

        f().controller->addTableElement();
        const ElementWidgetPtr table = f().controller->getElementList().last();
        setCellSources(table, {{plain("a"), plain("b")}});
        f().select({table});
        f().add(DataSourceIndexChangeEvent{1});
        QTRY_COMPARE(f().state().dataSourceIndex, 1);
        QCOMPARE(f().state().currentDataSource()->textValue, QStringLiteral("b"));
        // The selected cell now has one source only: the position lies past it.
        setCellSources(table, {{plain("a")}});
        QCOMPARE(f().state().dataSourceList().size(), 1);
        QVERIFY(!f().state().currentDataSource());
        f().add(DataSourceIndexChangeEvent{-1});
        QTRY_VERIFY(!f().state().currentDataSource());
    }

    // Another element resets the source position; the same element (another cell of the same
    // table) keeps it; an empty selection keeps the element's key, so taking the element again
    // keeps the position too.
    void selectionKeepsOrResetsThePosition()
    {
        f().start(EditorFixture::record("selection"), false);
        const ElementWidgetPtr text = f().addText("t");
        f().controller->addTableElement();
        const ElementWidgetPtr table = f().controller->getElementList().last();
        f().select({table});
        f().add(DataSourceIndexChangeEvent{2});
        f().select({table});
        QTRY_COMPARE(f().state().selectElementList, QList<ElementWidgetPtr>{table});
        QCOMPARE(f().state().dataSourceIndex, 2);
        f().select({text});
        QTRY_COMPARE(f().state().dataSourceIndex, 0);
        f().add(DataSourceIndexChangeEvent{1});
        f().select({});
        QTRY_VERIFY(f().state().selectElementList.isEmpty());
        QCOMPARE(f().state().currentElementKey, text->controller().value()->key.toString());
        f().select({text});
        QTRY_COMPARE(f().state().selectElementList.size(), 1);
        QCOMPARE(f().state().dataSourceIndex, 1);
    }

    // Deleting an element whose value another element shows asks first (the canvas stays as it
    // is until the answer); an element nobody reads goes at once.
    void deleteAsksWhenReferenced()
    {
        f().start(EditorFixture::record("delete"), false);
        const ElementWidgetPtr source = f().addText("shown elsewhere");
        const ElementWidgetPtr reader = f().addText("reader");
        DataSource link = DataSource::initializeDataSource(TextDataSourceType::ElementValue, {});
        link.elementId = source->controller().value()->elementId;
        setSources(reader, {link});
        f().select({source});
        f().add(EditorElementDeleteEvent{});
        QTRY_VERIFY(f().state().isShowDeleteElement);
        QCOMPARE(f().controller->getElementList().size(), 2);
        f().add(ChangeDeleteElementEvent{false});
        QCOMPARE(f().controller->getElementList().size(), 2);

        f().select({reader});
        f().add(EditorElementDeleteEvent{});
        QTRY_COMPARE(f().controller->getElementList().size(), 1);
        QVERIFY(!f().state().isShowDeleteElement);
    }

    // The label-setting dialog speaks inches: 2 x 1 in with gaps of 0.5 and 0.25 in makes a
    // 50.8 x 25.4 mm label with 2 rows and 3 columns 12.7 and 6.35 mm apart; the record keeps
    // its unit.
    void labelSettingInInches()
    {
        f().start(EditorFixture::record("setting"), false);
        TemplateData chosen = EditorFixture::record("renamed", "2", "1");
        chosen.templateUnit = TemplateUnit::Inch;
        chosen.row = 2;
        chosen.column = 3;
        chosen.rowSpace = 0.5;
        chosen.columnSpace = 0.25;
        f().add(EditorSettingEvent{chosen});
        const auto &label = *f().controller->value();
        QCOMPARE(label.width, 50.8);
        QCOMPARE(label.height, 25.4);
        QCOMPARE(label.row, 2);
        QCOMPARE(label.column, 3);
        QCOMPARE(label.rowSpace, 12.7);
        QCOMPARE(label.columnSpace, 6.35);
        QCOMPARE(f().state().templateData->width, QStringLiteral("50.800"));
        QVERIFY(f().state().templateData->templateUnit == TemplateUnit::Inch);
        QCOMPARE(f().state().templateData->name, QStringLiteral("renamed"));
    }

    // A spreadsheet connection links the current source to the first sheet's first column and
    // shows its first value; another column then reads that column, with the query text of a
    // cloud spreadsheet; a barcode gets the same without an undo step; a source that is not a
    // link ignores a column choice.
    void linksToConnectionsAndColumns()
    {
        f().start(EditorFixture::record("links"), false);
        const QString book = workbook();
        const DataSource connection = bound("https://cloud.example/book.xlsx", QString(), book);
        const ElementWidgetPtr text = f().addText("t");
        setSources(text, {plain("price: "), bound(QString(), "Zavur")});
        f().select({text});
        f().add(DataSourceIndexChangeEvent{1});
        f().add(SqlConnectChangeEvent{connection});
        QTRY_COMPARE(sourcesOf(text).at(1).cellValue, QStringLiteral("basil"));
        DataSource linked = sourcesOf(text).at(1);
        QCOMPARE(linked.connectionStr, connection.connectionStr);
        QCOMPARE(linked.excelLocalPath, book);
        QCOMPARE(linked.tableName, QStringLiteral("Prices"));
        QCOMPARE(linked.columnName, QStringLiteral("Name"));

        f().add(DatabaseFirstValueEvent{"Prices", "Price"});
        QTRY_COMPARE(sourcesOf(text).at(1).cellValue, QStringLiteral("1.99"));
        QCOMPARE(sourcesOf(text).at(1).querySql, connection.connectionStr + ",Price");

        f().controller->addBarCodeElement();
        const ElementWidgetPtr barcode = f().controller->getElementList().last();
        setSources(barcode, {linked});
        f().select({barcode});
        const auto records = f().controller->recordList().size();
        f().add(DatabaseFirstValueEvent{"Prices", "Price"});
        QTRY_COMPARE(sourcesOf(barcode).first().cellValue, QStringLiteral("1.99"));
        QCOMPARE(sourcesOf(barcode).first().querySql, connection.connectionStr + ",Price");
        QCOMPARE(f().controller->recordList().size(), records);

        setSources(barcode, {plain("fixed")});
        f().add(DatabaseFirstValueEvent{"Prices", "Name"});
        QTest::qWait(200);
        QCOMPARE(sourcesOf(barcode), QList<DataSource>{plain("fixed")});

        // A connection of no known kind is ignored.
        f().add(SqlConnectChangeEvent{bound("nothing", "x")});
        QTest::qWait(100);
        QCOMPARE(sourcesOf(barcode), QList<DataSource>{plain("fixed")});
    }

    // A text linked to a database: the query text names the column and the table.
    void databaseQueryText()
    {
        f().start(EditorFixture::record("database"), false);
        const ElementWidgetPtr text = f().addText("t");
        setSources(text, {bound("Data Source=127.0.0.1;Port=1;Database=d;User Id=u;", "old")});
        f().select({text});
        f().add(DatabaseFirstValueEvent{"items", "code"});
        QTRY_COMPARE(sourcesOf(text).first().querySql, QStringLiteral("select [code] from [items]"));
        QCOMPARE(sourcesOf(text).first().columnName, QStringLiteral("code"));
    }

    // Removing a connection turns every binding to it into the value it showed, in elements and
    // table cells; bindings to other connections and sources of other kinds stay.
    void removedConnectionBecomesText()
    {
        f().start(EditorFixture::record("removed"), false);
        const QString x = QStringLiteral("https://cloud.example/x.xlsx");
        const QString y = QStringLiteral("https://cloud.example/y.xlsx");
        const ElementWidgetPtr text = f().addText("t");
        DataSource leftover = plain("keep me");
        leftover.connectionStr = x;
        setSources(text, {bound(x, "a"), bound(y, "b"), leftover});
        f().controller->addBarCodeElement();
        const ElementWidgetPtr barcode = f().controller->getElementList().last();
        setSources(barcode, {bound(x, "c")});
        f().controller->addTableElement();
        const ElementWidgetPtr table = f().controller->getElementList().last();
        setCellSources(table, {{bound(x, "d")}, {bound(y, "e")}});
        f().add(UpdateAllSqlListEvent{{bound(x, QString()), bound(y, QString())}});
        f().add(UpdateAllSqlListEvent{{bound(y, QString())}});

        QCOMPARE(sourcesOf(text), QList<DataSource>({plain("a"), bound(y, "b"), leftover}));
        QCOMPARE(sourcesOf(barcode), QList<DataSource>{plain("c")});
        const auto cells = dynamic_cast<TableElementController &>(table->controller()).config()->textList;
        QCOMPARE(cells.at(0)->dataSourceList.size(), 1);
        QVERIFY(cells.at(0)->dataSourceList.first().type == TextDataSourceType::Normal);
        QCOMPARE(cells.at(0)->dataSourceList.first().textValue, QStringLiteral("d"));
        QCOMPARE(cells.at(1)->dataSourceList, QList<DataSource>{bound(y, "e")});
        QCOMPARE(f().state().sqlList, QList<DataSource>{bound(y, QString())});
    }

    // Printing writes a new plain template file each time and opens the preview from a call
    // queued on the event loop, with the background chosen when it runs; the editor's record
    // keeps its own file. An opener that shows nothing under the tag has read the file by the
    // time it returns, and the file goes then. An empty canvas prints nothing.
    void printHandOff()
    {
        struct Opened
        {
            TemplateData templateData;
            int index;
            QWidget *context;
            /// The design's size as the file read while opening.
            QSizeF size;
        };
        QList<Opened> opened;
        QWidget view;
        PrintHandOff::provide(ProviderScope::attach(&view), [&opened](const QString &tag, const TemplateData &data, int index, QWidget *context) {
            QVERIFY(!tag.isEmpty());
            opened.append({data, index, context, DataModelAppUtils::getSize(data.localTemplatePath)});
        });
        TemplateData design = EditorFixture::record("print");
        design.localTemplatePath = QStringLiteral("/own/design.tkvqs");
        f().start(design, false);

        f().add(EditorPrintPreviewEvent{&view});
        QTRY_COMPARE(f().errors, QStringList{S::current().editor_print_empty()});
        QTest::qWait(50);
        QVERIFY(opened.isEmpty());

        f().addText("to print");
        f().add(EditorPrintPreviewEvent{&view});
        f().add(ChangeCanvasImageIndexEvent{1});
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().index, 1);
        QCOMPARE(opened.first().context, &view);
        const QString file = opened.first().templateData.localTemplatePath;
        QVERIFY(file.startsWith(DirHolder::getTemplateDic()));
        QCOMPARE(opened.first().size, QSizeF(50, 30));
        QCOMPARE(opened.first().templateData.name, QStringLiteral("print"));
        QCOMPARE(f().state().templateData->localTemplatePath, design.localTemplatePath);

        f().add(EditorPrintPreviewEvent{&view});
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(opened.last().templateData.localTemplatePath != file);
        QCOMPARE(opened.last().size, QSizeF(50, 30));
        QCOMPARE(EditorFixture::filesIn("template"), QStringList());
    }

    // The icon library: the first category open, its first sub-category chosen and its icons
    // listed; an empty library ends in the tip.
    void iconLibrary()
    {
        f().start(EditorFixture::record("icons"), false);
        f().add(EditorGetIconCategoryEvent{});
        QTRY_VERIFY(!f().state().iconList.isEmpty());
        QVERIFY(f().state().iconClassList.first().expanded);
        QVERIFY(!f().state().iconClassList.last().expanded);
        QCOMPARE(f().state().selectIconClassData->id, f().state().iconClassList.first().son.first().id);
        QCOMPARE(f().state().iconList.size(), 8);
        QVERIFY(!f().state().loadMsg);

        f().add(EditorGetIconListEvent{f().state().iconClassList.first().son.last()});
        QTRY_COMPARE(f().state().iconList.size(), 4);

        f().service().queueReply("api/tem.app_shared/getLogClass", FakeReply::envelope(200, "success", QJsonArray{}));
        f().add(EditorGetIconCategoryEvent{});
        QTRY_VERIFY(f().state().errorMsg);
        QCOMPARE(f().state().iconList.size(), 4);
    }

    // Cloud pictures need a signed-in user; the files asked for are always pictures.
    void cloudPictures()
    {
        f().start(EditorFixture::record("pictures"), false);
        f().add(EditorGetCloudFolderListEvent{});
        QTest::qWait(100);
        QVERIFY(f().service().requestsTo("api/tem.app_public/getCloudClassList").isEmpty());
        QVERIFY(!f().state().loadMsg);

        f().add(ClientEntityChangeEvent{EditorFixture::user()});
        f().service().queueReply("api/tem.app_public/getCloudClassList",
                                 FakeReply::envelope(200, "success", QJsonArray{QJsonObject{{"id", 7}, {"name", "Photos"}}}));
        f().add(EditorGetCloudFolderListEvent{});
        QTRY_COMPARE(f().state().folderList.size(), 1);
        f().service().queueReply(
            "api/tem.app_public/getCloudList",
            FakeReply::envelope(200, "success",
                                QJsonObject{{"count", 1},
                                            {"list", QJsonArray{QJsonObject{{"id", 1},
                                                                            {"name", "leaf.png"},
                                                                            {"url", f().url("files/leaf.png")},
                                                                            {"add_time", "2024-05-01"},
                                                                            {"size", "1"}}}}}));
        f().add(EditorGetCloudFileListEvent{f().state().folderList.first(), CloudDataType::Image});
        QTRY_VERIFY(f().state().fileData);
        const QJsonObject asked = f().service().requestsTo("api/tem.app_public/getCloudList").last().json;
        QCOMPARE(asked.value("type").toString(), QStringLiteral("1"));
        QCOMPARE(asked.value("id").toString(), QStringLiteral("7"));
        QCOMPARE(asked.value("user_id").toString(), QStringLiteral("5"));

        // The chosen file becomes the picture of the selected image element.
        f().service().addFile("files/leaf.png", png(Qt::darkGreen), "image/png");
        f().service().addFile("files/start.png", png(Qt::red), "image/png");
        test::await(f().controller->addImageElement(false, {}, f().url("files/start.png")));
        const ElementWidgetPtr image = f().controller->getElementList().last();
        f().select({image});
        const QString before = image->controller().valueAs<ImageElementConfig>()->imageData;
        f().add(EditorAddNetImageEvent{f().state().fileData->list.first()});
        QTRY_VERIFY(image->controller().valueAs<ImageElementConfig>()->imageData != before);
    }

    // A picture file chosen for the selected image element replaces its picture with one undo
    // step; a cancelled choice or another kind of element changes nothing.
    void localPicture()
    {
        f().start(EditorFixture::record("local picture"), false);
        f().service().addFile("files/start.png", png(Qt::red), "image/png");
        test::await(f().controller->addImageElement(false, {}, f().url("files/start.png")));
        const ElementWidgetPtr image = f().controller->getElementList().last();
        f().select({image});
        const QString picture = f().local.path("blue.png");
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(Qt::blue));
        file.close();

        std::optional<QString> chosen;
        f().bloc->setImagePicker([&chosen] { return chosen; });
        const QString before = image->controller().valueAs<ImageElementConfig>()->imageData;
        const auto records = f().controller->recordList().size();
        f().add(EditorAddLocalImageEvent{});
        QTest::qWait(100);
        QCOMPARE(image->controller().valueAs<ImageElementConfig>()->imageData, before);

        chosen = picture;
        f().add(EditorAddLocalImageEvent{});
        QTRY_VERIFY(image->controller().valueAs<ImageElementConfig>()->imageData != before);
        QCOMPARE(f().controller->recordList().size(), records + 1);

        const ElementWidgetPtr text = f().addText("not a picture");
        f().select({text});
        const auto textModel = text->controller().value();
        f().add(EditorAddLocalImageEvent{});
        QTest::qWait(100);
        QCOMPARE(text->controller().value(), textModel);
    }

    // A picture file that is not taken leaves the element as it was and says why, in the
    // user's language: pipes named as pictures (one for every thread of the work pool and one
    // more: none of them holds a thread), a link to /dev/zero, a header claiming more pixels
    // than a picture may have, bytes that are no picture, a PNG chunk claiming 2 GiB of 44
    // bytes, drawings named as pictures, pictures cut short. Meanwhile a scaled paint on the
    // window's thread returns.
    void refusedLocalPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("picks");
        QTest::addColumn<QByteArray>("content"); // of the file, but for the pipes and the link
        QTest::addColumn<std::function<QString()>>("notice");
        const std::function<QString()> notAFile = [] { return S::current().pdf_not_a_file(); };
        const std::function<QString()> unreadable = [] { return S::current().picture_unreadable(); };
        QTest::newRow("pipes named png") << "pipe.png" << zuno::editor::workPool()->maxThreadCount() + 1
                                         << QByteArray() << notAFile;
        QTest::newRow("link to /dev/zero named png") << "zero.png" << 1 << QByteArray() << notAFile;
        QTest::newRow("PNG header of 100000 x 100000")
            << "wide.png" << 1 << pngClaiming(QSize(100000, 100000))
            << std::function<QString()>([] { return S::current().pdf_picture_too_large(); });
        QTest::newRow("bytes that are no picture") << "text.png" << 1 << QByteArray("no picture") << unreadable;
        QTest::newRow("PNG of 44 bytes whose text chunk claims 2 GiB")
            << "claims.png" << 1 << testsupport::pngChunkPastTheEnd("tEXt", 0x7FFFFFFF) << unreadable;
        QTest::newRow("gzip-compressed drawing of 300 MB named png")
            << "drawing.png" << 1 << testsupport::gzipDrawing(qint64(300) << 20) << unreadable;
        QTest::newRow("drawing named png") << "plain.png" << 1 << testsupport::drawing() << unreadable;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QByteArray bmp = testsupport::encoded(picture, "bmp");
        const QByteArray gif = testsupport::gifBytes(picture);
        const QByteArray jpeg = testsupport::encoded(picture, "jpg");
        QTest::newRow("BMP cut in half") << "cut.bmp" << 1 << bmp.left(bmp.size() / 2) << unreadable;
        QTest::newRow("GIF cut in half") << "cut.gif" << 1 << gif.left(gif.size() / 2) << unreadable;
        QTest::newRow("JPEG cut at 95 %") << "cut.jpg" << 1 << jpeg.left(jpeg.size() * 95 / 100) << unreadable;
    }
    void refusedLocalPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, picks);
        QFETCH(QByteArray, content);
        QFETCH(std::function<QString()>, notice);
        f().start(EditorFixture::record("refused picture"), false);
        f().service().addFile("files/start.png", png(Qt::red), "image/png");
        test::await(f().controller->addImageElement(false, {}, f().url("files/start.png")));
        const ElementWidgetPtr image = f().controller->getElementList().last();
        f().select({image});
        const auto before = image->controller().value();

        QStringList files;
        for (int i = 0; i < picks; ++i) {
            const QString file = f().local.path(QString::number(i) + name);
            if (name == u"pipe.png") {
                QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            } else if (name == u"zero.png") {
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
            } else {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                QCOMPARE(out.write(content), content.size());
            }
            files.append(file);
        }
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_Hans")}) {
            S::load(intl::Locale(language));
            qsizetype next = 0;
            f().bloc->setImagePicker([&files, &next] { return std::optional<QString>(files.at(next++ % files.size())); });
            for (int i = 0; i < picks; ++i) {
                f().add(EditorAddLocalImageEvent{});
            }
            QImage canvas(1600, 1600, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(canvas.rect(), QImage(2400, 2400, QImage::Format_ARGB32_Premultiplied));
            painter.end();
            QTRY_COMPARE(f().state().errorMsg, std::optional<QString>(notice()));
            QTRY_COMPARE(next, qsizetype(picks));
            f().add(EditorAddLocalImageEvent{}); // the same notice again still shows
            QTRY_COMPARE(next, qsizetype(picks + 1));
            QTRY_COMPARE(f().state().errorMsg, std::optional<QString>(notice()));
            QCOMPARE(image->controller().value(), before);
        }
    }

    // The second background: the state, the canvas and one undo step.
    void backgroundChoice()
    {
        f().start(EditorFixture::record("backgrounds"), false);
        const auto records = f().controller->recordList().size();
        f().add(ChangeCanvasImageIndexEvent{1});
        QCOMPARE(f().state().canvasImageIndex, 1);
        QCOMPARE(f().controller->value()->canvasImageIndex, 1);
        QCOMPARE(f().controller->recordList().size(), records + 1);
        f().add(ChangeCanvasImageEvent{true});
        QVERIFY(f().state().isOpenCanvasImage);
    }

    // A copy with nothing changed equals the state; the loading text always clears the error.
    void copiesOfTheState()
    {
        f().start(EditorFixture::record("copies"), false);
        EditorState s = f().state().errorMsgState("failed");
        s = s.copyWith({.qiNiuToken = zuno::Optional<QString>("t"), .canvasImageList = QStringList{"a"}});
        QCOMPARE(s.copyWith({}), s);
        const EditorState loading = s.loadingMsgState("busy");
        QCOMPARE(loading.loadMsg, std::optional<QString>("busy"));
        QVERIFY(!loading.errorMsg);
        QVERIFY(!s.copyWith({.qiNiuToken = zuno::Optional<QString>()}).qiNiuToken);
        QCOMPARE(s.resetTemplateName("new").templateData->name, QStringLiteral("new"));
        f().add(EditorRenameSaveEvent{""});
        QCOMPARE(f().errors, QStringList{S::current().label_input_hint()});
        QCOMPARE(f().state().templateData->name, QStringLiteral("copies"));
    }
};

QTEST_MAIN(EditorBlocTest)
#include "tst_editor_bloc.moc"
