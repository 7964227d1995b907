// Opening a design in the editor: a local file or a cloud download with its progress, the
// missing fonts fetched one after another with their counter, a font or template that fails,
// a reply without a length, a corrupt file (after which nothing is saved over the design), the
// background pictures, and the editor closed while a download runs.
#include "await_task.h"
#include "editor_fixture.h"
#include "file_bytes.h"

#include <model/sql/download_util.h>
#include <generated/l10n.h>
#include <util/dir_holder.h>
#include <model/data/singleton.h>

#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/element/text/text_layout_box.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using fake::FakeReply;

class EditorOpenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    EditorFixture &f() { return *m_f; }

    /// A catalogue of three fonts served by the fake service (Beta's file answers as given).
    void serveCatalogue(FakeReply beta = FakeReply::bytes(fontBytes("DejaVuSerif.ttf"), "font/ttf"))
    {
        f().service().addFile("fonts/alpha.ttf", fontBytes("DejaVuSans.ttf"), "font/ttf");
        f().service().route("fonts/beta.ttf", [beta](const fake::RecordedRequest &) { return beta; });
        f().service().addFile("fonts/gamma.ttf", fontBytes("DejaVuSansMono.ttf"), "font/ttf");
        Singleton::instance().fontList = {FontModel{zuno::editor::defaultFontFamily(), QString()},
                                          FontModel{"Alpha", f().url("fonts/alpha.ttf")},
                                          FontModel{"Beta", f().url("fonts/beta.ttf")},
                                          FontModel{"Gamma", f().url("fonts/gamma.ttf")}};
    }

    QString threeFontDesign()
    {
        return f().writeDesign([](LabelEditorConfigController &c) {
            EditorFixture::addText(c, "a", "Alpha");
            EditorFixture::addText(c, "b", "Beta");
            EditorFixture::addText(c, "c", "Gamma");
            EditorFixture::addText(c, "d", zuno::editor::defaultFontFamily());
        });
    }

    /// Opens `design` the way the page does and waits until its elements are on the canvas.
    void open(const TemplateData &design, int elements)
    {
        f().add(EditorTemplateDataEvent{design});
        QTRY_COMPARE(f().controller->getElementList().size(), elements);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<EditorFixture>();
    }
    void cleanup() { m_f.reset(); }

    // A local design whose fonts are all in the font folder opens without a progress text and
    // without asking for the catalogue; its rows and columns come from the file.
    void opensLocalDesign()
    {
        QFile alpha(DownloadUtil::fontFilePath("Alpha"));
        QVERIFY(alpha.open(QIODevice::WriteOnly));
        alpha.write(fontBytes("DejaVuSansMono.ttf"));
        alpha.close();
        TemplateData design = EditorFixture::record("local");
        design.localTemplatePath = f().writeDesign([](LabelEditorConfigController &c) {
            EditorFixture::addText(c, "hello", "Alpha");
            c.changeEditorConfig(50, 30, 2, 3, 1.5, 2);
        });
        f().start(design);
        f().states.clear();
        f().service().clearRequests();
        open(design, 1);
        QTRY_COMPARE(f().state().templateData->column, 3);
        QCOMPARE(f().state().templateData->row, 2);
        QCOMPARE(f().state().templateData->rowSpace, 1.5);
        QCOMPARE(f().loadTexts(), QStringList());
        QVERIFY(f().service().requestsTo("api/tem.app_shared/getNewFontList").isEmpty());
        QVERIFY(f().state().canvasImageList.isEmpty());
        // The font of the folder draws the family.
        QCOMPARE(QFontInfo(TextFonts::font("Alpha", 30)).family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // Missing fonts are looked up in the catalogue, fetched only when the app-wide list is
    // empty; a family the catalogue lacks is skipped and the design still opens.
    void catalogueFetchedOnlyWhenNeeded()
    {
        TemplateData design = EditorFixture::record("local");
        design.localTemplatePath = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "x", "Nowhere Sans"); });
        f().start(design, false);
        f().service().clearRequests();
        open(design, 1);
        QCOMPARE(f().service().requestsTo("api/tem.app_shared/getNewFontList").size(), 1);
        QVERIFY(f().downloadFailures.isEmpty());
    }

    // A cloud design: "Preparing...", the percentages of the enciphered download, then the
    // overlay closes; the canvas shows the design and its background addresses are listed.
    void opensCloudDesignWithProgress()
    {
        const QString path = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "cloud"); },
            {"https://pictures.example/a.png", "https://pictures.example/b.png"});
        FakeReply reply = FakeReply::bytes(
            EncryptUtils::encipher(test::fileBytes(path), EncryptUtils::seedForTime(1700000000000)),
            "application/octet-stream");
        reply.pieceSize = reply.body.size() / 6 + 1;
        reply.piecePause = std::chrono::milliseconds(40);
        f().service().route("files/cloud/a.tkvqs", [reply](const fake::RecordedRequest &) { return reply; });
        TemplateData design = EditorFixture::record("cloud");
        design.templateId = 301;
        design.fileWeb = f().url("files/cloud/a.tkvqs");
        design.canvasImg = {"https://record.example/ignored.png"};
        f().start(design);
        f().states.clear();
        open(design, 1);
        QTRY_COMPARE(f().state().canvasImageList,
                     QStringList({"https://pictures.example/a.png", "https://pictures.example/b.png"}));
        const QStringList texts = f().loadTexts();
        QCOMPARE(texts.first(), S::current().preparing());
        QVERIFY2(texts.filter(S::current().downloading(0).left(4)).size() >= 3, qPrintable(texts.join('|')));
        QVERIFY(texts.contains(S::current().downloading(100)));
        QCOMPARE(texts.last(), QStringLiteral("-"));
    }

    // Three missing catalogue fonts: the counter shows (1/3), (2/3), (3/3) in turn, one font at a
    // time, and the design opens after the third.
    void countsFontDownloads()
    {
        serveCatalogue();
        TemplateData design = EditorFixture::record("fonts");
        design.localTemplatePath = threeFontDesign();
        f().start(design, false);
        f().states.clear();
        open(design, 4);
        QStringList counters;
        for (const QString &text : f().loadTexts()) {
            if (text.contains('/')) {
                counters << text;
            }
        }
        QCOMPARE(counters,
                 QStringList({S::current().downloading_font("(1/3)"), S::current().downloading_font("(2/3)"),
                              S::current().downloading_font("(3/3)")}));
        QCOMPARE(f().lastLoadText(), QStringLiteral("-"));
        for (const QString &family : QStringList{"Alpha", "Beta", "Gamma"}) {
            QVERIFY(QFileInfo::exists(DownloadUtil::fontFilePath(family)));
        }
        QCOMPARE(QFontInfo(TextFonts::font("Gamma", 30)).family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // The second font fails: its notice says why, the overlay does not stay, the other fonts
    // are fetched and the design opens with a stand-in for the missing one.
    void secondFontFails()
    {
        serveCatalogue(FakeReply::statusOnly(404));
        TemplateData design = EditorFixture::record("fonts");
        design.localTemplatePath = threeFontDesign();
        f().start(design, false);
        open(design, 4);
        QCOMPARE(f().downloadFailures.size(), 1);
        QVERIFY(f().downloadFailures.first().startsWith(S::current().download_fail("").chopped(1)));
        QVERIFY(f().downloadFailures.first().contains("404"));
        QVERIFY(QFileInfo::exists(DownloadUtil::fontFilePath("Alpha")));
        QVERIFY(!QFileInfo::exists(DownloadUtil::fontFilePath("Beta")));
        QVERIFY(QFileInfo::exists(DownloadUtil::fontFilePath("Gamma")));
        QVERIFY(!f().state().loadMsg);
    }

    // Neither the template nor the font tells its length: no percentage, but each step goes on
    // once its file is complete and the overlay closes.
    void withoutContentLength()
    {
        FakeReply font = FakeReply::bytes(fontBytes("DejaVuSerif.ttf"), "font/ttf");
        font.withoutContentLength = true;
        serveCatalogue(font);
        const QString path = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "b", "Beta"); });
        FakeReply file = FakeReply::bytes(test::fileBytes(path), "application/xml");
        file.withoutContentLength = true;
        f().service().route("files/cloud/plain.tkvq", [file](const fake::RecordedRequest &) { return file; });
        TemplateData design = EditorFixture::record("cloud");
        design.templateId = 9;
        design.fileWeb = f().url("files/cloud/plain.tkvq");
        f().start(design, false);
        f().states.clear();
        open(design, 1);
        QTRY_VERIFY(QFileInfo::exists(DownloadUtil::fontFilePath("Beta")));
        const QStringList texts = f().loadTexts();
        QCOMPARE(texts.first(), S::current().preparing());
        QVERIFY2(texts.filter("%").isEmpty(), qPrintable(texts.join('|')));
        QCOMPARE(texts.last(), QStringLiteral("-"));
    }

    // A file that cannot be read: the tip says so, and from then on no save writes the empty
    // canvas (or what the user put on it) over the stored design.
    void corruptFileRefusesSaves()
    {
        const QString path = f().local.path("corrupt.tkvqs");
        QFile corrupt(path);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("<KvqLable><FileInfo><Width>abc");
        corrupt.close();
        TemplateData design = EditorFixture::record("stored");
        design.templateId = 301;
        design.localTemplatePath = path;
        f().start(design);
        f().add(EditorTemplateDataEvent{design});
        QTRY_VERIFY(f().state().errorMsg);
        QVERIFY(f().state().errorMsg->startsWith(S::current().editor_parsing_failure()));
        f().addText("new text");
        f().service().clearRequests();

        f().add(SaveLocalTemplateCheckExistEvent{"stored"});
        f().add(SaveLocalTemplateEvent{true});
        f().add(EditorSaveTemplateEvent{false});
        QTRY_COMPARE(f().errors.count(S::current().editor_save_unopened()), 3);
        QVERIFY(test::await(f().localTemplates->allLocalTemplate()).isEmpty());
        QVERIFY(f().service().requestsTo("api/tem.app_shared/getToken").isEmpty());
    }

    // A cloud file that cannot be downloaded: "Preparing..." closes, the notice tells the
    // failure, and saves are refused too.
    void failedCloudDownload()
    {
        TemplateData design = EditorFixture::record("gone");
        design.templateId = 77;
        design.fileWeb = f().url("files/cloud/missing.tkvqs");
        f().start(design);
        f().states.clear();
        f().add(EditorTemplateDataEvent{design});
        QTRY_COMPARE(f().downloadFailures, QStringList{S::current().download_fail(QString())});
        QTRY_COMPARE(f().lastLoadText(), QStringLiteral("-"));
        f().addText("typed after");
        f().add(EditorSaveTemplateEvent{false});
        QTRY_COMPARE(f().errors, QStringList{S::current().editor_save_unopened()});
    }

    // A cloud design whose file names no background takes the record's.
    void backgroundsFromTheRecord()
    {
        const QString path = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "x"); });
        f().service().addFile("files/cloud/b.tkvq", test::fileBytes(path), "application/xml");
        TemplateData design = EditorFixture::record("cloud");
        design.templateId = 8;
        design.fileWeb = f().url("files/cloud/b.tkvq");
        design.canvasImg = {"https://record.example/1.png", "https://record.example/2.png"};
        f().start(design, false);
        open(design, 1);
        QTRY_COMPARE(f().state().canvasImageList, design.canvasImg);
    }

    // The editor closes while the cloud file is still coming: the download ends against a
    // closed state machine and a deleted canvas, and nothing is touched.
    void closedWhileDownloading()
    {
        const QString path = f().writeDesign(
            [](LabelEditorConfigController &c) { EditorFixture::addText(c, "late"); });
        FakeReply slow = FakeReply::bytes(test::fileBytes(path), "application/xml");
        slow.pieceSize = 64;
        slow.piecePause = std::chrono::milliseconds(20);
        f().service().route("files/cloud/slow.tkvq", [slow](const fake::RecordedRequest &) { return slow; });
        TemplateData design = EditorFixture::record("slow");
        design.templateId = 5;
        design.fileWeb = f().url("files/cloud/slow.tkvq");
        f().start(design, false);
        f().add(EditorTemplateDataEvent{design});
        QTRY_VERIFY(!f().service().requestsTo("files/cloud/slow.tkvq").isEmpty());
        const EditorState last = f().state();
        f().bloc->close();
        f().controller.reset();
        // Long enough for the whole file and every step after it.
        QTest::qWait(1500);
        QCOMPARE(f().state(), last);
    }
};

QTEST_MAIN(EditorOpenTest)
#include "tst_editor_open.moc"
