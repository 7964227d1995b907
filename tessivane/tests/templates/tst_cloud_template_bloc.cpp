// The cloud template manager's state machine against the fake web service: folder reloads and
// the selection, pages and the sort, the search and what follows an operation during one, stale
// answers, the download to a chosen file and the upload of a template file from disk.
#include "cloud_fixture.h"

#include <zuno_editor/file/encrypt_utils.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <generated/l10n.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

using CloudEvent = tessivane::cloud_template::CloudTemplateMainEvent;

namespace {

// Collects the names of `records` in list order, so a page or a search result can be compared with
// one QStringList.
QStringList cloudNames(const QList<TemplateData> &records)
{
    QStringList names;
    for (const TemplateData &record : records) {
        names << record.name;
    }
    return names;
}

/// Log lines written while a test runs (the fake's own server lines left out).
QStringList &cloudLogLines()
{
    // A plain function serves as the message handler and cannot capture, so the lines live in this
    // static list. uploads() clears it before each recording.
    static QStringList lines;
    return lines;
}

void recordCloudLine(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // Lines in any category outside the qt. family are kept, including the application's debug
    // lines that uploads() switches on.
    if (!QByteArray(context.category).startsWith("qt.")) {
        cloudLogLines() << text;
    }
}

} // namespace

// init() gives each test function a fresh CloudFixture with the showcase samples added, and
// cleanup() destroys it. No state, hook or recorded request is carried from one test to the next.
class CloudTemplateBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_f;
    CloudFixture &f() { return *m_f; }
    // The route that serves a folder's page of templates. Counting the requests made to it shows
    // whether a page was asked for.
    const QString pagePath = QStringLiteral("api/tem.app_public/getUserTemplateList");

    /// Signs in and loads the folders as the page does, waiting for the first page.
    void open()
    {
        // The count is read before the events are sent, so the wait below ends only on a load that
        // these events started.
        const int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::clientEntityChange(LocalTemplatesFixture::user()));
        f().send(CloudEvent::getFolderList());
        QTRY_VERIFY(f().cloudState().pageLoadCount > loads);
        QVERIFY(!f().cloudState().loadMsg);
    }
    // Builds the folder the way the page would pass it, with the name the samples give that id. An
    // id the samples do not list gets an empty name.
    FolderData folder(qint64 id) const
    {
        for (const fake::EditorSamples::Folder &item : m_f->samples().folders) {
            if (item.id == id) {
                return FolderData{QString::number(id), item.name, {}};
            }
        }
        return FolderData{QString::number(id), QString(), {}};
    }
    /// Waits for the page load that the last event started.
    void waitForPage(int loadsBefore)
    {
        // Waits first for a newer load and then for the progress text to go, so callers go on from
        // a settled state.
        QTRY_VERIFY(f().cloudState().pageLoadCount > loadsBefore);
        QTRY_VERIFY(!f().cloudState().loadMsg);
    }
    // Searches are counted by the requests the fake received rather than by states, so a repeated
    // identical result still counts.
    int searches() { return int(f().calls(QStringLiteral("searchPrivateList")).size()); }
    /// Types `keyword`, searches and waits for the result.
    void search(const QString &keyword)
    {
        const int before = searches();
        f().send(CloudEvent::searchChange(keyword));
        f().send(CloudEvent::searchClick());
        // Exactly one new search request must arrive, and after it a result list with no progress
        // text.
        QTRY_COMPARE(searches(), before + 1);
        QTRY_VERIFY(f().cloudState().searchTemplateList.has_value() && !f().cloudState().loadMsg);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<CloudFixture>();
        // From the tests below, the showcase has four folders; folder 1 holds 14 templates and
        // folder 2 holds two.
        f().samples().addShowcase();
    }
    void cleanup() { m_f.reset(); }

    // A folder reload keeps the selected folder while it is listed (also under a new name),
    // else takes the first; with no folders nothing is selected, no page is asked for and no
    // progress overlay stays.
    void folderReloadKeepsTheSelection_data()
    {
        // Each row names the change made to the samples after folder 2 is selected, and the folder
        // expected to be selected after the reload. An empty expectation means no folder is
        // selected.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("selected");
        QTest::newRow("still listed") << ""
                                      << "2";
        QTest::newRow("renamed") << "rename"
                                 << "2";
        QTest::newRow("deleted elsewhere") << "remove"
                                           << "1";
        QTest::newRow("no folders") << "empty"
                                    << "";
    }
    void folderReloadKeepsTheSelection()
    {
        QFETCH(QString, change);
        QFETCH(QString, selected);
        open();
        int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::selectFolderChange(folder(2)));
        waitForPage(loads);
        // In the showcase, folders[1] is folder 2, the one just selected. Removing it is what
        // makes the selection fall back to folder 1.
        auto &folders = f().samples().folders;
        if (change == "rename") {
            folders[1].name = QStringLiteral("Parcels");
        } else if (change == "remove") {
            folders.removeAt(1);
        } else if (change == "empty") {
            folders.clear();
        }
        // These snapshots are taken before the reload. The number of page requests shows whether a
        // page was asked for, and the state count shows whether the reload emitted at all.
        const int pagesAsked = int(f().service().requestsTo(pagePath).size());
        const int states = int(f().cloudStates.size());
        loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::getFolderList());
        // Waits for any new state with no progress text. This also covers the no-folders row,
        // where no page load follows.
        QTRY_VERIFY(f().cloudStates.size() > states && !f().cloudState().loadMsg);
        if (selected.isEmpty()) {
            // The short wait gives a page request that should not happen time to reach the fake
            // before the count is compared.
            QTest::qWait(100);
            QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>());
            QCOMPARE(f().service().requestsTo(pagePath).size(), pagesAsked);
        } else {
            waitForPage(loads);
            QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>(selected));
            // The last page request must carry the id of the kept or newly chosen folder.
            // toVariant reads it whether it was sent as a number or as text.
            const QJsonObject asked = f().service().requestsTo(pagePath).last().json;
            QCOMPARE(asked.value("id").toVariant().toString(), selected);
        }
        QCOMPARE(f().cloudState().folderList.size(), folders.size());
        QCOMPARE(f().cloudState().loadMsg, std::optional<QString>());
        QCOMPARE(f().cloudState().errorMsg, std::optional<QString>());
    }

    // The folder already selected sets page 1 and asks for nothing; a sort keeps the page and
    // asks for it in the new order.
    void sameFolderAndSort()
    {
        open();
        int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::pageChange(2));
        waitForPage(loads);
        // With 14 templates in folder 1, page 2 holds the four that remain after the first ten, so
        // a page holds ten.
        QCOMPARE(f().cloudState().cloudTemplateData.templateList.size(), 4); // 14 in folder 1
        const int asked = int(f().service().requestsTo(pagePath).size());
        // Folder 1 is already selected after open(). Choosing it again only resets the page to 1;
        // no request is made and the four listed templates stay.
        f().send(CloudEvent::selectFolderChange(folder(1)));
        QTRY_COMPARE(f().cloudState().page, 1);
        QTest::qWait(100);
        QCOMPARE(f().service().requestsTo(pagePath).size(), asked);
        QCOMPARE(f().cloudState().cloudTemplateData.templateList.size(), 4);

        loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::pageChange(2));
        waitForPage(loads);
        loads = f().cloudState().pageLoadCount;
        // The sort is chosen while page 2 shows. The request keeps page 2 and sends the order as
        // "name desc".
        f().send(CloudEvent::selectSortType(SortModel{QStringLiteral("Z-A"), SortType::NameDesc}));
        waitForPage(loads);
        const QJsonObject sent = f().service().requestsTo(pagePath).last().json;
        QCOMPARE(sent.value("order").toString(), QStringLiteral("name desc"));
        QCOMPARE(sent.value("page").toVariant().toInt(), 2);
        QCOMPARE(f().cloudState().page, 2);
        // Page 2 of 14 names from Z to A: the last four.
        QCOMPARE(cloudNames(f().cloudState().cloudTemplateData.templateList),
                 (QStringList{"Cable marker", "Bin location", "Batch number", "Asset tag"}));
    }

    // Clearing the search returns to the first folder, not the one chosen before.
    void clearedSearchGoesToTheFirstFolder()
    {
        open();
        int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::selectFolderChange(folder(2)));
        waitForPage(loads);
        // A search clears the selected folder, so no folder reads as chosen while results show.
        search(QStringLiteral("label"));
        QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>());
        QCOMPARE(cloudNames(*f().cloudState().searchTemplateList),
                 (QStringList{"Shelf label", "Food date label", "Shipping label"}));
        loads = f().cloudState().pageLoadCount;
        // An empty keyword followed by a click ends the search and loads a page. Folder 2, chosen
        // before, is not restored; folder 1 is selected and shows its 14 templates.
        f().send(CloudEvent::searchChange(QString()));
        f().send(CloudEvent::searchClick());
        waitForPage(loads);
        QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>("1"));
        QCOMPARE(f().cloudState().searchTemplateList, std::optional<QList<TemplateData>>());
        QCOMPARE(f().cloudState().cloudTemplateData.count, 14);
    }

    // Every operation made while search results show is followed by the search again, not by
    // a folder load that has no folder.
    void operationsWhileSearchingSearchAgain_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("found");
        // Each expected list is the "spice" search after the operation: a rename shows the new
        // name, a delete drops the template, and a moved template is still found in its new
        // folder. A copy adds "Spice copy"; a sort or a return to the route finds the same two.
        QTest::newRow("rename") << "rename" << QStringList{"Spice rack", "Spice jar"};
        QTest::newRow("delete") << "delete" << QStringList{"Spice rack"};
        QTest::newRow("move") << "move" << QStringList{"Spice rack", "Spice box"};
        QTest::newRow("copy") << "copy" << QStringList{"Spice rack", "Spice box", "Spice copy"};
        QTest::newRow("sort") << "sort" << QStringList{"Spice rack", "Spice box"};
        QTest::newRow("route return") << "reload" << QStringList{"Spice rack", "Spice box"};
    }
    void operationsWhileSearchingSearchAgain()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, found);
        // Adds a second template named "Spice box", so the search for "spice" finds two templates
        // and lists this one second.
        f().samples().templates.append(
            {501, 2, QStringLiteral("Spice box"), "40", "30", {}, {}, {}});
        open();
        search(QStringLiteral("spice"));
        QCOMPARE(cloudNames(*f().cloudState().searchTemplateList),
                 (QStringList{"Spice rack", "Spice box"}));
        // The template is copied out before the operation, since the search list is replaced when
        // the result comes back.
        const TemplateData box = f().cloudState().searchTemplateList->at(1);
        const int before = searches();
        if (operation == "rename") {
            f().send(CloudEvent::templateRenameSave(QStringLiteral("Spice jar"), box));
        } else if (operation == "delete") {
            f().send(CloudEvent::templateDelete(box));
        } else if (operation == "move") {
            f().send(CloudEvent::templateMove(folder(3), box));
        } else if (operation == "copy") {
            f().send(CloudEvent::templateCopy(QStringLiteral("Spice copy"), box, folder(1)));
        } else if (operation == "sort") {
            f().send(
                CloudEvent::selectSortType(SortModel{QStringLiteral("A-Z"), SortType::NameAsc}));
        } else {
            // getUserTemplateList stands for the page being shown again, as when its route
            // returns.
            f().send(CloudEvent::getUserTemplateList());
        }
        // Exactly one search must follow the operation. A folder load in its place would leave the
        // count unchanged.
        QTRY_COMPARE(searches(), before + 1);
        QTRY_VERIFY(!f().cloudState().loadMsg);
        QCOMPARE(f().cloudState().errorMsg, std::optional<QString>());
        QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>());
        QCOMPARE(cloudNames(*f().cloudState().searchTemplateList), found);
        if (operation == "move") {
            // The move reached the samples: the added template, still last in the list, now has
            // folder 3 as its parent.
            QCOMPARE(f().samples().templates.last().parentId, 3);
        }
    }

    // Two folders chosen one after the other whose pages come back in reverse: the page of the
    // later choice stays.
    void laterFolderChoiceWins()
    {
        open();
        // The first answer (for folder 2) comes late, the second (folder 3) at once.
        for (const int folderId : {2, 3}) {
            // Two replies are queued on the page route, one for each request to come. The first,
            // for folder 2, is delayed 400 ms; the second, for folder 3, comes at once. The count
            // field carries the folder id, so the state shows which answer was applied.
            fake::FakeReply reply = fake::FakeReply::envelope(200,
                                                              "success",
                                                              QJsonObject{{"count", folderId},
                                                                          {"list", QJsonArray{}}});
            reply.delay = std::chrono::milliseconds(folderId == 2 ? 400 : 0);
            f().service().queueReply(pagePath, reply);
        }
        f().send(CloudEvent::selectFolderChange(folder(2)));
        f().send(CloudEvent::selectFolderChange(folder(3)));
        // Three page requests in all: the one from open() and one for each choice.
        QTRY_COMPARE(f().service().requestsTo(pagePath).size(), 3);
        QTRY_COMPARE(f().cloudState().cloudTemplateData.count, 3);
        // 600 ms outlasts the 400 ms delay, so the stale answer for folder 2 has arrived by now
        // and must not have replaced the count of 3.
        QTest::qWait(600);
        QCOMPARE(f().cloudState().cloudTemplateData.count, 3);
        QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>("3"));
    }

    // Deleting the selected folder selects the first and loads it; deleting another keeps all.
    void deletingFolders_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("count");
        // Folder 2 is selected first in both rows. Deleting it falls back to folder 1 with its 14
        // templates; deleting folder 3 keeps folder 2 with its 2.
        QTest::newRow("the selected folder") << 2 << "1" << 14;
        QTest::newRow("another folder") << 3 << "2" << 2;
    }
    void deletingFolders()
    {
        QFETCH(int, deleted);
        QFETCH(QString, selected);
        QFETCH(int, count);
        open();
        int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::selectFolderChange(folder(2)));
        waitForPage(loads);
        loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::folderDelete(QString::number(deleted)));
        // The four showcase folders less the deleted one.
        QTRY_COMPARE(f().cloudState().folderList.size(), 3);
        QTRY_VERIFY(!f().cloudState().loadMsg);
        // Only deleting the selected folder starts a page load that the test has to wait for.
        if (deleted == 2) {
            waitForPage(loads);
        }
        QCOMPARE(f().cloudState().selectFolderId, std::optional<QString>(selected));
        QCOMPARE(f().cloudState().cloudTemplateData.count, count);
    }

    // Deleting the only template of the last page shows the page before it, not an empty
    // folder.
    void deletingTheLastCardOfTheLastPage()
    {
        open();
        // Removing three of folder 1's 14 templates leaves 11: ten fill page 1 and one stands
        // alone on page 2.
        f().samples().templates.removeIf([](const fake::EditorSamples::Template &t) {
            return t.parentId == 1 && t.name == QStringLiteral("Fragile");
        });
        f().samples().templates.removeIf([](const fake::EditorSamples::Template &t) {
            return t.parentId == 1 && (t.name == "Gift tag" || t.name == "Spice rack");
        });
        int loads = f().cloudState().pageLoadCount;
        f().send(CloudEvent::pageChange(2));
        waitForPage(loads);
        QCOMPARE(f().cloudState().cloudTemplateData.templateList.size(), 1);
        loads = f().cloudState().pageLoadCount;
        f().send(
            CloudEvent::templateDelete(f().cloudState().cloudTemplateData.templateList.first()));
        // After the delete, the ten left fit on one page, so page 1 is loaded instead of an empty
        // page 2.
        waitForPage(loads);
        QTRY_COMPARE(f().cloudState().page, 1);
        QTRY_COMPARE(f().cloudState().cloudTemplateData.templateList.size(), 10);
        QCOMPARE(f().cloudState().cloudTemplateData.count, 10);
    }

    // Empty names: the folder dialogs get the tip text, a template rename a warning; no call.
    void emptyNames()
    {
        open();
        f().send(CloudEvent::createFolderSave(QString()));
        // The empty folder name ends up in errorMsg with the folder hint for the dialog, not as a
        // warning.
        QTRY_COMPARE(f().cloudState().errorMsg,
                     std::optional<QString>(S::current().folder_input_hint()));
        f().send(CloudEvent::folderRenameSave(QStringLiteral("1"), QString()));
        f().send(
            CloudEvent::templateRenameSave(QString(),
                                           f().cloudState().cloudTemplateData.templateList.first()));
        // Only the template rename warns. The empty folder rename adds no warning, and neither
        // rename makes a call.
        QTRY_COMPARE(f().warnings, QStringList{S::current().label_input_hint()});
        QCOMPARE(f().calls("addUserClass").size(), 0);
        QCOMPARE(f().calls("editUserClass").size(), 0);
        QCOMPARE(f().calls("editUserTemplate").size(), 0);
        // A named folder is made and listed.
        f().send(CloudEvent::createFolderSave(QStringLiteral("Kitchen")));
        // The four showcase folders plus the new one, which is appended last.
        QTRY_COMPARE(f().cloudState().folderList.size(), 5);
        QCOMPARE(f().cloudState().folderList.last().name, QStringLiteral("Kitchen"));
    }

    // The download: cancel, a file with or without a length, a missing file; the user's older
    // file survives every failure byte for byte.
    void download_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("notice");
        // `kind` chooses the reply, or a cancel. `error` is the expected errorMsg. `notice` says
        // whether the success notice shows, which is also when the target ends up holding the
        // body.
        QTest::newRow("cancelled") << "cancel" << QString() << false;
        QTest::newRow("with a length") << "length" << QString() << true;
        QTest::newRow("without a length") << "nolength" << QString() << true;
        QTest::newRow("missing") << "404" << S::current().download_fail("Code: 404") << false;
    }
    void download()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, notice);
        open();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chosen.tkvq"));
        // The target exists beforehand, so every failure can be checked for leaving it as it was.
        LocalTemplatesFixture::writeFile(target, "the user's older file");
        const QByteArray body = QByteArray(300 * 1024, 'x');
        fake::FakeReply reply = fake::FakeReply::bytes(body, "application/octet-stream");
        if (kind == "nolength") {
            // Without a Content-Length no percentage can be worked out, so this row expects no
            // downloading(100) text.
            reply.withoutContentLength = true;
        } else if (kind == "404") {
            reply = fake::FakeReply::bytes("gone", "text/plain", 404);
        }
        TemplateData item;
        item.templateId = 77;
        item.fileWeb = f().service().url(QStringLiteral("files/cloud/plate.tkvq")).toString();
        f().service().queueReply(QStringLiteral("files/cloud/plate.tkvq"), reply);
        // Leaving savePath unset answers the save dialog as cancelled.
        if (kind != "cancel") {
            f().savePath = target;
        }
        const int states = int(f().cloudStates.size());
        f().send(CloudEvent::templateDownload(item));
        // More than one new state and no progress text mean the download has both begun and ended.
        QTRY_VERIFY(f().cloudStates.size() > states + 1 && !f().cloudState().loadMsg);
        QTest::qWait(50);
        // The item has no name, so the suggested file is the download folder joined with the
        // address's file name, plate.tkvq.
        QCOMPARE(f().suggestedNames,
                 QStringList{QDir(CloudTemplateMainBloc::downloadFolder()).filePath("plate.tkvq")});
        QCOMPARE(f().saveTitles, QStringList{S::current().select_output_file()});
        QCOMPARE(f().cloudState().loadMsg, std::optional<QString>());
        QCOMPARE(f().cloudState().errorMsg.value_or(QString()), error);
        QCOMPARE(f().plainNotices,
                 notice ? QStringList{S::current().download_success()} : QStringList());
        const QByteArray now = LocalTemplatesFixture::readFile(target);
        QCOMPARE(now, notice ? body : QByteArray("the user's older file"));
        // No temporary or partial file is left beside the target; the folder holds only the chosen
        // file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"chosen.tkvq"});
        bool percent = false;
        // Every recorded state is scanned for the 100 percent text, which only the row with a
        // length is expected to produce.
        for (const CloudTemplateMainState &state : f().cloudStates) {
            percent = percent || state.loadMsg.value_or(QString()) == S::current().downloading(100);
        }
        QCOMPARE(percent, kind == "length");
    }

    // The suggested name: the template's name made safe for the file system, with the
    // extension of its address. Whatever the name, it has no control characters, no path
    // separators, is never "." or ".." and fits the file system also as the download's
    // temporary file (a long one shortened with a hash).
    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileWeb");
        QTest::addColumn<QString>("pattern");
        // A hundred copies of one CJK character. Each is three bytes in UTF-8, so the name is 300
        // bytes.
        const QString hundredHan = QString(100, QChar(0x6807));
        QTest::newRow("plain") << "Shelf label" << "http://h/a/template_1797380638285_636652.tkvqs"
                               << "^Shelf label\\.tkvqs$";
        QTest::newRow("query") << "Box" << "http://h/a/k.tkvq?token=1"
                               << "^Box\\.tkvq$";
        QTest::newRow("separators and reserved") << "a/b\\c:d*e?f\"g<h>i|j" << "http://h/k.tkvq"
                                                 << "^a_b_c_d_e_f_g_h_i_j\\.tkvq$";
        QTest::newRow("control") << "bad\n\anam\u200Ee" << "http://h/a/k.tkvq"
                                 << "^badname\\.tkvq$";
        QTest::newRow("line feed after the extension") << "Box" << "http://h/a/k.tkvqs%0A"
                                                       << "^Box\\.tkvq$";
        QTest::newRow("dot") << "." << "http://h/a/key.tkvq"
                             << "^key\\.tkvq$";
        QTest::newRow("dot dot") << ".." << "http://h/a/key.tkvq"
                                 << "^key\\.tkvq$";
        QTest::newRow("dots and blanks around") << " ..hidden. " << "http://h/a/key.tkvq"
                                                << "^hidden\\.tkvq$";
        // When neither the name nor the address gives a usable stem, the file is called
        // "template".
        QTest::newRow("dot dot, address too") << ".." << "http://h/a/.."
                                              << "^template\\.tkvq$";
        // A bare key with no scheme also serves as the address.
        QTest::newRow("empty name") << "" << "label.tkvq"
                                    << "^label\\.tkvq$";
        // Seventy characters (210 bytes) are kept, followed by a tilde and 16 hex digits. 210 + 17
        // + 6 for ".tkvqs" is 233, and adding the 22 bytes kept for the temporary file gives
        // exactly 255.
        QTest::newRow("a hundred Chinese letters") << hundredHan << "http://h/a/k.tkvqs"
                                                   << "^" + QString(70, QChar(0x6807)) + "~[0-9a-f]{16}\\.tkvqs$";
        // Seventy characters fit without a cut: 210 + 5 for ".tkvq" is 215, and 237 once the 22
        // bytes are added.
        QTest::newRow("long, but fits") << QString(70, QChar(0x6807)) << "http://h/a/k.tkvq"
                                        << "^" + QString(70, QChar(0x6807)) + "\\.tkvq$";
    }
    void suggestedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileWeb);
        QFETCH(QString, pattern);
        TemplateData item;
        item.name = name;
        item.fileWeb = fileWeb;
        const QString suggested = CloudTemplateMainBloc::suggestedFileName(item);
        QVERIFY2(QRegularExpression(pattern).match(suggested).hasMatch(), qPrintable(suggested));
        // Room is left for the temporary file of the download beside it.
        QVERIFY(suggested.toUtf8().size() + 22 <= 255);
        QVERIFY(suggested != "." && suggested != "..");
        for (const QChar c : suggested) {
            // Other_Control and Other_Format cover line feeds and the bell as well as invisible
            // marks such as U+200E.
            QVERIFY(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
            QVERIFY(c != u'/' && c != u'\\');
        }
        // A file of that name can be made.
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(suggested));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }

    // Two long names alike in their first letters stay apart.
    void longNamesStayApart()
    {
        TemplateData one;
        // Both names are longer than the cut and share their first hundred characters, so only the
        // hash of the whole name can tell them apart.
        one.name = QString(100, QChar(0x6807)) + "A";
        one.fileWeb = "http://h/k.tkvq";
        TemplateData two = one;
        two.name = QString(100, QChar(0x6807)) + "B";
        QVERIFY(CloudTemplateMainBloc::suggestedFileName(one) != CloudTemplateMainBloc::suggestedFileName(two));
    }

    // Sizes go as the shortest text that reads back, always with a fraction.
    void sizeText()
    {
        QCOMPARE(CloudTemplateMainBloc::sizeText(100), QStringLiteral("100.0"));
        QCOMPARE(CloudTemplateMainBloc::sizeText(62.5), QStringLiteral("62.5"));
        QCOMPARE(CloudTemplateMainBloc::sizeText(40), QStringLiteral("40.0"));
        // 0.1 + 0.2 shows that the text is the shortest form that reads back to the same double,
        // not a rounded one.
        QCOMPARE(CloudTemplateMainBloc::sizeText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    }

    // Uploads of a plain and of an enciphered file: the stored bytes are the picked file's,
    // the size comes from the plain copy, the name is the file name up to its last point. In
    // search mode the upload goes to the first folder. The token is never logged.
    void uploads_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("enciphered");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("name");
        // `name` is the file name without its last extension. `searching` makes the upload while
        // search results show.
        QTest::newRow("a.tkvq") << "a.tkvq" << false << false << "a";
        QTest::newRow("a.b.tkvqs") << "a.b.tkvqs" << true << false << "a.b";
        QTest::newRow("while searching") << "c.tkvq" << false << true << "c";
    }
    void uploads()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, enciphered);
        QFETCH(bool, searching);
        QFETCH(QString, name);
        open();
        int loads = f().cloudState().pageLoadCount;
        // Folder 2 is selected, so a normal upload must go there and an upload during a search
        // must go to folder 1.
        f().send(CloudEvent::selectFolderChange(folder(2)));
        waitForPage(loads);
        if (searching) {
            search(QStringLiteral("spice"));
        }
        QTemporaryDir dir;
        const QString picked = dir.filePath(fileName);
        const QByteArray plain = LocalTemplatesFixture::plainTemplate(QStringLiteral("40"),
                                                                      QStringLiteral("30"));
        // The enciphered row stores the plain XML enciphered, so the width and height can only
        // come from a deciphered copy.
        const QByteArray bytes
            = enciphered
                  ? zuno::editor::EncryptUtils::encipher(plain,
                                                         zuno::editor::EncryptUtils::seedForTime(3))
                  : plain;
        LocalTemplatesFixture::writeFile(picked, bytes);
        f().picked = picked;
        cloudLogLines().clear();
        // The handler and the filter that turns on every debug line are installed just around the
        // upload, so each line it logs can be checked for the token.
        const QtMessageHandler previous = qInstallMessageHandler(recordCloudLine);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        f().send(CloudEvent::templateUpload());
        QTRY_COMPARE_WITH_TIMEOUT(f().successes, QStringList{S::current().upload_success()}, 10000);
        QTRY_VERIFY(!f().cloudState().loadMsg);
        // Both are restored once the upload has settled, before the checks on the request.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(f().cloudState().errorMsg, std::optional<QString>());
        const QList<fake::RecordedRequest> made = f().calls("addUserTemplateNwe");
        QCOMPARE(made.size(), 1);
        const QJsonObject fields = made.first().json;
        QCOMPARE(fields.value("name").toString(), name);
        // Sizes go through sizeText, so 40 becomes "40.0".
        QCOMPARE(fields.value("width").toString(), QStringLiteral("40.0"));
        QCOMPARE(fields.value("height").toString(), QStringLiteral("30.0"));
        QCOMPARE(fields.value("parent_id").toVariant().toString(), searching ? "1" : "2");
        const QString templateKey = fields.value("url").toString();
        QVERIFY(templateKey.startsWith("template_"));
        QVERIFY(templateKey.endsWith(enciphered ? ".tkvqs" : ".tkvq"));
        // The object stored under the key holds the picked bytes unchanged, whether they are
        // enciphered or not.
        QCOMPARE(f().samples().objects.value(templateKey), bytes);
        QVERIFY(f().samples().objects.contains(fields.value("image").toString()));
        // The picked file itself is not rewritten.
        QCOMPARE(LocalTemplatesFixture::readFile(picked), bytes);
        QCOMPARE(f().cloudState().templateFile, picked);
        // For a plain pick, the decoded file is the pick itself; an enciphered pick gets a
        // separate plain copy.
        QCOMPARE(f().cloudState().decodeFile == picked, !enciphered);
        QCOMPARE(LocalTemplatesFixture::readFile(f().cloudState().decodeFile), plain);
        const QString token = f().cloudState().qiNiuToken;
        QVERIFY(!token.isEmpty());
        // With debug output on, the token must appear in no recorded line.
        for (const QString &line : std::as_const(cloudLogLines())) {
            QVERIFY2(!line.contains(token), qPrintable(line));
        }
        if (searching) {
            // At least two searches: the one made before the upload and one after it.
            QTRY_VERIFY(searches() >= 2);
        } else {
            // The folder's page comes again with the new template.
            QTRY_VERIFY(cloudNames(f().cloudState().cloudTemplateData.templateList).contains(name));
        }
    }

    // A second upload of the same name asks; declining changes nothing, confirming overwrites
    // with the same texts, reloads, and shows no notice.
    void overwrite_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void overwrite()
    {
        QFETCH(bool, confirm);
        open();
        QTemporaryDir dir;
        // A template named "Jar lid" already exists in folder 1, so uploading a file of that name
        // asks whether to overwrite it.
        const QString picked = dir.filePath(QStringLiteral("Jar lid.tkvq"));
        // A width of 62.5 shows that the model keeps the fraction as sizeText writes it.
        LocalTemplatesFixture::writeFile(picked, LocalTemplatesFixture::plainTemplate("62.5", "30"));
        f().picked = picked;
        f().send(CloudEvent::templateUpload());
        // The model shown with the dialog already holds the image and template keys that the
        // overwrite later sends.
        QTRY_COMPARE_WITH_TIMEOUT(f().cloudState().isShowCoverDialog, true, 10000);
        QVERIFY(!f().cloudState().loadMsg);
        QVERIFY(!f().cloudState().errorMsg);
        const UploadTemplateModel model = f().cloudState().uploadTemplateModel.value();
        QCOMPARE(model.name, QStringLiteral("Jar lid"));
        QCOMPARE(model.width, QStringLiteral("62.5"));
        const auto jar = [this] {
            return *std::find_if(f().samples().templates.cbegin(),
                                 f().samples().templates.cend(),
                                 [](const fake::EditorSamples::Template &t) {
                                     return t.name == "Jar lid";
                                 });
        };
        const fake::EditorSamples::Template before = jar();
        const int loads = f().cloudState().pageLoadCount;
        // Both rows close the dialog first; only the confirmed row then sends the overwrite.
        f().send(CloudEvent::templateCoverDialog(false));
        if (confirm) {
            f().send(CloudEvent::uploadTemplateCover());
            waitForPage(loads);
            const QJsonObject sent = f().calls("coverUserTemplate").value(0).json;
            QCOMPARE(sent.value("name").toString(), model.name);
            QCOMPARE(sent.value("width").toString(), model.width);
            QCOMPARE(sent.value("height").toString(), model.height);
            QCOMPARE(sent.value("image").toString(), model.imageKey);
            QCOMPARE(sent.value("url").toString(), model.templateKey);
            // parent_id is 1 because no other folder was chosen after open().
            QCOMPARE(sent.value("parent_id").toVariant().toString(), QStringLiteral("1"));
            QCOMPARE(jar().url, model.templateKey);
            // The existing template keeps its id; only its file address changes.
            QCOMPARE(jar().id, before.id);
            QCOMPARE(f().cloudState().uploadTemplateModel, std::optional<UploadTemplateModel>());
        } else {
            QTest::qWait(150);
            QCOMPARE(f().calls("coverUserTemplate").size(), 0);
            QCOMPARE(jar().url, before.url);
            // Declining keeps the model, so the overwrite can still be sent afterwards.
            QCOMPARE(f().cloudState().uploadTemplateModel, std::optional(model));
        }
        QCOMPARE(f().cloudState().isShowCoverDialog, false);
        // Neither row shows a success notice.
        QCOMPARE(f().successes, QStringList());
    }

    // A pick that cannot be read as a template reports it before any call; cancel does nothing.
    void unreadablePicks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // The rows are truncated XML, plain XML under the enciphered extension, an enciphered file
        // with an upper-case extension, and a cancel with no pick.
        QTest::newRow("damaged") << "broken.tkvq" << QByteArray("<KvqLable><FileInfo>");
        QTest::newRow("plain XML named tkvqs")
            << "plain.tkvqs" << LocalTemplatesFixture::plainTemplate();
        QTest::newRow("upper-case extension")
            << "UPPER.TKVQS"
            << zuno::editor::EncryptUtils::encipher(LocalTemplatesFixture::plainTemplate(),
                                                    zuno::editor::EncryptUtils::seedForTime(5));
        QTest::newRow("cancelled") << "" << QByteArray();
    }
    void unreadablePicks()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        open();
        QTemporaryDir dir;
        if (!fileName.isEmpty()) {
            f().picked = dir.filePath(fileName);
            LocalTemplatesFixture::writeFile(*f().picked, bytes);
        }
        const int states = int(f().cloudStates.size());
        f().send(CloudEvent::templateUpload());
        if (fileName.isEmpty()) {
            QTest::qWait(150);
            // A cancel emits no state at all.
            QCOMPARE(f().cloudStates.size(), states);
        } else {
            QTRY_VERIFY(f().cloudState().errorMsg.has_value());
            // The failure text is compared by the first six characters of the message built with
            // an empty argument.
            QVERIFY(f().cloudState().errorMsg->startsWith(
                S::current().print_template_read_fail(QString()).left(6)));
        }
        // Neither the upload token nor the upload itself was requested.
        QCOMPARE(f().service().requestsTo(QStringLiteral("api/tem.app_shared/getToken")).size(), 0);
        QCOMPARE(f().calls("addUserTemplateNwe").size(), 0);
        QVERIFY(!f().cloudState().loadMsg);
    }
};

QTEST_MAIN(CloudTemplateBlocTest)
#include "tst_cloud_template_bloc.moc"
