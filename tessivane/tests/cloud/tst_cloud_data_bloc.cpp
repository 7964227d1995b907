// The cloud data state machine against the fake web service on 127.0.0.1: its data folders and
// files, the upload grant and the object storage. File dialogs are answered by a picker.
#include <await_task.h>
#include <fake_backend.h>
#include <local_store_fixture.h>

#include <fake_service/fake_service.h>
#include <feature/cloud/data/cloud_data_bloc.h>
#include <feature/sql/sql_bloc.h>
#include <generated/l10n.h>
#include <model/repository/resource_repository.h>
#include <util/file_utils.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>

using namespace tessivane;
using namespace tessivane::cloud_data;
using namespace tessivane::cloud_data::events;
using namespace tessivane::test;

namespace {

// Paths on the fake service; tests count and inspect the requests made to each one through
// requestsTo.
const QString classPath = QStringLiteral("api/tem.app_public/getCloudClassList");
const QString listPath = QStringLiteral("api/tem.app_public/getCloudList");
const QString searchPath = QStringLiteral("api/tem.app_public/getCloudSearchList");
const QString addFilePath = QStringLiteral("api/tem.app_public/addCloudFile");
const QString editFilePath = QStringLiteral("api/tem.app_public/editCloudFile");
const QString addClassPath = QStringLiteral("api/tem.app_public/addCloudClass");
const QString editClassPath = QStringLiteral("api/tem.app_public/editCloudClass");

std::shared_ptr<const ClientEntity> sampleUser()
{
    auto user = std::make_shared<ClientEntity>();
    user->clientId = 5;
    user->userId = QStringLiteral("5");
    user->username = QStringLiteral("Label Fan");
    return user;
}

// Keeps the list order, so comparisons also check the order the server gave.
QStringList names(const QList<CloudFileData> &files)
{
    QStringList out;
    for (const CloudFileData &file : files) {
        out.append(file.name);
    }
    return out;
}

// Blocking GET through a local event loop; on any network error it returns an empty array, so
// callers check the bytes are non-empty before using them.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return body;
}

} // namespace

// init builds a fresh fake backend and state machine for every test, and cleanup tears them down,
// so no test sees another's folders or requests.
class CloudDataBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalStoreFixture> m_settings;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudDataBloc> m_bloc;
    // Texts passed to the success hook, in order.
    QStringList m_notices;
    // How many times the file picker was asked.
    int m_picks = 0;
    // Path the picker returns; left empty, the pick looks cancelled.
    std::optional<QString> m_picked;
    /// Replaces the storage put when set.
    std::function<QCoro::Task<QString>(QString, QString, QString)> m_put;
    // Counts stateChanged emissions; settle watches it to tell when the machine has gone quiet.
    quint64 m_emitted = 0;
    QTemporaryDir m_files;

    fake::FakeService &service() { return m_backend->service(); }
    const CloudDataState &state() const { return m_bloc->state(); }
    // A new repository on each call, all over the same business service, so direct calls and the
    // state machine reach the same fake data.
    std::shared_ptr<ResourceRepository> repository()
    {
        return std::make_shared<ResourceRepository>(m_backend->businessService());
    }

    /// Sends `event` and waits until the state machine is quiet (no state for 300 ms).
    void settle(CloudDataEvent event)
    {
        m_bloc->add(std::move(event));
        // Settled: no state for 300 ms and no call still loading. On a busy machine a reply can
        // take longer than the quiet time alone; the deadline keeps a stuck call from hanging.
        QDeadlineTimer deadline(30000);
        quint64 seen = m_emitted;
        // Polls every 100 ms and ends after three polls in a row with no new state and loadMsg
        // clear; for example, a state at 150 ms resets quiet to 0 at the 200 ms poll, so the wait
        // ends no sooner than 500 ms; the 30 s deadline ends it regardless.
        for (int quiet = 0; quiet < 3 && !deadline.hasExpired();) {
            QTest::qWait(100);
            quiet = seen == m_emitted && !state().loadMsg ? quiet + 1 : 0;
            seen = m_emitted;
        }
    }

    /// True when the user is signed in and nothing is loading any more.
    [[nodiscard]] bool signIn()
    {
        // The user-change event starts the whole first load: folders, then the first folder's
        // files.
        settle(ClientEntityChangeEvent{sampleUser()});
        return state().clientEntity && !state().loadMsg;
    }

    // Writes into the per-run temporary folder and returns the full path that m_picked hands to
    // the picker.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    // Loads English texts so S::current() strings match what the state machine shows, and installs
    // one picker for the whole run.
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        QVERIFY(m_files.isValid());
        // Answers only a request labelled "data" whose filter offers both xlsx and png; any other
        // request gets nullopt, which looks like a cancel, so a wrong filter shows up as no
        // upload.
        FileUtils::setPicker([this](const QString &label, const QStringList &extensions) {
            ++m_picks;
            // The upload offers pictures and spreadsheets in one group.
            return label == u"data" && extensions.contains(u"xlsx") && extensions.contains(u"png")
                       ? m_picked
                       : std::nullopt;
        });
    }

    // Removes the picker so nothing calls into this object after the run.
    void cleanupTestCase() { FileUtils::setPicker({}); }

    // Order matters: the local store and backend with sample routes exist before the bloc is made,
    // and counters are reset before any state is emitted.
    void init()
    {
        m_settings = std::make_unique<LocalStoreFixture>();
        m_backend = std::make_unique<FakeBackend>();
        service().addSampleRoutes();
        m_backend->showFirstScreen(QStringLiteral("t"));
        m_notices.clear();
        m_picks = 0;
        m_picked.reset();
        m_put = {};
        m_emitted = 0;
        CloudDataHooks hooks;
        // Puts go through m_put when a test sets one, otherwise through the standard storage put,
        // so a test can swap the upload without rebuilding the bloc.
        hooks.putObject = [this](QString file, QString key, QString token) -> QCoro::Task<QString> {
            auto putting = m_put ? m_put(file, key, token) : CloudDataHooks::standard().putObject(file, key, token);
            const QString stored = co_await putting;
            co_return stored;
        };
        hooks.success = [this](const QString &text) { m_notices.append(text); };
        m_bloc = makeBloc<CloudDataBloc>(repository(), hooks);
        // The bloc is the context object, so the counter connection goes away with it.
        QObject::connect(m_bloc.get(), &BlocBase::stateChanged, m_bloc.get(), [this] { ++m_emitted; });
    }

    // The bloc is closed and dropped before the backend it talks to is destroyed.
    void cleanup()
    {
        m_bloc->close();
        m_bloc.reset();
        m_backend.reset();
        m_settings.reset();
    }

    // Picture extensions, in any case, expect no asset; csv and a name without a dot expect
    // data_image.svg; "scv" and the Excel extensions expect their own icons.
    void listIcon_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("asset");
        QTest::newRow("picture, upper case") << "https://s.example/x.PNG" << "";
        QTest::newRow("jpeg") << "https://s.example/x.jpeg" << "";
        QTest::newRow("csv") << "https://s.example/x.csv" << "data_image.svg";
        QTest::newRow("scv") << "https://s.example/x.scv" << "data_csv.svg";
        QTest::newRow("xlsx") << "https://s.example/x.xlsx" << "data_excel.svg";
        QTest::newRow("XLS") << "https://s.example/x.XLS" << "data_excel.svg";
        QTest::newRow("no dot") << "avatar" << "data_image.svg";
    }

    void listIcon()
    {
        QFETCH(QString, url);
        QFETCH(QString, asset);
        CloudFileData file;
        file.url = url;
        QCOMPARE(file.getAsset(), asset);
    }

    // The key is the part before the first dot, "_", the milliseconds, a dot, then the part after
    // the last dot: "sales.2024.xlsx" gives "sales_1700000000123.xlsx", and "avatar" with no dot
    // uses the whole name on both sides.
    void objectKey_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::newRow("space in the name") << "Price List.xlsx" << "Price List_1700000000123.xlsx";
        QTest::newRow("two dots") << "sales.2024.xlsx" << "sales_1700000000123.xlsx";
        QTest::newRow("no dot") << "avatar" << "avatar_1700000000123.avatar";
    }

    void objectKey()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QCOMPARE(CloudDataBloc::objectKey(file, 1700000000123), key);
    }

    // Lower and upper case spellings of pictures and spreadsheets, in this order; no csv.
    void pickerOffersDataFormats()
    {
        QCOMPARE(FileUtils::cloudDataFormatList(),
                 QStringList({"png", "jpg", "jpeg", "xls", "xlsx", "PNG", "JPG", "JPEG", "XLS", "XLSX"}));
    }

    // Signing in loads the folders once and then the first folder's files in the server's order.
    void startsWithFirstFolder()
    {
        QVERIFY(signIn());
        QCOMPARE(service().requestsTo(classPath).size(), 1);
        const auto lists = service().requestsTo(listPath);
        QCOMPARE(lists.size(), 1);
        const QJsonObject json = lists.first().json;
        // toVariant().toString() accepts the value whether it was sent as a number or as a string.
        QCOMPARE(json.value("id").toVariant().toString(), QStringLiteral("1"));
        QCOMPARE(json.value("order").toString(), QString());
        QCOMPARE(json.value("type").toVariant().toString(), QStringLiteral("0"));
        QCOMPARE(json.value("page").toVariant().toString(), QStringLiteral("1"));
        // Page size 1000; thousandFilesShowOnePage depends on it.
        QCOMPARE(json.value("size").toVariant().toString(), QStringLiteral("1000"));
        QCOMPARE(state().folderList.size(), 3);
        QCOMPARE(state().selectIndex, 0);
        QCOMPARE(state().currentFolderData->folderId, QStringLiteral("1"));
        QCOMPARE(names(state().cloudData.list),
                 QStringList({"Price list", "Shelf labels", "Shop logo.png", "Tea badge.png"}));
        QVERIFY(!state().errorMsg);
    }

    // Each row is an index into the file sort dialog's rows, the order text it must send, and the
    // file order the fake server returns for it; Default and Name A-Z give the same order.
    void sortOrders_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("files");
        const QStringList byName{"Price list", "Shelf labels", "Shop logo.png", "Tea badge.png"};
        QStringList reversed = byName;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("Default") << 0 << "" << byName;
        QTest::newRow("Name A-Z") << 1 << "name asc" << byName;
        QTest::newRow("Name Z-A") << 2 << "name desc" << reversed;
        QTest::newRow("Date ascending") << 3 << "add_time asc"
                                        << QStringList({"Price list", "Shop logo.png", "Shelf labels", "Tea badge.png"});
        QTest::newRow("Date descending") << 4 << "add_time desc"
                                         << QStringList({"Tea badge.png", "Shelf labels", "Shop logo.png", "Price list"});
    }

    void sortOrders()
    {
        QFETCH(int, row);
        QFETCH(QString, order);
        QFETCH(QStringList, files);
        QVERIFY(signIn());
        const SortModel sort = SortDialog::rows(SortDialogType::File).at(row);
        settle(SelectSortEvent{sort});
        // Choosing a sort reloads the list, so the last list request carries the new order.
        QCOMPARE(service().requestsTo(listPath).last().json.value("order").toString(), order);
        QCOMPARE(state().sortModel, sort);
        QCOMPARE(names(state().cloudData.list), files);
    }

    // Search mode: results with no folder chosen; a folder made meanwhile keeps them; an empty
    // search goes back to the first folder, not the one chosen before.
    void searchInAndOut()
    {
        QVERIFY(signIn());
        QVERIFY(state().folderList.size() > 1);
        // Folder 1 is chosen first, so the last check can show that leaving search returns to
        // folder 0 and not to this one.
        settle(SelectFolderChangeEvent{1, state().folderList.at(1)});
        settle(SearchKeywordChangeEvent{QStringLiteral("e")});
        settle(SearchClickEvent{});
        // Search mode is marked by index -1 and no current folder.
        QCOMPARE(state().selectIndex, -1);
        QVERIFY(!state().currentFolderData);
        QCOMPARE(service().requestsTo(searchPath).last().json.value("search").toString(), QStringLiteral("e"));
        const QStringList found = names(state().searchFileList);
        QCOMPARE(found, QStringList({"Price list", "Shelf labels", "Tea badge.png"}));

        // Creating a folder while searching must not leave search mode or replace the results.
        settle(CreateFolderChangeEvent{QStringLiteral("Labels 2025")});
        settle(CreateFolderSaveEvent{});
        QCOMPARE(state().folderList.size(), 4);
        QCOMPARE(state().folderList.last().name, QStringLiteral("Labels 2025"));
        QCOMPARE(state().selectIndex, -1);
        QCOMPARE(names(state().searchFileList), found);

        // An empty keyword followed by a click leaves search mode.
        settle(SearchKeywordChangeEvent{QString()});
        settle(SearchClickEvent{});
        QCOMPARE(state().selectIndex, 0);
        QCOMPARE(state().currentFolderData->folderId, QStringLiteral("1"));
        QVERIFY(state().searchFileList.isEmpty());
        QCOMPARE(state().cloudData.list.size(), 4);
    }

    void deleteSecondOfThreeFolders()
    {
        QVERIFY(signIn());
        QVERIFY(state().folderList.size() > 1);
        settle(SelectFolderChangeEvent{1, state().folderList.at(1)});
        QCOMPARE(names(state().cloudData.list), QStringList({"Stock 2024"}));
        // Acts on the current folder, index 1, which holds the single file "Stock 2024"; the
        // selection then falls back to index 0.
        settle(DeleteFolderEvent{});
        QCOMPARE(state().folderList.size(), 2);
        QCOMPARE(state().selectIndex, 0);
        QCOMPARE(state().currentFolderData->folderId, QStringLiteral("1"));
        QCOMPARE(state().cloudData.list.size(), 4);
        QVERIFY(!state().loadMsg);
    }

    void renameFolderAndFiles()
    {
        QVERIFY(signIn());
        // The rename applies to the selected folder, index 0 after sign-in.
        settle(RenameFolderChangeEvent{QStringLiteral("Shop shelf")});
        settle(RenameFolderSaveEvent{});
        QCOMPARE(state().folderList.first().name, QStringLiteral("Shop shelf"));

        // The size checks before each at() make a short list fail the test instead of indexing out
        // of range.
        QVERIFY(state().cloudData.list.size() > 2);
        settle(SelectCloudFileListEvent{2, state().cloudData.list.at(2)});
        settle(RenameFileChangeEvent{QStringLiteral("Logo")});
        settle(RenameFileSaveEvent{});
        QVERIFY(names(state().cloudData.list).contains(QStringLiteral("Logo")));

        QVERIFY(state().cloudData.list.size() > 0);
        const CloudFileData moved = state().cloudData.list.at(0);
        QVERIFY(state().folderList.size() > 2);
        // Moving a file out of the shown folder removes it from the list; folder index 2 starts
        // empty, so it then holds only the moved file.
        settle(MoveFileEvent{state().folderList.at(2), moved});
        QVERIFY(!names(state().cloudData.list).contains(moved.name));
        QVERIFY(state().folderList.size() > 2);
        settle(SelectFolderChangeEvent{2, state().folderList.at(2)});
        QCOMPARE(names(state().cloudData.list), QStringList({moved.name}));

        QVERIFY(state().cloudData.list.size() > 0);
        settle(SelectCloudFileListEvent{0, state().cloudData.list.at(0)});
        // Deletes the only file left in folder index 2.
        settle(DeleteFileEvent{});
        QVERIFY(state().cloudData.list.isEmpty());
        QVERIFY(!state().loadMsg);
        QVERIFY(!state().errorMsg);
    }

    // Empty names are refused before any call.
    void emptyNamesRefused_data()
    {
        // kind selects which of the three change-and-save pairs is sent; path is the request that
        // must not be made.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tip");
        QTest::newRow("new folder") << 0 << addClassPath << S::current().folder_input_hint();
        QTest::newRow("folder rename") << 1 << editClassPath << S::current().folder_input_hint();
        QTest::newRow("file rename") << 2 << editFilePath << S::current().file_input_hint();
    }

    void emptyNamesRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QString, tip);
        QVERIFY(signIn());
        QVERIFY(state().cloudData.list.size() > 0);
        // A file is selected first, so the file rename has a target and is refused only because
        // the name is empty.
        settle(SelectCloudFileListEvent{0, state().cloudData.list.at(0)});
        if (kind == 0) {
            settle(CreateFolderChangeEvent{QString()});
            settle(CreateFolderSaveEvent{});
        } else if (kind == 1) {
            settle(RenameFolderChangeEvent{QString()});
            settle(RenameFolderSaveEvent{});
        } else {
            settle(RenameFileChangeEvent{QString()});
            settle(RenameFileSaveEvent{});
        }
        QCOMPARE(state().errorMsg, std::optional<QString>(tip));
        QVERIFY(service().requestsTo(path).isEmpty());
    }

    // A folder of more than 1,000 files shows the one page the server gives.
    void thousandFilesShowOnePage()
    {
        // 1003 files are added to folder "3" straight through the repository, bypassing the state
        // machine; the count reports all 1003 while the list holds the 1000 of one page.
        QVERIFY(signIn());
        auto repo = repository();
        for (int i = 0; i < 1003; ++i) {
            // Zero padding (row_0007.png) makes row_0000.png sort first; the address uses the
            // unpadded number.
            await(repo->addCloudFile(QStringLiteral("row_%1.png").arg(i, 4, 10, QChar(u'0')),
                                     QStringLiteral("row_%1.png").arg(i), QStringLiteral("3"), QStringLiteral("5")));
        }
        QVERIFY(state().folderList.size() > 2);
        settle(SelectFolderChangeEvent{2, state().folderList.at(2)});
        QCOMPARE(state().cloudData.count, 1003);
        QCOMPARE(state().cloudData.list.size(), 1000);
        QCOMPARE(state().cloudData.list.first().name, QStringLiteral("row_0000.png"));
    }

    // Two quick folder choices whose answers come back reversed keep the files of the folder
    // chosen last.
    void reversedAnswersKeepChosenFolder()
    {
        QVERIFY(signIn());
        CloudFileData slow;
        slow.id = 999;
        slow.name = QStringLiteral("warehouse slow answer");
        slow.url = QStringLiteral("https://s.example/slow.xlsx");
        slow.addTime = QStringLiteral("2024-01-01 00:00:00");
        fake::FakeReply late = fake::FakeReply::envelope(
            200, "success",
            QJsonObject{{"count", 1},
                        {"list", QJsonArray{QJsonObject{{"id", 999},
                                                        {"name", slow.name},
                                                        {"url", slow.url},
                                                        {"add_time", slow.addTime},
                                                        {"size", "1"}}}}});
        // Queued for the list path, so it answers the next list request, the one for folder index
        // 1, 800 ms late.
        late.delay = std::chrono::milliseconds(800);
        service().queueReply(listPath, late);
        QVERIFY(state().folderList.size() > 1);
        // Sent without settling, so the second choice goes out while the first reply is still
        // delayed.
        m_bloc->add(SelectFolderChangeEvent{1, state().folderList.at(1)});
        QTest::qWait(50);
        QVERIFY(state().folderList.size() > 2);
        settle(SelectFolderChangeEvent{2, state().folderList.at(2)});
        // 1200 ms is long enough for the delayed reply to have arrived; the state must still show
        // folder id "3" with its empty list.
        QTest::qWait(1200);
        QCOMPARE(state().currentFolderData->folderId, QStringLiteral("3"));
        QCOMPARE(state().selectIndex, 2);
        QVERIFY(state().cloudData.list.isEmpty());
        QVERIFY(!state().loadMsg);
    }

    // In search mode the upload goes into the first folder under "name_<ms>.ext" (the key as
    // both name and address), the search runs again, and the record's address serves the file.
    void uploadInSearchMode()
    {
        QVERIFY(signIn());
        // Real spreadsheet bytes from the fake service; the picker returns a copy of them written
        // as "Price List.xlsx".
        const QByteArray bytes = fetch(service().url(QStringLiteral("files/cloud_data/price_list.xlsx")).toString());
        QVERIFY(!bytes.isEmpty());
        m_picked = writeFile(QStringLiteral("Price List.xlsx"), bytes);
        settle(SearchKeywordChangeEvent{QStringLiteral("price")});
        settle(SearchClickEvent{});
        QCOMPARE(state().searchFileList.size(), 1);
        settle(CloudUploadFileEvent{});
        QCOMPARE(m_picks, 1);
        const auto added = service().requestsTo(addFilePath);
        QCOMPARE(added.size(), 1);
        const QJsonObject json = added.first().json;
        const QString key = json.value("name").toString();
        // 13 digits is the millisecond stamp from objectKey.
        QVERIFY2(QRegularExpression(QStringLiteral("^Price List_\\d{13}\\.xlsx$")).match(key).hasMatch(), qPrintable(key));
        QCOMPARE(json.value("url").toString(), key);
        // tid "1": the upload goes into the first folder even though search mode has none
        // selected.
        QCOMPARE(json.value("tid").toVariant().toString(), QStringLiteral("1"));
        QCOMPARE(m_notices, QStringList({S::current().upload_success()}));
        // One search from the click and one rerun after the upload.
        QCOMPARE(service().requestsTo(searchPath).size(), 2);
        QCOMPARE(state().selectIndex, -1);
        QCOMPARE(state().searchFileList.size(), 2);
        const CloudFileData record = state().searchFileList.last();
        QCOMPARE(record.name, key);
        // The stored address points back at the fake service and ends in the key, and fetching it
        // returns the uploaded bytes.
        QVERIFY2(record.url.startsWith(u"http://127.0.0.1") && record.url.endsWith(key), qPrintable(record.url));
        QCOMPARE(fetch(record.url), bytes);
        QVERIFY(!state().loadMsg);
        QVERIFY(state().qiNiuData);

        // The connect dialog of the editor lists the upload among the folder's spreadsheets and
        // makes a source of it from that address.
        auto sqlBloc = makeBloc<SqlBloc>(repository(), SqlHooks{});
        sqlBloc->add(sql::events::GetCurrentUserEvent{sampleUser()});
        sqlBloc->add(sql::events::GetCloudDataFolderListEvent{});
        QTRY_VERIFY_WITH_TIMEOUT(sqlBloc->state().folderList.size() == 3 && !sqlBloc->state().loadMsg, 10000);
        sqlBloc->add(sql::events::ChangeFolderIndexEvent{0});
        QTRY_VERIFY_WITH_TIMEOUT(sqlBloc->state().cloudDataList.size() == 3 && !sqlBloc->state().loadMsg, 10000);
        const int index = int(names(sqlBloc->state().cloudDataList).indexOf(key));
        QVERIFY(index >= 0);
        sqlBloc->add(sql::events::ChangeDataIndexEvent{index});
        sqlBloc->add(sql::events::ConnectCloudExcelEvent{});
        QTRY_VERIFY_WITH_TIMEOUT(sqlBloc->state().addDataSource.has_value(), 10000);
        // The source connects through the record's address, and its local copy holds the same
        // bytes that were uploaded.
        QCOMPARE(sqlBloc->state().addDataSource->connectionStr, record.url);
        QFile local(sqlBloc->state().addDataSource->excelLocalPath);
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.readAll(), bytes);
        sqlBloc->close();
    }

    void failedPutRegistersNothing()
    {
        QVERIFY(signIn());
        m_picked = writeFile(QStringLiteral("badge.png"), QByteArray("not really a picture"));
        // Throws as soon as the put is awaited; co_return makes the lambda a coroutine, so the
        // error surfaces through the task.
        m_put = [](QString, QString, QString) -> QCoro::Task<QString> {
            throw std::runtime_error("storage said no");
            co_return QString();
        };
        settle(CloudUploadFileEvent{});
        QCOMPARE(state().errorMsg, std::optional<QString>(S::current().upload_fail()));
        QVERIFY(!state().loadMsg);
        // A failed put must register no file and show no success text.
        QVERIFY(service().requestsTo(addFilePath).isEmpty());
        QVERIFY(m_notices.isEmpty());
    }

    void cancelledPickDoesNothing()
    {
        QVERIFY(signIn());
        // m_picked is unset, so the picker returns nullopt.
        settle(CloudUploadFileEvent{});
        QCOMPARE(m_picks, 1);
        // No upload token is requested, so a cancelled pick stops before any storage work.
        QVERIFY(service().requestsTo(QStringLiteral("api/tem.app_shared/getToken")).isEmpty());
        QVERIFY(!state().loadMsg && !state().errorMsg);
    }

    // With no folder to register into, the upload is refused before a file is asked for.
    void uploadWithoutFolderRefused()
    {
        // An empty folder list answers the first folder request.
        service().queueReply(classPath, fake::FakeReply::envelope(200, "success", QJsonArray()));
        QVERIFY(signIn());
        QVERIFY(state().folderList.isEmpty());
        m_picked = writeFile(QStringLiteral("a.png"), QByteArray("x"));
        settle(CloudUploadFileEvent{});
        // The picker is never asked: the missing folder is caught first.
        QCOMPARE(m_picks, 0);
        QCOMPARE(state().errorMsg, std::optional<QString>(QStringLiteral("userId or folderId is null")));
        QVERIFY(service().requestsTo(addFilePath).isEmpty());
    }

    // Deleting the last folder leaves no files of it on show.
    void deletingLastFolderEmptiesTheList()
    {
        QVERIFY(signIn());
        // Each delete acts on the current folder, and the sample data has three.
        for (int i = 0; i < 3; ++i) {
            settle(DeleteFolderEvent{});
        }
        QVERIFY(state().folderList.isEmpty());
        QVERIFY(!state().currentFolderData);
        QVERIFY(state().cloudData.list.isEmpty());
    }

    void failedCallShowsItsText()
    {
        QVERIFY(signIn());
        // A 500 envelope's message becomes errorMsg as it stands.
        service().queueReply(listPath, fake::FakeReply::envelope(500, "folder store is down"));
        QVERIFY(state().folderList.size() > 1);
        settle(SelectFolderChangeEvent{1, state().folderList.at(1)});
        QCOMPARE(state().errorMsg, std::optional<QString>(QStringLiteral("folder store is down")));
        QVERIFY(!state().loadMsg);
        // The failed call keeps the four files of folder 1 already on show.
        QCOMPARE(state().cloudData.list.size(), 4);
    }
};

// Builds a main() with a full application object, unlike the GUI-less main of the account test.
QTEST_MAIN(CloudDataBlocTest)
#include "tst_cloud_data_bloc.moc"
