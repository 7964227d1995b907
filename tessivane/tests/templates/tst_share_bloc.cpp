// The shared template library's state machine against the fake web service: classes, a class's
// pages and their order, the search, what a page change loads, and the save into a cloud folder.
#include "cloud_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <generated/l10n.h>

using namespace tessivane;
using namespace tessivane::cloud_template;
using namespace tessivane::create;
using namespace tessivane::local;
using namespace tessivane::share;

class ShareBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_f;
    // A new CloudFixture is made for each test function in init() and dropped in cleanup(), so
    // recorded requests, queued replies and the share state never carry over from one test to the
    // next.
    CloudFixture &f() { return *m_f; }
    const ShareState &state() { return f().share->state(); }
    void send(ShareEvent event) { f().share->add(std::move(event)); }
    // Only requests whose recorded name matches "getSharedList" count, so the list grows by one
    // for each class page the state machine asks for.
    QList<fake::RecordedRequest> listCalls() { return f().calls(QStringLiteral("getSharedList")); }
    QList<fake::RecordedRequest> searchCalls()
    {
        return f().calls(QStringLiteral("getSearchList"));
    }

    /// Loads the classes and enters the first ("Retail", 28 templates) at page 1.
    TemplateClassData enterRetail()
    {
        // Each QTRY macro sits in a void lambda because it returns from the enclosing function on
        // failure, which a function returning TemplateClassData could not do; a failure is still
        // recorded, and only the lambda returns.
        send(ShareEvent::getTemplateClass());
        [&] { QTRY_COMPARE(state().templateClassList.size(), 6); }();
        const TemplateClassData retail = state().templateClassList.first();
        send(ShareEvent::clickTemplateClass(retail));
        // Waiting for the count of 28 and then for loadMsg to clear means page 1 has fully arrived
        // before the caller sends anything else.
        [&] { QTRY_COMPARE(state().totalCount, 28); }();
        [&] { QTRY_VERIFY(!state().loadMsg); }();
        return retail;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<CloudFixture>(); }
    void cleanup() { m_f.reset(); }

    // A sort chosen on page 3 of a class loads page 1 of it in the new order.
    void sortOnPageThreeGoesToPageOne()
    {
        enterRetail();
        send(ShareEvent::pageChange(3));
        QTRY_COMPARE(listCalls().size(), 2);
        QTRY_COMPARE(state().templateList.size(), 8);
        send(ShareEvent::selectSort(SortModel{QStringLiteral("Z-A"), SortType::NameDesc}));
        QTRY_COMPARE(listCalls().size(), 3);
        QTRY_VERIFY(!state().loadMsg);
        // The third request is the one the sort caused: it must ask for page 1 of the same class
        // (c_id 1) in the descending-name order, even though page 3 was showing.
        const QJsonObject sent = listCalls().last().json;
        QCOMPARE(sent.value("page").toVariant().toInt(), 1);
        QCOMPARE(sent.value("order").toString(), QStringLiteral("name desc"));
        QCOMPARE(sent.value("c_id").toVariant().toInt(), 1);
        QCOMPARE(state().page, 1);
        QCOMPARE(state().totalCount, 28);
        // The first record of the new page has to follow the descending order of the fake
        // service's sample names.
        QCOMPARE(state().templateList.first().name, QStringLiteral("Shelf price 7"));
    }

    // What a page change loads: the search for a typed (even unsearched) text, else the class,
    // else (no class, no text) the class grid.
    void pageChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inClass");
        QTest::addColumn<QString>("loads");
        // The text is only typed and never searched, yet a page change must still run it as a
        // search.
        QTest::newRow("unsearched text in a class") << "Pallet" << true << "search";
        QTest::newRow("class") << "" << true << "class";
        // Without a class, and with the text emptied after a search, a page change returns to the
        // class grid and sends nothing.
        QTest::newRow("text deleted after a search") << "" << false << "grid";
    }
    void pageChange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inClass);
        QFETCH(QString, loads);
        enterRetail();
        if (!inClass) {
            // A search made from inside the class leaves the class context, which is what the
            // third row needs before its text is emptied.
            send(ShareEvent::searchChange(QStringLiteral("tag")));
            send(ShareEvent::clickSearch());
            QTRY_COMPARE(searchCalls().size(), 1);
            QTRY_VERIFY(!state().templateList.isEmpty());
        }
        send(ShareEvent::searchChange(typed));
        // The counts are taken after searchChange, so the checks below count only the requests
        // that the page change itself sends.
        const int lists = int(listCalls().size());
        const int searches = int(searchCalls().size());
        send(ShareEvent::pageChange(2));
        if (loads == "search") {
            QTRY_COMPARE(searchCalls().size(), searches + 1);
            QCOMPARE(searchCalls().last().json.value("search").toString(), typed);
            QCOMPARE(searchCalls().last().json.value("page").toVariant().toInt(), 2);
        } else if (loads == "class") {
            QTRY_COMPARE(listCalls().size(), lists + 1);
            QCOMPARE(listCalls().last().json.value("page").toVariant().toInt(), 2);
        } else {
            QTRY_VERIFY(state().showsClassGrid());
            // Waiting 100 ms gives any stray request time to be recorded before the test asserts
            // that none was sent.
            QTest::qWait(100);
            QCOMPARE(listCalls().size(), lists);
            QCOMPARE(searchCalls().size(), searches);
            QCOMPARE(state().totalCount, 0);
        }
        QTRY_VERIFY(!state().loadMsg);
        QCOMPARE(state().errorMsg, std::optional<QString>());
    }

    // An empty search from a class goes back to the class grid; the breadcrumb does too and
    // drops a page still on its way.
    void backToTheClassGrid_data()
    {
        QTest::addColumn<bool>("breadcrumb");
        QTest::newRow("empty search") << false;
        QTest::newRow("breadcrumb during a load") << true;
    }
    void backToTheClassGrid()
    {
        QFETCH(bool, breadcrumb);
        enterRetail();
        if (breadcrumb) {
            // This reply is delayed by 300 ms, so page 2 is still on its way when the breadcrumb
            // is clicked.
            fake::FakeReply late = fake::FakeReply::envelope(200, "success", QJsonArray{}, 7);
            late.delay = std::chrono::milliseconds(300);
            f().service().queueReply(QStringLiteral("api/tem.app_public/getSharedList"), late);
            send(ShareEvent::pageChange(2));
            QTRY_COMPARE(listCalls().size(), 2);
            send(ShareEvent::clickTemplateType());
            // 500 ms is longer than the 300 ms delay, so the late reply has arrived by now; the
            // checks below prove it changed nothing.
            QTest::qWait(500);
        } else {
            send(ShareEvent::searchChange(QString()));
            send(ShareEvent::clickSearch());
        }
        QTRY_VERIFY(state().showsClassGrid());
        // Going back to the grid must clear the class, the count, the page and the sort, and it
        // must not run a search.
        QCOMPARE(state().currentClassData, std::optional<TemplateClassData>());
        QCOMPARE(state().totalCount, 0);
        QCOMPARE(state().page, 1);
        QCOMPARE(state().sortModel, std::optional<SortModel>());
        QCOMPARE(searchCalls().size(), 0);
        QVERIFY(!state().loadMsg);
    }

    // Save to the cloud: the copy lands in the chosen folder; a notice, nothing else changes.
    void saveToCloud()
    {
        enterRetail();
        // Setting the signed-in user first gives the save a user, whose id appears as user_id in
        // the request checked below.
        send(ShareEvent::clientEntityChange(LocalTemplatesFixture::user()));
        // The snapshot is taken so the test can show that the save leaves the list and the class
        // untouched.
        const ShareState before = state();
        const TemplateData chosen = state().templateList.at(1);
        send(ShareEvent::templateCopySave(QStringLiteral("My promotion"),
                                          chosen,
                                          FolderData{QStringLiteral("2"),
                                                     QStringLiteral("Shipping"),
                                                     {}}));
        QTRY_COMPARE(f().successes, QStringList{S::current().copy_success()});
        QTRY_VERIFY(!state().loadMsg);
        // The request must carry the chosen template's id, the folder id "2" and the fixture
        // user's id.
        const QJsonObject sent = f().calls(QStringLiteral("saveToLocal")).value(0).json;
        QCOMPARE(sent.value("id").toVariant().toString(), QString::number(chosen.templateId));
        QCOMPARE(sent.value("parent_id").toVariant().toString(), QStringLiteral("2"));
        QCOMPARE(sent.value("user_id").toVariant().toString(), QStringLiteral("5"));
        // The fake service stores the copy, so its last template must carry the new name and
        // parent folder 2.
        QCOMPARE(f().samples().templates.last().name, QStringLiteral("My promotion"));
        QCOMPARE(f().samples().templates.last().parentId, 2);
        QCOMPARE(state().templateList, before.templateList);
        QCOMPARE(state().currentClassData, before.currentClassData);
        QCOMPARE(state().errorMsg, std::optional<QString>());
    }

    // A failed load clears the progress and shows the service's text.
    void failedLoadShowsTheError()
    {
        enterRetail();
        // The 500 reply with its text is queued only for the next getSharedList call, so the
        // page-2 load fails while the earlier load of page 1 did not.
        f().service().queueReply(QStringLiteral("api/tem.app_public/getSharedList"),
                                 fake::FakeReply::envelope(500, "library closed"));
        send(ShareEvent::pageChange(2));
        QTRY_VERIFY(state().errorMsg.has_value());
        QVERIFY(!state().loadMsg);
        // The earlier count of 28 survives the failed load.
        QCOMPARE(state().totalCount, 28);
    }
};

QTEST_MAIN(ShareBlocTest)
#include "tst_share_bloc.moc"
