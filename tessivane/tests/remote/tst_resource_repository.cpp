/*
 * Runs every ResourceRepository operation once against the FakeBackend's recording fake service,
 * then checks how it copes with unusual or failing replies. Each data row pairs an Invoke lambda
 * with a queued reply, the expected path and fields, and a text result. The lambda awaits one
 * repository call and flattens the result to text with the describe helpers. everyOperation checks
 * that exactly one signed POST went out with the expected fields and key order. replyShapes checks
 * which exception, if any, an odd reply produces. The remaining tests cover a service below a base
 * path, downloads that replace a file as a whole or not at all, the PDF conversion upload, and the
 * analytics call.
 */
#include "await_task.h"
#include "fake_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <exception/api_response_exception.h>
#include <exception/app_exception.h>
#include <model/remote/http_client_exception.h>
#include <model/repository/resource_repository.h>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

using Invoke = std::function<QCoro::Task<QString>(ResourceRepository &)>;

// The keys the business signing adds itself; signature is handled apart because it always goes
// last.
const QStringList businessBase{"appid", "is_overseas", "time_stamp"};

// One stored template as the service sends it; rows vary only the id, as a number or as text, and
// width and height arrive in different JSON types.
QJsonObject templateItem(const QJsonValue &id, const QString &name)
{
    return {{"id", id},
            {"name", name},
            {"parent_id", 3},
            {"width", 40},
            {"height", "30"},
            {"image_address", "http://img.example/1.png"},
            {"file_web", "http://files.example/1.tkvqs"},
            {"add_time", "2024-05-01 10:00:00"},
            {"canvas_img", QJsonArray{"http://img.example/bg.png"}},
            {"app_sort", 2}};
}

QString describe(const TemplateData &t)
{
    // Flattens a template to name#id WxH; e.g. templateItem(5, "Box") becomes "Box#5 40x30",
    // although height was sent as text and width as a number.
    return QStringLiteral("%1#%2 %3x%4").arg(t.name).arg(t.templateId).arg(t.width, t.height);
}

QString describe(const QList<TemplateData> &list)
{
    QStringList parts;
    for (const TemplateData &t : list) {
        parts.append(describe(t));
    }
    return parts.join(QStringLiteral("; "));
}

// Each folder becomes id:name[templates], joined by " | "; a folder sent without an id prints as
// "null", as the getUserTemList row expects.
QString describe(const QList<FolderData> &folders)
{
    QStringList parts;
    for (const FolderData &f : folders) {
        parts.append(QStringLiteral("%1:%2[%3]").arg(f.folderId, f.name, describe(f.templateList)));
    }
    return parts.join(QStringLiteral(" | "));
}

// A cloud file entry; size is text such as "12KB", and leaving it out is a ParseException, as a
// replyShapes row checks.
QJsonObject cloudFile(int id, const QString &name)
{
    return {{"id", id},
            {"name", name},
            {"url", "http://files.example/" + name},
            {"add_time", "2024-05-02"},
            {"size", "12KB"}};
}

QJsonObject fontModel(const QString &name)
{
    return {{"name", name},
            {"url", "http://fonts.example/" + name + ".ttf"},
            {"md", "abc"},
            {"img_url", "http://fonts.example/p.png"},
            {"install_name", name},
            {"is_me_sp", 0},
            {"sort", 1}};
}

QJsonObject iconClass(int id, const QString &name, const QJsonArray &son)
{
    return {{"id", id}, {"name", name}, {"parent_id", 0}, {"son", son}};
}

// The fields the repository itself put into a received body: everything but the signing's own.
QJsonObject callerFields(const fake::RecordedRequest &request, const QStringList &base)
{
    // Removing the signing's own keys leaves exactly what the repository method put in, so rows
    // can list only their caller fields.
    QJsonObject fields = request.json;
    for (const QString &key : base) {
        fields.remove(key);
    }
    fields.remove("signature");
    return fields;
}

// Key order on the wire: sorted by UTF-16 code units, `signature` last.
QStringList expectedOrder(QStringList keys)
{
    // QString ordering compares UTF-16 code units, the same order the signed maps use.
    std::sort(keys.begin(), keys.end());
    keys.append("signature");
    return keys;
}

} // namespace

// Lets a QTest column hold the lambdas.
Q_DECLARE_METATYPE(Invoke)

class ResourceRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // upgradeApp sends the application version, and its row expects this value in the body.
    void initTestCase() { QCoreApplication::setApplicationVersion("3.1.0"); }

    void everyOperation_data()
    {
        QTest::addColumn<Invoke>("invoke");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("result");

        // Wraps data in a code-200 envelope, the shape most operations expect.
        const auto ok = [](const QJsonValue &data) { return FakeReply::envelope(200, "ok", data); };
        const QString p = "api/tem.app_public/";
        const QString s = "api/tem.app_shared/";

        // The caller's page stays a number while the repository adds size 10; count comes from
        // data, not from the envelope.
        QTest::newRow("getUserTemplateList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getUserTemplateList("12", "name asc", 2, "u7");
                   const CloudTemplateData page = co_await call;
                   co_return QString::number(page.count) + " " + describe(page.templateList);
               })
            << p + "getUserTemplateList"
            << QJsonObject{{"user_id", "u7"},
                           {"id", "12"},
                           {"order", "name asc"},
                           {"page", 2},
                           {"size", 10}}
            << ok(QJsonObject{{"count", 31}, {"list", QJsonArray{templateItem(5, "Box")}}})
            << "31 Box#5 40x30";
        // A text id "5" is read as the number 5, the same as a numeric one.
        QTest::newRow("searchPrivateList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.searchPrivateList("Bo", "u7");
                   const auto value = co_await call;
                   co_return describe(value);
               })
            << p + "searchPrivateList" << QJsonObject{{"user_id", "u7"}, {"search", "Bo"}}
            << ok(QJsonArray{templateItem("5", "Box"), templateItem(6, "Bottle")})
            << "Box#5 40x30; Bottle#6 40x30";
        QTest::newRow("getUserRecentTem")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getUserRecentTem("u7");
                   const auto value = co_await call;
                   co_return describe(value);
               })
            << p + "getUserRecentTem" << QJsonObject{{"user_id", "u7"}}
            << ok(QJsonArray{templateItem(9, "Recent")}) << "Recent#9 40x30";
        // done<ResourceRepository> adapts an operation whose result the row does not inspect, and
        // such rows expect the text "done". This one posts to delRecentTem, a path named unlike
        // the method.
        QTest::newRow("deleteUserTemplate") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.deleteUserTemplate("44", "u7");
        }) << p + "delRecentTem" << QJsonObject{{"id", "44"}, {"user_id", "u7"}}
                                            << ok("removed") << "done";
        // The repository adds platform "3" itself; every template write below carries it too.
        QTest::newRow("addUserTemplateNwe") << Invoke(
            [](ResourceRepository &r) -> QCoro::Task<QString> {
                auto call = r.addUserTemplateNwe("u7", "3", "Box", "40", "30", "img.png", "t.tkvqs");
                const auto value = co_await call;
                co_return describe(value);
            }) << p + "addUserTemplateNwe"
                                            << QJsonObject{{"user_id", "u7"},
                                                           {"parent_id", "3"},
                                                           {"name", "Box"},
                                                           {"width", "40"},
                                                           {"height", "30"},
                                                           {"image", "img.png"},
                                                           {"url", "t.tkvqs"},
                                                           {"platform", "3"}}
                                            << ok(templateItem(70, "Box")) << "Box#70 40x30";
        // Same fields as the add, sent to its own path.
        QTest::newRow("coverUserTemplate") << Invoke(
            [](ResourceRepository &r) -> QCoro::Task<QString> {
                auto call = r.coverUserTemplate("u7", "3", "Box", "40", "30", "img.png", "t.tkvqs");
                const auto value = co_await call;
                co_return describe(value);
            }) << p + "coverUserTemplate"
                                           << QJsonObject{{"user_id", "u7"},
                                                          {"parent_id", "3"},
                                                          {"name", "Box"},
                                                          {"width", "40"},
                                                          {"height", "30"},
                                                          {"image", "img.png"},
                                                          {"url", "t.tkvqs"},
                                                          {"platform", "3"}}
                                           << ok(templateItem(70, "Box")) << "Box#70 40x30";
        // Saving, renaming and moving all post to editUserTemplate; only the fields sent differ.
        QTest::newRow("editUserTemplateSave")
            << done<ResourceRepository>([](ResourceRepository &r) {
                   return r.editUserTemplateSave("u7", "70", "Box", "40", "30", "i.png", "t.tkvq");
               })
            << p + "editUserTemplate"
            << QJsonObject{{"user_id", "u7"},
                           {"id", "70"},
                           {"name", "Box"},
                           {"width", "40"},
                           {"height", "30"},
                           {"image", "i.png"},
                           {"url", "t.tkvq"},
                           {"platform", "3"}}
            << ok(templateItem(70, "Box")) << "done";
        QTest::newRow("editUserTemplateName")
            << done<ResourceRepository>([](ResourceRepository &r) {
                   return r.editUserTemplateName("70", "Crate", "u7");
               })
            << p + "editUserTemplate"
            << QJsonObject{{"id", "70"}, {"user_id", "u7"}, {"name", "Crate"}, {"platform", "3"}}
            << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("moveUserTemplate")
            << done<ResourceRepository>(
                   [](ResourceRepository &r) { return r.moveUserTemplate("70", "8", "u7"); })
            << p + "editUserTemplate"
            << QJsonObject{{"id", "70"}, {"parent_id", "8"}, {"user_id", "u7"}, {"platform", "3"}}
            << ok(QJsonValue::Undefined) << "done";
        // The arguments arrive as parent_id 8 and id 70, posted to saveToPrivate.
        QTest::newRow("copyUserTemplate") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.copyUserTemplate("8", "70", "Box copy", "u7");
        }) << p + "saveToPrivate"
                                          << QJsonObject{{"id", "70"},
                                                         {"name", "Box copy"},
                                                         {"parent_id", "8"},
                                                         {"platform", "3"},
                                                         {"user_id", "u7"}}
                                          << ok(QJsonObject{{"id", 71}}) << "done";
        QTest::newRow("delUserTemplate") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.delUserTemplate("70", "u7");
        }) << p + "delUserTemplate" << QJsonObject{{"id", "70"}, {"user_id", "u7"}}
                                         << ok(QJsonValue::Undefined) << "done";
        // A folder without a data list yields an empty template list, and ids as number or text
        // both print.
        QTest::newRow("getUserClassList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getUserClassList("u7");
                   const auto value = co_await call;
                   co_return describe(value);
               })
            << p + "getUserClassList" << QJsonObject{{"user_id", "u7"}}
            << ok(QJsonArray{QJsonObject{{"id", 3}, {"name", "Mine"}},
                             QJsonObject{{"id", "4"},
                                         {"name", "Work"},
                                         {"data", QJsonArray{templateItem(5, "Box")}}}})
            << "3:Mine[] | 4:Work[Box#5 40x30]";
        QTest::newRow("getUserTemList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getUserTemList("u7");
                   const auto value = co_await call;
                   co_return describe(value);
               })
            << p + "getUserTemList" << QJsonObject{{"user_id", "u7"}}
            << ok(QJsonArray{QJsonObject{{"name", "No id"}}}) << "null:No id[]";
        QTest::newRow("addUserClass") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.addUserClass("New", "u7");
        }) << p + "addUserClass" << QJsonObject{{"user_id", "u7"}, {"name", "New"}}
                                      << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("editUserClass") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.editUserClass("3", "Renamed", "u7");
        }) << p + "editUserClass" << QJsonObject{{"id", "3"}, {"user_id", "u7"}, {"name", "Renamed"}}
                                       << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("delUserClass") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.delUserClass("3", "u7");
        }) << p + "delUserClass" << QJsonObject{{"id", "3"}, {"user_id", "u7"}}
                                      << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("getCloudClassList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getCloudClassList("u7");
                   const auto value = co_await call;
                   co_return describe(value);
               })
            << p + "getCloudClassList" << QJsonObject{{"user_id", "u7"}}
            << ok(QJsonArray{QJsonObject{{"id", 12}, {"name", "Pictures"}}}) << "12:Pictures[]";
        // page and type are passed through as text, while the repository adds size "1000" as text,
        // unlike the number 10 in getUserTemplateList.
        QTest::newRow("getCloudList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getCloudList("12", "add_time desc", "1", "u7");
                   const CloudData listing = co_await call;
                   co_return QStringLiteral("%1 %2#%3 %4 %5")
                       .arg(listing.count)
                       .arg(listing.list.value(0).name)
                       .arg(listing.list.value(0).id)
                       .arg(listing.list.value(0).url, listing.list.value(0).addTime);
               })
            << p + "getCloudList"
            << QJsonObject{{"user_id", "u7"},
                           {"id", "12"},
                           {"page", "1"},
                           {"size", "1000"},
                           {"type", "1"},
                           {"order", "add_time desc"}}
            << ok(QJsonObject{{"count", 1}, {"list", QJsonArray{cloudFile(4, "logo.png")}}})
            << "1 logo.png#4 http://files.example/logo.png 2024-05-02";
        // The repository adds type "0" for the search.
        QTest::newRow("getCloudSearchList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getCloudSearchList("lo", "u7");
                   const QList<CloudFileData> files = co_await call;
                   co_return files.value(0).name + " " + QString::number(files.size());
               })
            << p + "getCloudSearchList"
            << QJsonObject{{"user_id", "u7"}, {"search", "lo"}, {"type", "0"}}
            << ok(QJsonArray{cloudFile(4, "logo.png")}) << "logo.png 1";
        // The folder argument is sent as tid.
        QTest::newRow("addCloudFile") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.addCloudFile("data.xlsx", "http://q.example/data.xlsx", "12", "u7");
        }) << p + "addCloudFile"
                                      << QJsonObject{{"user_id", "u7"},
                                                     {"tid", "12"},
                                                     {"name", "data.xlsx"},
                                                     {"url", "http://q.example/data.xlsx"}}
                                      << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("editCloudFile") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.editCloudFile("4", "new.png", "u7");
        }) << p + "editCloudFile" << QJsonObject{{"id", "4"}, {"user_id", "u7"}, {"name", "new.png"}}
                                       << ok(QJsonValue::Undefined) << "done";
        // A move is an editCloudFile carrying the new tid instead of a name.
        QTest::newRow("moveCloudFile") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.moveCloudFile("4", "13", "u7");
        }) << p + "editCloudFile" << QJsonObject{{"id", "4"}, {"tid", "13"}, {"user_id", "u7"}}
                                       << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("delCloudFile") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.delCloudFile("4", "u7");
        }) << p + "delCloudFile" << QJsonObject{{"id", "4"}, {"user_id", "u7"}}
                                      << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("addCloudClass") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.addCloudClass("Tables", "u7");
        }) << p + "addCloudClass" << QJsonObject{{"user_id", "u7"}, {"name", "Tables"}}
                                       << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("editCloudClass")
            << done<ResourceRepository>(
                   [](ResourceRepository &r) { return r.editCloudClass("12", "Photos", "u7"); })
            << p + "editCloudClass"
            << QJsonObject{{"id", "12"}, {"user_id", "u7"}, {"name", "Photos"}}
            << ok(QJsonValue::Undefined) << "done";
        QTest::newRow("delCloudClass") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.delCloudClass("12", "u7");
        }) << p + "delCloudClass" << QJsonObject{{"id", "12"}, {"user_id", "u7"}}
                                       << ok(QJsonValue::Undefined) << "done";
        // getTemplateClass posts to getSharedClass with page 1 and count 20 as numbers, and the
        // caller passes nothing.
        QTest::newRow("getTemplateClass")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getTemplateClass();
                   const QList<TemplateClassData> classes = co_await call;
                   co_return classes.value(0).toString();
               })
            << p + "getSharedClass" << QJsonObject{{"page", 1}, {"count", 20}}
            << ok(QJsonArray{
                   QJsonObject{{"id", 2}, {"name", "Food"}, {"remark", "r"}, {"logo", "food"}}})
            << "ShareClassData{id: 2, name: Food, remark: r, logo: food}";
        // The arguments map to c_id 2 and page 1, and count 10 is added. The reply's 57 is the
        // envelope's own count, given outside data.
        QTest::newRow("getTemplateList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getTemplateList(2, "width asc,height asc", 1);
                   const ShareTemplateData page = co_await call;
                   co_return QString::number(page.count) + " " + describe(page.templateList);
               })
            << p + "getSharedList"
            << QJsonObject{{"page", 1},
                           {"count", 10},
                           {"c_id", 2},
                           {"order", "width asc,height asc"}}
            << FakeReply::envelope(200, "ok", QJsonArray{templateItem(5, "Box")}, 57)
            << "57 Box#5 40x30";
        // An empty page gives count 0 and an empty description, hence the trailing space.
        QTest::newRow("getSearchList") << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getSearchList(3, "milk");
            const ShareTemplateData page = co_await call;
            co_return QString::number(page.count) + " " + describe(page.templateList);
        }) << p + "getSearchList" << QJsonObject{{"page", 3}, {"count", 10}, {"search", "milk"}}
                                       << FakeReply::envelope(200, "ok", QJsonArray{}, 0) << "0 ";
        // The image list is sent as a JSON array of texts, posted to saveToLocal.
        QTest::newRow("copyShareTemplate") << done<ResourceRepository>([](ResourceRepository &r) {
            return r.copyShareTemplate({"http://c/1.png", "http://c/2.png"}, "8", "5", "Mine", "u7");
        }) << p + "saveToLocal"
                                           << QJsonObject{{"id", "5"},
                                                          {"name", "Mine"},
                                                          {"parent_id", "8"},
                                                          {"platform", "3"},
                                                          {"user_id", "u7"},
                                                          {"canvas_img",
                                                           QJsonArray{"http://c/1.png",
                                                                      "http://c/2.png"}}}
                                           << ok(QJsonValue::Undefined) << "done";
        // Fonts come from the shared prefix with language zh_CN added; a null list reads as an
        // empty one.
        QTest::newRow("getFontList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getFontList();
                   const QList<FontData> groups = co_await call;
                   co_return groups.value(0).name + ":" + groups.value(0).list.value(0).name + " "
                       + groups.value(1).name + ":" + QString::number(groups.value(1).list.size());
               })
            << s + "getNewFontList" << QJsonObject{{"language", "zh_CN"}}
            << ok(QJsonArray{QJsonObject{{"name", "Sans"}, {"list", QJsonArray{fontModel("Noto")}}},
                             QJsonObject{{"name", "Empty"}, {"list", QJsonValue::Null}}})
            << "Sans:Noto Empty:0";
        // No caller fields at all; a parsed class starts with expanded false.
        QTest::newRow("getLogClassList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getLogClassList();
                   const QList<IconClassData> tree = co_await call;
                   co_return tree.value(0).name + ">" + tree.value(0).son.value(0).name
                       + (tree.value(0).expanded ? " open" : " closed");
               })
            << s + "getLogClass" << QJsonObject{}
            << ok(QJsonArray{iconClass(1, "Food", QJsonArray{iconClass(11, "Fruit", {})})})
            << "Food>Fruit closed";
        QTest::newRow("getLogList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getLogList("11");
                   const QList<IconListData> icons = co_await call;
                   co_return icons.value(0).name + " " + icons.value(0).url;
               })
            << s + "getLogList" << QJsonObject{{"id", "11"}}
            << ok(QJsonArray{QJsonObject{{"id", 5}, {"name", "Apple"}, {"url", "http://i/a.svg"}}})
            << "Apple http://i/a.svg";
        // HomePage is sent as location "HomePage_1", and the repository adds app and a_type.
        QTest::newRow("getAdsList")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getAdsList("u7", BannerLocationType::HomePage);
                   const AdListData ads = co_await call;
                   co_return ads.name + " " + ads.advertise.value(0).file + " "
                       + QString::number(ads.advertise.value(0).aUrlType);
               })
            << s + "getAdsList"
            << QJsonObject{{"user_id", "u7"},
                           {"app", "web-zuno"},
                           {"a_type", "1"},
                           {"location", "HomePage_1"}}
            << ok(QJsonObject{{"name", "Home"},
                              {"parameter",
                               QJsonObject{{"exhibit_count", 3},
                                           {"exhibit_time", 3000},
                                           {"jump_over", "no"}}},
                              {"advertise",
                               QJsonArray{QJsonObject{{"a_id", 1},
                                                      {"file", "http://b/1.png"},
                                                      {"a_weight", 1},
                                                      {"a_url", "http://shop"},
                                                      {"remark", ""},
                                                      {"a_url_type", 2}}}}})
            << "Home http://b/1.png 2";
        // The bucket name is added by the repository.
        QTest::newRow("getQiNiuToken")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.getQiNiuToken();
                   const QiNiuData grant = co_await call;
                   co_return grant.url + " " + grant.data;
               })
            << s + "getToken" << QJsonObject{{"bucket", "uf-nsbk"}}
            << ok(QJsonObject{{"url", "http://cdn.example/"}, {"data", "upload-token"}})
            << "http://cdn.example/ upload-token";
        // Outside both prefixes; the reply is plain JSON with no data, and the whole object comes
        // back to the caller even though its code is 500.
        QTest::newRow("upgradeApp")
            << Invoke([](ResourceRepository &r) -> QCoro::Task<QString> {
                   auto call = r.upgradeApp();
                   const QJsonObject reply = co_await call;
                   co_return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
               })
            << "api/upgrade.download/appDownload"
            << QJsonObject{{"app_type", 6},
                           {"app_package_name", "tessivane_macos"},
                           {"version", "3.1.0"}}
            << FakeReply::json(QJsonObject{{"code", 500}, {"msg", "latest"}})
            << R"({"code":500,"msg":"latest"})";
    }

    // Each operation once: its path, its fields with their JSON types, a signature the service
    // accepts, `signature` last, and what the repository makes of a realistic reply.
    void everyOperation()
    {
        QFETCH(Invoke, invoke);
        QFETCH(QString, path);
        QFETCH(QJsonObject, fields);
        QFETCH(FakeReply, reply);
        QFETCH(QString, result);
        // A fresh backend for each row, so the recorded requests hold only this row's call.
        FakeBackend backend;
        ResourceRepository repository(backend.businessService());
        backend.service().queueReply(path, reply);
        QCOMPARE(await(invoke(repository)), result);

        const auto received = backend.service().requests();
        // requests() holds everything the service received, so a count of 1 rules out retries or
        // extra calls.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, QByteArray("POST"));
        QCOMPARE(received[0].path, path);
        QCOMPARE(received[0].signature, fake::RecordedRequest::Signature::Valid);
        // QJsonObject equality compares JSON types as well, so "1" against 1 fails here.
        QCOMPARE(callerFields(received[0], businessBase), fields);
        // The full wire order: caller fields and signing keys sorted together, then signature.
        QCOMPARE(received[0].bodyKeys, expectedOrder(fields.keys() + businessBase));
    }

    // Each row's expected outcome is outcomeOf's text: the flattened result, or the name of the
    // exception with some of its detail.
    void replyShapes_data()
    {
        QTest::addColumn<Invoke>("invoke");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("outcome");

        const Invoke icons = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getLogClassList();
            const QList<IconClassData> tree = co_await call;
            co_return QString::number(tree.size());
        };
        const Invoke cloudList = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getCloudList("1", "", "0", "u");
            const CloudData listing = co_await call;
            co_return QString::number(listing.list.size());
        };
        const Invoke recent = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getUserRecentTem("u");
            const QList<TemplateData> list = co_await call;
            QStringList ids;
            for (const TemplateData &t : list) {
                ids.append(QString::number(t.templateId));
            }
            co_return ids.join(",");
        };
        const Invoke grant = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getQiNiuToken();
            const QiNiuData grant = co_await call;
            co_return grant.data;
        };
        const Invoke dropRecent = done<ResourceRepository>(
            [](ResourceRepository &r) { return r.deleteUserTemplate("1", "u"); });
        const Invoke shared = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.getTemplateList(1, "", 1);
            const ShareTemplateData page = co_await call;
            co_return QString::number(page.count);
        };
        const Invoke addTemplate = [](ResourceRepository &r) -> QCoro::Task<QString> {
            auto call = r.addUserTemplateNwe("u", "1", "Box", "40", "30", "i", "t");
            const TemplateData added = co_await call;
            co_return added.name;
        };
        const QString p = "api/tem.app_public/";
        const QString s = "api/tem.app_shared/";

        // An object where the icon list belongs reads as an empty list, not an error.
        QTest::newRow("icon tree as an object is empty")
            << icons << s + "getLogClass"
            << FakeReply::envelope(200, "ok", QJsonObject{{"id", 1}, {"name", "x"}}) << "0";
        QTest::newRow("list holding a number")
            << icons << s + "getLogClass" << FakeReply::envelope(200, "ok", QJsonArray{1})
            << "ParseException";
        // With no data at all, the required list is missing rather than empty.
        QTest::newRow("required list absent")
            << icons << s + "getLogClass" << FakeReply::envelope(200, "ok")
            << "MissingValueException";
        QTest::newRow("cloud file without size")
            << cloudList << p + "getCloudList"
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonObject{{"count", 1},
                                               {"list",
                                                QJsonArray{QJsonObject{{"id", 1},
                                                                       {"name", "a"},
                                                                       {"url", "u"},
                                                                       {"add_time", "t"}}}}})
            << "ParseException";
        // Number and text ids both parse, and a template with no id gets 0.
        QTest::newRow("ids as numbers or texts")
            << recent << p + "getUserRecentTem"
            << FakeReply::envelope(200,
                                   "ok",
                                   QJsonArray{templateItem(123, "a"),
                                              templateItem("123", "b"),
                                              QJsonObject{{"name", "c"}}})
            << "123,123,0";
        QTest::newRow("id text that is no number")
            << recent << p + "getUserRecentTem"
            << FakeReply::envelope(200, "ok", QJsonArray{templateItem("12a", "a")})
            << "ParseException";
        QTest::newRow("object given a list")
            << grant << s + "getToken" << FakeReply::envelope(200, "ok", QJsonArray{})
            << "ParseException";
        QTest::newRow("text reply given a number")
            << dropRecent << p + "delRecentTem" << FakeReply::envelope(200, "ok", 5)
            << "ParseException";
        // A text reply may leave data out entirely.
        QTest::newRow("text reply without data")
            << dropRecent << p + "delRecentTem" << FakeReply::envelope(200, "ok") << "done";
        // A shared page needs the envelope's count; without it the reply fails even though the
        // list is there.
        QTest::newRow("shared page without count")
            << shared << p + "getSharedList"
            << FakeReply::envelope(200, "ok", QJsonArray{templateItem(1, "a")})
            << "MissingValueException";
        // A missing count is reported before the non-200 code is looked at.
        QTest::newRow("shared page without count and code 405")
            << shared << p + "getSharedList" << FakeReply::envelope(405, "no")
            << "MissingValueException";
        // With count present, code 405 is raised with its message.
        QTest::newRow("shared page with count and code 405")
            << shared << p + "getSharedList"
            << FakeReply::envelope(405, "no", QJsonValue::Undefined, 3)
            << "ApiResponseException 405 no";
        // The code is checked before the data, so malformed data under 405 still reports the API
        // error.
        QTest::newRow("name taken")
            << addTemplate << p + "addUserTemplateNwe"
            << FakeReply::envelope(405, "exists", QJsonObject{{"broken", true}})
            << "ApiResponseException 405 exists";
        QTest::newRow("sign-in expired")
            << addTemplate << p + "addUserTemplateNwe" << FakeReply::envelope(501, "expired")
            << "ApiResponseException 501 expired";
        // An empty body counts as a missing value, while a non-JSON body is an HTTP client error.
        QTest::newRow("empty reply body")
            << grant << s + "getToken" << FakeReply::jsonText("") << "MissingValueException";
        QTest::newRow("reply that is not JSON")
            << grant << s + "getToken" << FakeReply::bytes("<html>", "text/html")
            << "HttpClientException other";
        // The envelope's code must be a number; the text "200" does not parse.
        QTest::newRow("code as text")
            << grant << s + "getToken"
            << FakeReply::json(QJsonObject{{"code", "200"}, {"message", "ok"}}) << "ParseException";
        // An HTTP status outside 200–299 fails before the envelope inside is read, even though
        // that envelope says 200.
        QTest::newRow("HTTP status outside 200-299")
            << grant << s + "getToken" << FakeReply::envelope(200, "ok").withStatus(502)
            << "HttpClientException badResponse";
    }

    void replyShapes()
    {
        QFETCH(Invoke, invoke);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, outcome);
        FakeBackend backend;
        ResourceRepository repository(backend.businessService());
        backend.service().queueReply(path, reply);
        QCOMPARE(outcomeOf(invoke(repository)), outcome);
    }

    // The service may live below a path: both halves of the service are reached under it, the
    // account path with its leading "/" joined to the base with one "/".
    void serviceBelowAPath()
    {
        // The base path has slashes at both ends. The account path starts with "/" of its own, yet
        // the two are joined with a single "/".
        FakeBackend backend(FakeBackend::defaultTimeouts(), "/gateway/v1/");
        auto service = backend.businessService();
        QCOMPARE(service->urlOf(BusinessService::accountPath).path(),
                 QStringLiteral("/gateway/v1/api/tem.distInterface/distData"));
        ResourceRepository repository(service);
        backend.service().queueReply("api/tem.app_shared/getToken",
                                     FakeReply::envelope(200,
                                                         "ok",
                                                         QJsonObject{{"url", "u"}, {"data", "d"}}));
        QCOMPARE(await(repository.getQiNiuToken()).data, QStringLiteral("d"));
        // The service records the path relative to the base, so it matches the unprefixed route
        // name.
        QCOMPARE(backend.service().requests().value(0).path,
                 QStringLiteral("api/tem.app_shared/getToken"));
    }

    void downloadThroughTheRepository_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        // An empty expected error means the download must succeed.
        QTest::newRow("stored") << FakeReply::bytes("label", "application/octet-stream")
                                << QString();
        // A 204 reply raises an AppException whose message names the code, while a 404 is an HTTP
        // client error of kind badResponse.
        QTest::newRow("204 is no download") << FakeReply::statusOnly(204) << "Code: 204";
        QTest::newRow("404") << FakeReply::bytes("missing", "text/plain", 404) << "badResponse";
    }

    // The target holds the whole new file afterwards, or the older file untouched; no partial
    // file is left beside it.
    void downloadThroughTheRepository()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        FakeBackend backend;
        // Sets the token that the download must send as a header, checked below.
        backend.showFirstScreen("tok-1");
        ResourceRepository repository(backend.businessService());
        backend.service().queueReply("files/a.tkvqs", reply);
        QTemporaryDir dir;
        const QString target = dir.filePath("a.tkvqs");
        // A file already in place shows whether a failed download leaves it untouched.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older version");
        old.close();
        QList<double> progress;
        auto task = repository.download(backend.service().url("files/a.tkvqs").toString(),
                                        target,
                                        [&progress](double p) { progress.append(p); });
        QString got;
        // got stays empty on success, matching the empty error of the stored row.
        try {
            await(std::move(task));
        } catch (const AppException &e) {
            got = e.message();
        } catch (const HttpClientException &e) {
            got = httpErrorKindName(e.kind());
        }
        QCOMPARE(got, error);
        QCOMPARE(backend.service().requests().value(0).header("token"), QByteArray("tok-1"));
        if (error.isEmpty()) {
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), reply.body);
            // Progress is reported as a fraction and ends at exactly 1.0.
            QCOMPARE(progress.last(), 1.0);
        } else {
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("older version"));
        }
        // Only the target remains in the directory, so no temporary or partial file is left behind
        // on success or failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.tkvqs"});
    }

    // The conversion goes on a client of its own: no shared headers, the business-signed empty
    // map as form fields in order, then the file.
    void fileToPdf()
    {
        FakeBackend backend;
        backend.showFirstScreen("tok-1");
        // The sample routes supply the conversion reply, whose URL ends in .pdf.
        backend.service().addSampleRoutes();
        ResourceRepository repository(backend.businessService());
        QTemporaryDir dir;
        QFile document(dir.filePath("price list.docx"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(QByteArray(5000, 'd'));
        document.close();
        qint64 lastSent = 0;
        const HttpResponse response = await(
            repository.fileToPdf(document.fileName(),
                                 [&lastSent](qint64 sent, qint64) { lastSent = sent; }));
        QCOMPARE(response.statusCode, 200);
        const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
        QCOMPARE(reply.value("code").toInt(), 200);
        QVERIFY(reply.value("data").toObject().value("url").toString().endsWith(".pdf"));
        // Bytes sent exceed the 5000-byte file because the multipart body also carries the form
        // fields and part headers.
        QVERIFY(lastSent > 5000);

        const auto request = backend.service().requestsTo("api/tem.app_public/fileToPdf").value(0);
        QCOMPARE(request.signature, fake::RecordedRequest::Signature::Valid);
        QStringList names;
        for (const auto &field : request.formFields) {
            names.append(field.first);
        }
        // The signed form fields come in the signing's order with no caller fields, and signature
        // last.
        QCOMPARE(names, (QStringList{"appid", "is_overseas", "time_stamp", "signature"}));
        QCOMPARE(request.files.value(0).fileName, QStringLiteral("price list.docx"));
        // Despite the token set above, none of the shared headers are sent on this separate
        // client.
        for (const QByteArray name : {"platform", "app-version", "language", "token"}) {
            QVERIFY2(!request.hasHeader(name), name.constData());
        }
    }

    void googleAnalytics()
    {
        FakeBackend backend;
        backend.showFirstScreen("tok-1");
        backend.service().addSampleRoutes();
        ResourceRepository repository(backend.businessService());
        // The sample route answers the analytics call with 204 and no body.
        const HttpResponse response = await(repository.googleAnalytics("u7"));
        QCOMPARE(response.statusCode, 204);
        const auto request = backend.service().requestsTo("mp/collect").value(0);
        // The measurement id and API secret travel in the query string, not the body.
        QCOMPARE(request.query.queryItemValue("measurement_id"), QStringLiteral("G-TEST000000"));
        QCOMPARE(request.query.queryItemValue("api_secret"),
                 QStringLiteral("testAnalyticsSecret000"));
        // An empty client_id beside the user id, and one app_open event with a fixed engagement
        // time of 1000 ms.
        const QJsonObject expected{{"client_id", ""},
                                   {"user_id", "u7"},
                                   {"events",
                                    QJsonArray{QJsonObject{{"name", "app_open"},
                                                           {"params",
                                                            QJsonObject{{"engagement_time_msec",
                                                                         1000}}}}}}};
        QCOMPARE(request.json, expected);
        // Analytics requests carry none of the shared business headers.
        QVERIFY(!request.hasHeader("token"));
        QVERIFY(!request.hasHeader("platform"));
    }
};

QTEST_GUILESS_MAIN(ResourceRepositoryTest)
#include "tst_resource_repository.moc"
