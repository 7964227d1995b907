/*
 * Drives HomeBloc on its own against a fake backend, with no widgets involved. Replies are queued
 * per route on the fake service, events are added to the bloc, and each test reads back the
 * requests the service recorded and the bloc's state. init gives every test a fresh backend that
 * already shows the first screen. loaded() brings a bloc to a signed-in state with its first
 * recent list, then clears the recorded requests, so later counts see only the action under test.
 * Warn and success notices are collected into lists the tests compare.
 */
#include "portal_test_util.h"
#include "await_task.h"
#include "fake_backend.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <feature/home/home_bloc.h>
#include <generated/l10n.h>
#include <model/entity/client_entity.h>
#include <model/repository/resource_repository.h>

using namespace portal_test;
using namespace tessivane;
using namespace tessivane::test;
using namespace widget_test;
using fake::FakeReply;
using namespace std::chrono_literals;

namespace {

// Routes used only by the card actions in this file, beside the shared ones.
const QString deletePath = QStringLiteral("api/tem.app_public/delRecentTem");
const QString copyPath = QStringLiteral("api/tem.app_public/saveToPrivate");

// One recent-template entry in the service's JSON form. Only the id and the name vary; every other
// field is fixed.
QJsonObject templateItem(int id, const QString &name)
{
    return {{"id", id},
            {"name", name},
            {"parent_id", 3},
            {"width", 40},
            {"height", "30"},
            {"image_address", "https://img.example/1.png"},
            {"file_web", "https://files.example/1.tkvqs"},
            {"add_time", "2024-05-01 10:00:00"},
            {"canvas_img", QJsonArray{}},
            {"app_sort", 2}};
}

// Ids count up from 100, so names {"A", "B"} give entries 100 and 101. The count passed with the
// envelope equals the list's length.
FakeReply recentReply(const QStringList &names)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i) {
        list.append(templateItem(100 + i, names[i]));
    }
    return FakeReply::envelope(200, "ok", list, list.size());
}

// A single ad under the name "HomePage_1", which is also the location the bloc asks for.
FakeReply adsReply()
{
    return FakeReply::envelope(
        200,
        "ok",
        QJsonObject{{"name", "HomePage_1"},
                    {"advertise",
                     QJsonArray{QJsonObject{{"a_id", 1},
                                            {"a_weight", 1},
                                            {"remark", ""},
                                            {"file", "https://img.example/b.png"},
                                            {"a_url", "https://maker.example/a"},
                                            {"a_url_type", 1}}}}});
}

// The smallest signed-in user the bloc needs. Its userId "u9" is what requests carry as user_id.
std::shared_ptr<const ClientEntity> signedIn()
{
    auto user = std::make_shared<ClientEntity>();
    user->clientId = 9;
    user->userId = QStringLiteral("u9");
    user->token = QStringLiteral("t");
    return user;
}

// Its templateId 4242 is sent as "id" by every card action.
TemplateData pressedTemplate()
{
    TemplateData data;
    data.templateId = 4242;
    data.name = QStringLiteral("Price tag");
    return data;
}

// Its folderId "77" is sent as parent_id by the copy action.
FolderData folder()
{
    FolderData data;
    data.folderId = QStringLiteral("77");
    data.name = QStringLiteral("Shop");
    return data;
}

// Reduces a template list to its names, so QCOMPARE can print a readable difference.
QStringList names(const QList<TemplateData> &list)
{
    QStringList out;
    for (const TemplateData &t : list) {
        out.append(t.name);
    }
    return out;
}

} // namespace

class HomeBlocTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    QStringList m_warnings;
    QStringList m_successes;

    // The fake service behind m_backend. Replies queued here are consumed by the bloc's requests.
    fake::FakeService &service() { return m_backend->service(); }

    // Each call builds a new bloc over a new ResourceRepository on the backend's business service.
    // Its notices append to m_warnings and m_successes.
    std::shared_ptr<HomeBloc> make()
    {
        return makeBloc<HomeBloc>(std::make_shared<ResourceRepository>(m_backend->businessService()),
                                  HomeNotices{
                                      .warn = [this](const QString &t) { m_warnings.append(t); },
                                      .success = [this](const QString &t) { m_successes.append(t); },
                                  });
    }

    /// A state machine with a signed-in user whose first list has arrived.
    std::shared_ptr<HomeBloc> loaded(const QStringList &list)
    {
        // The ads reply is queued before the list, matching the order the bloc sends its requests.
        service().queueReply(adsPath, adsReply());
        service().queueReply(recentPath, recentReply(list));
        auto bloc = make();
        bloc->add(home::HomeEvent::clientEntityChange(signedIn()));
        // A failing QTRY_COMPARE returns from the function it is in. Wrapping it in a lambda lets
        // this value-returning helper use it.
        [&] { QTRY_COMPARE(names(bloc->state().userRecentTemList), list); }();
        // Clearing the requests leaves callers counting only the ones their own actions cause.
        service().clearRequests();
        return bloc;
    }

private Q_SLOTS:
    // Loads the English strings, so texts such as "Saving" or "Delete successfully" compare as
    // written.
    void initTestCase() { S::load(intl::Locale("en")); }

    void init()
    {
        // A fresh backend per test keeps queued replies and recorded requests from leaking between
        // tests.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->showFirstScreen(QStringLiteral("t"));
        m_warnings.clear();
        m_successes.clear();
    }

    void cleanup() { m_backend.reset(); }

    void aSignInLoadsBannerThenRecentTemplatesHalfASecondLater()
    {
        service().queueReply(adsPath, adsReply());
        service().queueReply(recentPath, recentReply({"A", "B"}));
        auto bloc = make();
        QElapsedTimer clock;
        clock.start();
        bloc->add(home::HomeEvent::clientEntityChange(signedIn()));
        // The user is stored at once, while the requests only go out after the load delay.
        QVERIFY(bloc->state().clientEntity);
        QTRY_COMPARE(service().requests().size(), 2);
        // Both requests are recorded only after at least 500 ms, which is the delay this test's
        // name refers to.
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(service().requests().at(0).path, adsPath);
        QCOMPARE(service().requests().at(1).path, recentPath);
        // The banner is requested for location "HomePage_1", and the list for the signed-in user's
        // id.
        QCOMPARE(service().requests().at(0).json.value("location").toString(), QStringLiteral("HomePage_1"));
        QCOMPARE(service().requests().at(1).json.value("user_id").toString(), QStringLiteral("u9"));
        QTRY_COMPARE(names(bloc->state().userRecentTemList), (QStringList{"A", "B"}));
        QTRY_VERIFY(bloc->state().adListData);
        QCOMPARE(bloc->state().adListData->advertise.size(), 1);
        // A successful load leaves neither a loading text nor an error text behind.
        QVERIFY(!bloc->state().loadMsg);
        QVERIFY(!bloc->state().errorMsg);
    }

    void nobodySignedInLoadsNothing()
    {
        auto bloc = make();
        // A null user, followed by an explicit request for the list. Waiting the load delay plus
        // 300 ms gives any delayed request time to show.
        bloc->add(home::HomeEvent::clientEntityChange(nullptr));
        bloc->add(home::HomeEvent::getUserRecentTem());
        QTest::qWait(HomeBloc::loadDelay.count() + 300);
        QVERIFY(service().requests().isEmpty());
        QVERIFY(bloc->state().userRecentTemList.isEmpty());
    }

    void bannerFailureIsSilentAndItsArrivalClearsTexts()
    {
        // A banner that fails leaves the header alone and says nothing.
        service().queueReply(adsPath, FakeReply::envelope(500, "no ads"));
        // The list's failure message becomes errorMsg, while the failed banner leaves adListData
        // empty and raises no notice.
        service().queueReply(recentPath, FakeReply::envelope(500, "list broken"));
        auto bloc = make();
        bloc->add(home::HomeEvent::clientEntityChange(signedIn()));
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>("list broken"));
        QVERIFY(!bloc->state().adListData);
        // The banner's arrival clears the error text even while the list is still on its way.
        service().queueReply(adsPath, adsReply());
        FakeReply slowList = recentReply({"A"});
        // The list reply is delayed by 1.5 s so the banner's reply arrives first.
        slowList.delay = 1500ms;
        service().queueReply(recentPath, slowList);
        // A second sign-in event requests the banner and the list again.
        bloc->add(home::HomeEvent::clientEntityChange(signedIn()));
        QTRY_VERIFY(bloc->state().adListData);
        // The banner's arrival has already cleared errorMsg, even though the list is still empty
        // at this point.
        QVERIFY(!bloc->state().errorMsg);
        QVERIFY(bloc->state().userRecentTemList.isEmpty());
        QTRY_COMPARE(names(bloc->state().userRecentTemList), QStringList{"A"});
    }

    // Each action has a success row and a failure row. On success the bloc reloads the list,
    // expected to be "fresh", and posts a success notice. On failure the list stays "old" and
    // errorMsg carries the reply's message. The busy text is "Saving" for rename and copy and
    // "Delete" for delete.
    void cardActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("busyText");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<QStringList>("listAfter");
        QTest::addColumn<std::optional<QString>>("error");
        // Expected values are written as strings because the check converts each sent value
        // through toVariant().toString(). An id sent as the number 4242 and one sent as "4242"
        // both match.
        const QJsonObject renameFields{{"id", "4242"}, {"name", "New name"}, {"user_id", "u9"}};
        const QJsonObject deleteFields{{"id", "4242"}, {"user_id", "u9"}};
        const QJsonObject copyFields{{"id", "4242"}, {"name", "Copy"}, {"parent_id", "77"}, {"user_id", "u9"}};
        QTest::newRow("rename") << "rename" << renamePath << renameFields
                                << FakeReply::envelope(200, "ok") << "Saving" << QStringList{"Modify successfully"}
                                << QStringList{"fresh"} << std::optional<QString>();
        QTest::newRow("rename refused") << "rename" << renamePath << renameFields
                                        << FakeReply::envelope(405, "Name taken") << "Saving" << QStringList{}
                                        << QStringList{"old"} << std::optional<QString>("Name taken");
        QTest::newRow("delete") << "delete" << deletePath << deleteFields
                                << FakeReply::envelope(200, "ok", QString("gone")) << "Delete"
                                << QStringList{"Delete successfully"} << QStringList{"fresh"}
                                << std::optional<QString>();
        QTest::newRow("delete fails") << "delete" << deletePath << deleteFields
                                      << FakeReply::envelope(500, "Cannot delete") << "Delete" << QStringList{}
                                      << QStringList{"old"} << std::optional<QString>("Cannot delete");
        QTest::newRow("copy") << "copy" << copyPath << copyFields << FakeReply::envelope(200, "ok") << "Saving"
                              << QStringList{"Copy successfully"} << QStringList{"fresh"}
                              << std::optional<QString>();
        QTest::newRow("copy fails") << "copy" << copyPath << copyFields << FakeReply::envelope(500, "Folder full")
                                    << "Saving" << QStringList{} << QStringList{"old"}
                                    << std::optional<QString>("Folder full");
    }
    void cardActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QJsonObject, fields);
        QFETCH(FakeReply, reply);
        QFETCH(QString, busyText);
        QFETCH(QStringList, successes);
        QFETCH(QStringList, listAfter);
        QFETCH(std::optional<QString>, error);
        // Every row starts from a loaded list holding just "old".
        auto bloc = loaded({"old"});
        // The click selects the template and the change event sets the rename text. Both must come
        // before the save event reads them.
        bloc->add(home::HomeEvent::itemClickEvent(pressedTemplate()));
        bloc->add(home::HomeEvent::itemRenameChangeEvent("New name"));
        service().queueReply(path, reply);
        // The "fresh" list serves the reload after a successful action. Failure rows expect it to
        // go unrequested.
        service().queueReply(recentPath, recentReply({"fresh"}));
        QStringList busy;
        QObject context;
        // The listener records loadMsg only when it changes to a new non-empty text, so each busy
        // period counts once. The context object ties the listener to this test.
        bloc->listen(&context, [&busy](const home::HomeState &previous, const home::HomeState &current) {
            if (current.loadMsg && current.loadMsg != previous.loadMsg) {
                busy.append(*current.loadMsg);
            }
        });
        // The copy event carries its own name, template and folder. Rename and delete use the
        // state set by the two events above.
        bloc->add(action == "rename"   ? home::HomeEvent::itemRenameSaveEvent()
                  : action == "delete" ? home::HomeEvent::itemDeleteEvent()
                                       : home::HomeEvent::templateCopySaveEvent("Copy", pressedTemplate(), folder()));
        // The busy text is already recorded when add returns, and exactly once.
        QCOMPARE(busy, QStringList{busyText});
        QTRY_COMPARE(service().requestsTo(path).size(), 1);
        const QJsonObject sent = service().requestsTo(path).first().json;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QCOMPARE(sent.value(it.key()).toVariant().toString(), it.value().toString());
        }
        QTRY_COMPARE(names(bloc->state().userRecentTemList), listAfter);
        QTRY_COMPARE(bloc->state().errorMsg, error);
        QVERIFY(!bloc->state().loadMsg);
        QCOMPARE(m_successes, successes);
        // The list is reloaded only when the action succeeded: one request after success, none
        // after failure.
        QCOMPARE(service().requestsTo(recentPath).size(), error ? 0 : 1);
    }

    void renameNeedsAName()
    {
        auto bloc = loaded({"old"});
        bloc->add(home::HomeEvent::itemClickEvent(pressedTemplate()));
        bloc->add(home::HomeEvent::itemRenameChangeEvent(QString()));
        bloc->add(home::HomeEvent::itemRenameSaveEvent());
        // The warning comes synchronously from the save event.
        QCOMPARE(m_warnings, QStringList{"Please enter the label name"});
        QTest::qWait(100);
        // After an empty name, no request goes out and no loading text is set.
        QVERIFY(service().requests().isEmpty());
        QVERIFY(!bloc->state().loadMsg);
    }

    void renameWithoutEditingSendsTheSameName()
    {
        auto bloc = loaded({"old"});
        const TemplateData pressed = pressedTemplate();
        bloc->add(home::HomeEvent::itemClickEvent(pressed));
        // The rename dialog starts the rename text with the template's name.
        bloc->add(home::HomeEvent::itemRenameChangeEvent(pressed.name));
        bloc->add(home::HomeEvent::itemRenameSaveEvent());
        QTRY_COMPARE(service().requestsTo(renamePath).size(), 1);
        QCOMPARE(service().requestsTo(renamePath).first().json.value("name").toString(), pressed.name);
    }
};

QTEST_MAIN(HomeBlocTest)
#include "tst_home_bloc.moc"
