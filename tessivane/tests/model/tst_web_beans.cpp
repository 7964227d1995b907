/*
 * Tests how the web service beans read JSON and how a few of them and their enums turn into text.
 * reading_data lists rows of bean name, JSON text and the expected summary. reading parses the
 * JSON and passes it to readAs, which picks the bean's fromJson by name and joins the kept fields
 * with "|". A ParseException becomes the text "ParseException", so success rows and failure rows
 * are compared the same way. textForms checks toString output and the enum helpers.
 */
#include <QJsonDocument>
#include <QTest>

#include <exception/app_exception.h>
#include <model/bean/ad_list_data.h>
#include <model/bean/cloud_data.h>
#include <model/bean/folder_data.h>
#include <model/bean/font_data.h>
#include <model/bean/icon_class_data.h>
#include <model/bean/qi_niu_data.h>
#include <model/bean/sms_code_verify_data.h>
#include <model/bean/template_class_data.h>
#include <model/bean/upgrade_app_data.h>
#include <model/bean/user_info_data.h>

using namespace tessivane;

namespace {

// The JSON texts below hold no "//": moc would take it for a comment inside a raw string.

// Reads `json` as the named bean and describes what was kept.
QString readAs(const QString &bean, const QJsonObject &json)
{
    // An unrecognised bean name returns "unknown bean", which matches no expected value, so a
    // misspelled row fails instead of passing silently.
    if (bean == "FolderData") {
        const FolderData f = FolderData::fromJson(json);
        // The two-string arg call fills %1 and %2 in one pass, and the following arg then fills %3
        // with the template count.
        return QStringLiteral("%1|%2|%3").arg(f.folderId, f.name).arg(f.templateList.size());
    }
    if (bean == "CloudTemplateData") {
        const CloudTemplateData c = CloudTemplateData::fromJson(json);
        return QStringLiteral("%1|%2").arg(c.count).arg(c.templateList.size());
    }
    if (bean == "CloudFileData") {
        const CloudFileData f = CloudFileData::fromJson(json);
        return QStringLiteral("%1|%2|%3|%4").arg(f.id).arg(f.name, f.url, f.addTime);
    }
    if (bean == "FontData") {
        const FontData f = FontData::fromJson(json);
        return QStringLiteral("%1|%2").arg(f.name).arg(f.list.size());
    }
    if (bean == "FontModel") {
        const FontModel f = FontModel::fromJson(json);
        return f.name + "|" + f.url;
    }
    if (bean == "IconClassData") {
        const IconClassData c = IconClassData::fromJson(json);
        // The "icon class closed" row expects expanded to print as 0, because the JSON carries no
        // expanded member.
        return QStringLiteral("%1|%2|%3|%4").arg(c.id).arg(c.name).arg(c.son.size()).arg(c.expanded);
    }
    if (bean == "IconListData") {
        const IconListData i = IconListData::fromJson(json);
        return i.name + "|" + i.url;
    }
    if (bean == "TemplateClassData") {
        return TemplateClassData::fromJson(json).toString();
    }
    if (bean == "UserInfoData") {
        const UserInfoData u = UserInfoData::fromJson(json);
        // An empty custom_trade leaves a trailing "|", as in the expected value "h|Annie|4|".
        return QStringLiteral("%1|%2|%3|%4")
            .arg(u.headPic, u.nickname)
            .arg(u.trade)
            .arg(u.customTrade);
    }
    if (bean == "TradeData") {
        const TradeData t = TradeData::fromJson(json);
        return QStringLiteral("%1|%2").arg(t.id).arg(t.name);
    }
    if (bean == "SmsCodeVerifyData") {
        const SmsCodeVerifyData s = SmsCodeVerifyData::fromJson(json);
        return s.image + "|" + s.sessionId;
    }
    if (bean == "UpgradeAppData") {
        const UpgradeAppData u = UpgradeAppData::fromJson(json);
        // isForce can sit in a QStringList, so it is text; the row with a JSON true for is_force
        // fails to read.
        return QStringList{u.version, u.refreshPointMsg, u.fileUrl, u.isForce, u.md5}.join("|");
    }
    if (bean == "QiNiuData") {
        const QiNiuData q = QiNiuData::fromJson(json);
        return q.url + "|" + q.data;
    }
    if (bean == "AdListData") {
        const AdListData a = AdListData::fromJson(json);
        QStringList banners;
        for (const Advertise &b : a.advertise) {
            // Each banner prints as file>url(type) and banners are joined by commas, so an empty
            // advertise list leaves nothing after "Home|".
            banners.append(QStringLiteral("%1>%2(%3)").arg(b.file, b.aUrl).arg(b.aUrlType));
        }
        return a.name + "|" + banners.join(",");
    }
    return "unknown bean";
}

// Holds every member FontModel requires, sort included. It is reused both on its own and inside
// the font group's list.
const QByteArray fontModel
    = R"({"name":"Noto","url":"cdn.example/f/n.ttf","md":"m","img_url":"i","install_name":"n","is_me_sp":0,"sort":1})";
// Holds every member Advertise requires, remark included; the "banner without remark" row removes
// that member.
const QByteArray banner
    = R"({"a_id":1,"file":"cdn.example/b/1.png","a_weight":2,"a_url":"cdn.example/shop","remark":"","a_url_type":3})";

} // namespace

class WebBeansTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QString>("bean");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read");
        const QString fails = QStringLiteral("ParseException");

        QTest::newRow("folder with number id")
            << "FolderData" << QByteArray(R"({"id":12,"name":"A"})") << "12|A|0";
        // Like TemplateData, a missing folder id reads as the text "null".
        QTest::newRow("folder without id")
            << "FolderData" << QByteArray(R"({"name":"A"})") << "null|A|0";
        // A digit-text id is accepted, and each element of data is read as a template and counted.
        QTest::newRow("folder with templates")
            << "FolderData"
            << QByteArray(R"({"id":"7","name":"A","data":[{"name":"t1"},{"name":"t2"}]})")
            << "7|A|2";
        // A null data member gives an empty list, while an object in its place fails the read.
        QTest::newRow("folder with null data")
            << "FolderData" << QByteArray(R"({"id":1,"name":"A","data":null})") << "1|A|0";
        QTest::newRow("folder data as object")
            << "FolderData" << QByteArray(R"({"id":1,"name":"A","data":{}})") << fails;
        QTest::newRow("folder without name") << "FolderData" << QByteArray(R"({"id":1})") << fails;
        // A fault inside a nested template fails the whole folder.
        QTest::newRow("folder template of wrong kind")
            << "FolderData" << QByteArray(R"({"name":"A","data":[{"name":5}]})") << fails;

        // An empty object reads as a template, because none of its members are required.
        QTest::newRow("cloud templates")
            << "CloudTemplateData" << QByteArray(R"({"count":3,"list":[{}]})") << "3|1";
        // Here list is required, unlike data in FolderData and list in FontData.
        QTest::newRow("cloud templates without list")
            << "CloudTemplateData" << QByteArray(R"({"count":3})") << fails;
        QTest::newRow("cloud templates count as text")
            << "CloudTemplateData" << QByteArray(R"({"count":"3","list":[]})") << fails;

        QTest::newRow("cloud file")
            << "CloudFileData"
            << QByteArray(
                   R"({"id":4,"name":"a.png","url":"cdn.example/x/a.png","add_time":"t","size":"1KB"})")
            << "4|a.png|cdn.example/x/a.png|t";
        // size is not printed by readAs, but it must still be present.
        QTest::newRow("cloud file without size")
            << "CloudFileData" << QByteArray(R"({"id":4,"name":"a.png","url":"u","add_time":"t"})")
            << fails;
        QTest::newRow("cloud file with fractional id")
            << "CloudFileData"
            << QByteArray(R"({"id":4.5,"name":"a","url":"u","add_time":"t","size":"s"})") << fails;

        QTest::newRow("font group without list")
            << "FontData" << QByteArray(R"({"name":"Sans"})") << "Sans|0";
        QTest::newRow("font group with null list")
            << "FontData" << QByteArray(R"({"name":"Sans","list":null})") << "Sans|0";
        QTest::newRow("font group")
            << "FontData" << QByteArray(R"({"name":"Sans","list":[)" + fontModel + "]}")
            << "Sans|1";
        QTest::newRow("font") << "FontModel" << fontModel << "Noto|cdn.example/f/n.ttf";
        // This is fontModel without sort.
        QTest::newRow("font without a kept-away member")
            << "FontModel"
            << QByteArray(
                   R"({"name":"Noto","url":"u","md":"m","img_url":"i","install_name":"n","is_me_sp":0})")
            << fails;

        QTest::newRow("icon class closed")
            << "IconClassData"
            << QByteArray(
                   R"({"id":1,"name":"Food","parent_id":0,"son":[{"id":2,"name":"Fruit","parent_id":1}]})")
            << "1|Food|1|0";
        // parent_id is required, even though readAs never prints it.
        QTest::newRow("icon class without parent")
            << "IconClassData" << QByteArray(R"({"id":1,"name":"Food"})") << fails;
        QTest::newRow("icon") << "IconListData"
                              << QByteArray(R"({"id":9,"name":"Apple","url":"cdn.example/i/a.svg"})")
                              << "Apple|cdn.example/i/a.svg";
        QTest::newRow("icon without id")
            << "IconListData" << QByteArray(R"({"name":"Apple","url":"u"})") << fails;

        // toString writes the name ShareClassData, not the bean's own class name.
        QTest::newRow("library class")
            << "TemplateClassData"
            << QByteArray(R"({"id":2,"name":"Food","remark":"r","logo":"food"})")
            << "ShareClassData{id: 2, name: Food, remark: r, logo: food}";
        QTest::newRow("library class without logo")
            << "TemplateClassData" << QByteArray(R"({"id":2,"name":"Food","remark":"r"})") << fails;

        const QByteArray profile
            = R"({"username":"ann","head_pic":"h","birthday":0,"nickname":"Annie","sex":1,"autograph":"","trade":4,"custom_trade":""})";
        QTest::newRow("profile") << "UserInfoData" << profile << "h|Annie|4|";
        // autograph may be an empty text but must be present.
        QTest::newRow("profile without autograph")
            << "UserInfoData"
            << QByteArray(
                   R"({"username":"ann","head_pic":"h","birthday":0,"nickname":"A","sex":1,"trade":4,"custom_trade":""})")
            << fails;
        QTest::newRow("industry") << "TradeData" << QByteArray(R"({"id":3,"name":"Retail"})")
                                  << "3|Retail";
        QTest::newRow("industry id as text")
            << "TradeData" << QByteArray(R"({"id":"3","name":"Retail"})") << fails;
        QTest::newRow("image check")
            << "SmsCodeVerifyData" << QByteArray(R"({"image":"data:x,AAA","session_id":"s"})")
            << "data:x,AAA|s";
        // A null session_id fails even though the member exists.
        QTest::newRow("image check with null session")
            << "SmsCodeVerifyData" << QByteArray(R"({"image":"i","session_id":null})") << fails;
        QTest::newRow("update")
            << "UpgradeAppData"
            << QByteArray(
                   R"({"version":"3.2.0","refresh_point_msg":"new","file_url":"x/p.dmg","is_force":"true","md5":"ab"})")
            << "3.2.0|new|x/p.dmg|true|ab";
        QTest::newRow("update flag as truth value")
            << "UpgradeAppData"
            << QByteArray(
                   R"({"version":"3.2.0","refresh_point_msg":"n","file_url":"u","is_force":true,"md5":"ab"})")
            << fails;
        QTest::newRow("upload grant")
            << "QiNiuData" << QByteArray(R"({"url":"cdn.example/cdn/","data":"tok"})")
            << "cdn.example/cdn/|tok";

        // parameter is optional, but when present it must be complete: the row missing jump_over
        // fails.
        QTest::newRow("banners without parameter")
            << "AdListData" << QByteArray(R"({"name":"Home","advertise":[)" + banner + "]}")
            << "Home|cdn.example/b/1.png>cdn.example/shop(3)";
        QTest::newRow("banners with parameter")
            << "AdListData"
            << QByteArray(
                   R"({"name":"Home","parameter":{"exhibit_count":1,"exhibit_time":3,"jump_over":"x"},"advertise":[]})")
            << "Home|";
        QTest::newRow("banners with malformed parameter")
            << "AdListData"
            << QByteArray(
                   R"({"name":"Home","parameter":{"exhibit_count":1,"exhibit_time":3},"advertise":[]})")
            << fails;
        QTest::newRow("banner without remark")
            << "AdListData"
            << QByteArray(
                   R"({"name":"Home","advertise":[{"a_id":1,"file":"f","a_weight":2,"a_url":"u","a_url_type":3}]})")
            << fails;
    }

    // A required member missing, null or of another kind fails the reading; optional ones fall
    // back; members that are not kept must still be there.
    void reading()
    {
        QFETCH(QString, bean);
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        QJsonParseError error;
        // Checking the parse error stops a malformed fixture from quietly becoming an empty
        // object.
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QString got;
        // Only ParseException is turned into the text; any other exception escapes and fails the
        // row.
        try {
            got = readAs(bean, object);
        } catch (const ParseException &) {
            got = QStringLiteral("ParseException");
        }
        QCOMPARE(got, read);
    }

    // List members print as [], enum toString uses the form Type.value, bannerLocation adds "_1"
    // to the page name, and cloudDataTypeCode gives "1" for Image.
    void textForms()
    {
        FolderData folder;
        folder.folderId = "3";
        folder.name = "Mine";
        QCOMPARE(folder.toString(),
                 QStringLiteral("FolderData{folderId: 3, name: Mine, templateList: []}"));
        CloudTemplateData page;
        page.count = 2;
        QCOMPARE(page.toString(), QStringLiteral("CloudTemplateData{count: 2, templateList: []}"));
        QCOMPARE(toString(BannerLocationType::MyPage), QStringLiteral("BannerLocationType.myPage"));
        QCOMPARE(bannerLocation(BannerLocationType::HomePage), QStringLiteral("HomePage_1"));
        QCOMPARE(bannerLocation(BannerLocationType::MyPage), QStringLiteral("MyPage_1"));
        QCOMPARE(toString(CloudDataType::Image), QStringLiteral("CloudDataType.image"));
        QCOMPARE(cloudDataTypeCode(CloudDataType::Image), QStringLiteral("1"));
    }
};

// The .moc include is needed because WebBeansTest is declared with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(WebBeansTest)
#include "tst_web_beans.moc"
