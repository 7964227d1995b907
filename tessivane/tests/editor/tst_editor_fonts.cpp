// Fonts in the editor: the built-in family applied at once, a font already in the folder used
// without a download, a download with its percentages and the half-second wait, a choice with
// nothing selected, the undo rule of tables, a file whose family is not the catalogue's name,
// names that must not leave the font folder, and a failed download.
#include "editor_fixture.h"

#include <model/sql/download_util.h>
#include <generated/l10n.h>
#include <util/dir_holder.h>
#include <model/data/singleton.h>

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/element/text/text_layout_box.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QSizeF>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;
using fake::FakeReply;

namespace {

QString familyOf(const ElementWidgetPtr &view)
{
    const ElementConfigPtr model = view->controller().value();
    if (const auto text = std::dynamic_pointer_cast<const TextElementConfig>(model)) {
        return text->fontFamily;
    }
    if (const auto barcode = std::dynamic_pointer_cast<const BarCodeElementConfig>(model)) {
        return barcode->fontFamily;
    }
    if (const auto table = std::dynamic_pointer_cast<const TableElementConfig>(model)) {
        return table->selectTextElementConfig()->fontFamily;
    }
    return QString();
}

} // namespace

class EditorFontsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_f;
    EditorFixture &f() { return *m_f; }

    /// The font list of the font dialog: the built-in family, then the served fonts.
    void offer(const QList<std::pair<QString, QString>> &fonts)
    {
        QList<FontModel> list{FontModel{zuno::editor::defaultFontFamily(), QString()}};
        for (const auto &[name, path] : fonts) {
            list << FontModel{name, f().url(path)};
        }
        Singleton::instance().fontList = list;
        f().start(EditorFixture::record("fonts"), false);
        QCOMPARE(f().state().fontList, list);
    }

    void choose(int index) { f().add(EditorFontDataChangeEvent{index}); }

private Q_SLOTS:
    void init() { m_f = std::make_unique<EditorFixture>(); }
    void cleanup() { m_f.reset(); }

    // The built-in family needs no file: a barcode's caption and a table's cells take it at
    // once, each in one undo step (undo restores whole documents, so a table change without a
    // record of its own would be lost by the next undo).
    void builtInAppliesAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("records");
        QTest::newRow("text") << "text" << 1;
        QTest::newRow("barcode") << "barcode" << 1;
        QTest::newRow("table") << "table" << 1;
    }

    void builtInAppliesAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, records);
        offer({{"Alpha", "fonts/alpha.ttf"}});
        if (kind == u"text") {
            f().addText("x", "Alpha");
        } else if (kind == u"barcode") {
            f().controller->addBarCodeElement();
            f().controller->updateBarCodeElementFontFamily("Alpha");
        } else {
            f().controller->addTableElement();
            dynamic_cast<TableElementController &>(f().controller->getElementList().last()->controller())
                .updateFontFamily("Alpha");
        }
        const ElementWidgetPtr view = f().controller->getElementList().last();
        f().select({view});
        const auto before = f().controller->recordList().size();
        choose(0);
        QTRY_COMPARE(familyOf(view), zuno::editor::defaultFontFamily());
        QCOMPARE(f().controller->recordList().size(), before + records);
        QVERIFY(f().service().requestsTo("fonts/alpha.ttf").isEmpty());
    }

    // A font whose file is in the folder is applied at once: no download, no progress text.
    void fileInFolderAppliesAtOnce()
    {
        QFile file(DownloadUtil::fontFilePath("Alpha"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fontBytes("DejaVuSerif.ttf"));
        file.close();
        offer({{"Alpha", "fonts/alpha.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        f().states.clear();
        choose(1);
        QTRY_COMPARE(familyOf(text), QStringLiteral("Alpha"));
        QCOMPARE(f().loadTexts(), QStringList());
        QVERIFY(f().service().requestsTo("fonts/alpha.ttf").isEmpty());
    }

    // A font to download: its percentages, the overlay closed at the end, and the font applied
    // only after the wait, with one undo step for the text; the texts in that family that
    // were measured with a stand-in are measured again.
    void downloadsThenApplies()
    {
        FakeReply font = FakeReply::bytes(fontBytes("DejaVuSansMono.ttf"), "font/ttf");
        font.pieceSize = font.body.size() / 4 + 1;
        font.piecePause = std::chrono::milliseconds(30);
        f().service().route("fonts/mono.ttf", [font](const fake::RecordedRequest &) { return font; });
        offer({{"Mono", "fonts/mono.ttf"}});
        const ElementWidgetPtr other = f().addText("iiiiiiiiiiii", "Mono");
        const QSizeF standIn(other->controller().value()->width, other->controller().value()->height);
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        f().states.clear();
        const auto before = f().controller->recordList().size();
        choose(1);
        QTRY_COMPARE(f().lastLoadText(), QStringLiteral("-"));
        // The overlay has closed; the font waits a moment before it is applied.
        QCOMPARE(familyOf(text), zuno::editor::defaultFontFamily());
        const QStringList texts = f().loadTexts();
        QCOMPARE(texts.first(), S::current().downloading(0));
        QVERIFY2(texts.filter(S::current().downloading(0).left(4)).size() >= 3, qPrintable(texts.join('|')));
        QTRY_COMPARE(familyOf(text), QStringLiteral("Mono"));
        QCOMPARE(f().controller->recordList().size(), before + 1);
        QCOMPARE(QFontInfo(TextFonts::font("Mono", 30)).family(), QStringLiteral("DejaVu Sans Mono"));
        // Monospaced "i"s are wider than those of the stand-in: the text grows, or wraps onto more
        // lines where its box keeps its width.
        const QSizeF measured(other->controller().value()->width, other->controller().value()->height);
        QVERIFY2(measured.width() > standIn.width() || measured.height() > standIn.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(measured.width()).arg(measured.height())));
    }

    // Nothing selected: the font is still downloaded and registered, no element changes.
    void nothingSelected()
    {
        f().service().addFile("fonts/serif.ttf", fontBytes("DejaVuSerif.ttf"), "font/ttf");
        offer({{"Serif Pick", "fonts/serif.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({});
        const auto before = f().controller->recordList().size();
        choose(1);
        QTRY_COMPARE(QFontInfo(TextFonts::font("Serif Pick", 30)).family(), QStringLiteral("DejaVu Serif"));
        QTest::qWait(100);
        QCOMPARE(familyOf(text), zuno::editor::defaultFontFamily());
        QCOMPARE(f().controller->recordList().size(), before);
    }

    // A downloaded family on a table's cells takes an undo step.
    void downloadedFamilyOnATable()
    {
        f().service().addFile("fonts/serif.ttf", fontBytes("DejaVuSerif.ttf"), "font/ttf");
        offer({{"Serif Pick", "fonts/serif.ttf"}});
        f().controller->addTableElement();
        const ElementWidgetPtr table = f().controller->getElementList().last();
        f().select({table});
        const auto before = f().controller->recordList().size();
        choose(1);
        QTRY_COMPARE(familyOf(table), QStringLiteral("Serif Pick"));
        QCOMPARE(f().controller->recordList().size(), before + 1);
    }

    // The catalogue's "Foo.Bold" is a file whose own family is DejaVu Sans Mono: texts in
    // "Foo.Bold" draw with it, now and after the folder is registered again at an opening.
    void catalogueNameIsNotTheFilesFamily()
    {
        f().service().addFile("fonts/foo.ttf", fontBytes("DejaVuSansMono.ttf"), "font/ttf");
        offer({{"Foo.Bold", "fonts/foo.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        choose(1);
        QTRY_COMPARE(familyOf(text), QStringLiteral("Foo.Bold"));
        QCOMPARE(QFontInfo(TextFonts::font("Foo.Bold", 30)).family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(QFileInfo(DownloadUtil::fontFilePath("Foo.Bold")).fileName(), QStringLiteral("Foo%2EBold.ttf"));
        QCOMPARE(DownloadUtil::fontFamilyOfFile(DownloadUtil::fontFilePath("Foo.Bold")), QStringLiteral("Foo.Bold"));
    }

    // Names from a server or a file are only names: the file stays in the font folder.
    void namesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("parent folder") << "../x" << "%2E%2E%2Fx.ttf";
        QTest::newRow("absolute") << "/etc/passwd" << "%2Fetc%2Fpasswd.ttf";
        QTest::newRow("backslash and percent") << "a\\b%" << "a%5Cb%25.ttf";
        QTest::newRow("letters, digits, space, - and _") << "Noto Sans-CJK_2" << "Noto Sans-CJK_2.ttf";
        QTest::newRow("Chinese letters") << QString::fromUtf8("\xe9\xbb\x91\xe4\xbd\x93") << QString::fromUtf8("\xe9\xbb\x91\xe4\xbd\x93.ttf");
    }

    void namesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = DownloadUtil::fontFilePath(name);
        QCOMPARE(QFileInfo(path).absolutePath() + '/', QDir(DirHolder::getTemplateFontDir()).absolutePath() + '/');
        QCOMPARE(QFileInfo(path).fileName(), file);
        QCOMPARE(DownloadUtil::fontFamilyOfFile(path), name);
    }

    // "../x" chosen in the editor: downloaded into the folder, nothing written beside it.
    void downloadOfAHostileName()
    {
        f().service().addFile("fonts/x.ttf", fontBytes("DejaVuSerif.ttf"), "font/ttf");
        offer({{"../x", "fonts/x.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        choose(1);
        QTRY_COMPARE(familyOf(text), QStringLiteral("../x"));
        QCOMPARE(EditorFixture::filesIn("font"), QStringList{"%2E%2E%2Fx.ttf"});
        QVERIFY(!QFileInfo::exists(DirHolder::getAppSupportDir() + "x.ttf"));
    }

    // A family of a hundred Chinese letters (300 bytes): the font's file name is shortened to
    // fit the file system, the download succeeds and the text takes the family; the note
    // beside the font gives the family back at the next opening.
    void longFamilyName()
    {
        f().service().addFile("fonts/long.ttf", fontBytes("DejaVuSerif.ttf"), "font/ttf");
        const QString family(100, QChar(0x9ED1));
        offer({{family, "fonts/long.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        choose(1);
        QTRY_COMPARE(familyOf(text), family);
        QCOMPARE(QFontInfo(TextFonts::font(family, 30)).family(), QStringLiteral("DejaVu Serif"));
        const QStringList files = EditorFixture::filesIn("font");
        QCOMPARE(files.size(), 2);
        for (const QString &name : files) {
            QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        }
        const QString path = DownloadUtil::fontFilePath(family);
        QVERIFY(files.contains(QFileInfo(path).fileName()));
        QCOMPARE(DownloadUtil::fontFamilyOfFile(path), family);
    }

    // The list the editor fetches itself (the app-wide list still empty) is the catalogue as
    // it is, without the built-in family.
    void listFetchedByTheEditor()
    {
        f().start(EditorFixture::record("fonts"), false);
        QTRY_VERIFY(!f().state().fontList.isEmpty());
        QVERIFY(std::none_of(f().state().fontList.cbegin(), f().state().fontList.cend(),
                             [](const FontModel &font) { return font.name == zuno::editor::defaultFontFamily(); }));
        QCOMPARE(f().state().fontList.first().name, QStringLiteral("Source Han Sans"));
    }

    // A font that cannot be downloaded: the notice, the overlay closed, the element unchanged.
    void failedDownload()
    {
        offer({{"Missing", "fonts/missing.ttf"}});
        const ElementWidgetPtr text = f().addText("x");
        f().select({text});
        choose(1);
        // The notice names the reason: the server's 404.
        QTRY_COMPARE(f().downloadFailures.size(), 1);
        QVERIFY(f().downloadFailures.first().startsWith(S::current().download_fail("").chopped(1)));
        QVERIFY(f().downloadFailures.first().contains("404"));
        QTRY_VERIFY(!f().state().loadMsg);
        QTest::qWait(EditorBloc::fontApplyDelay.count() + 100);
        QCOMPARE(familyOf(text), zuno::editor::defaultFontFamily());
        QVERIFY(EditorFixture::filesIn("font").isEmpty());
    }
};

QTEST_MAIN(EditorFontsTest)
#include "tst_editor_fonts.moc"
