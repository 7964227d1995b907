/*
 * Tests CacheUtil's readers and writers against the settings store that LocalStoreFixture sets up.
 * The fixture's raw accessors read and write stored values directly, without going through
 * CacheUtil. readKey turns every reader's result into one string, so one data table covers valid
 * codes, out-of-range values and absent keys for all keys. Other slots check the stored form the
 * writers leave, removal on sign-out, locale storage, the per-user JSON connection lists and what
 * happens with damaged JSON. Each slot builds its own fixture before calling CacheUtil.
 */
#include "exception/app_exception.h"
#include "file_bytes.h"
#include "local_store_fixture.h"
#include "model/local/cache_util.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tessivane;
using zuno::editor::DataSource;
using zuno::editor::TextDataSourceType;
using zuno::protocol::PrintAlign;

namespace {

// Every reader's result as one text, so that one table covers all keys.
template<typename T>
QString shown(const std::optional<T> &value, QString (*name)(T))
{
    // An absent value reads as "none", otherwise as the name function's text. The name helpers are
    // plain functions, so they fit the function-pointer parameter.
    return value ? name(*value) : QStringLiteral("none");
}

QString connectName(ConnectType t)
{
    // Indexes by the enumerator's integer value, so the list follows the enum's order 0, 1, 2.
    return QStringList{"usb", "ble", "socket"}.at(static_cast<int>(t));
}
QString alignName(PrintAlign a)
{
    return QStringList{"left", "center", "right"}.at(static_cast<int>(a));
}
QString directionName(PrintDirectionType d)
{
    // The name is "rotate" followed by degrees(d); a row for 270 therefore expects "rotate270".
    return QStringLiteral("rotate%1").arg(degrees(d));
}
QString paperName(PaperType p)
{
    return QStringList{"continuousType", "labelType", "blackType"}.at(static_cast<int>(p));
}
QString densityName(DensityType d)
{
    return QStringList{"defaultValue", "low", "medium", "normal", "high"}.at(static_cast<int>(d));
}
QString themeName(ColorTheme t)
{
    // Any value other than Dark reads as light.
    return t == ColorTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}
QString boolName(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
QString numberName(qint64 n)
{
    return QString::number(n);
}

using Reader = QString (*)();

// Maps each key to its CacheUtil reader and formats the result. Readers that return a plain value
// (connect type, usb_print, usb_print_use_system) give a default for an absent key rather than
// "none". An unknown key stops the whole process through qFatal.
QString readKey(const QString &key)
{
    using namespace CacheUtil;
    if (key == u"print_connect_type")
        return connectName(getPrintConnectType());
    if (key == u"print_setting_position")
        return shown(getPrintSettingPosition(), alignName);
    if (key == u"print_setting_direction")
        return shown(getPrintSettingDirection(), directionName);
    if (key == u"print_setting_paper")
        return shown(getPrintSettingPaper(), paperName);
    if (key == u"print_setting_density")
        return shown(getPrintSettingDensity(), densityName);
    if (key == u"color_theme")
        return shown(getSelectColorTheme(), themeName);
    if (key == u"usb_print")
        return getUsbPrint();
    if (key == u"usb_print_use_system")
        return boolName(getUsbPrintUseSystem());
    if (key == u"auto_login_state")
        return shown(getAutoLoginState(), boolName);
    if (key == u"login_client_id")
        return shown(getLoginClientId(), numberName);
    if (key == u"db_version")
        return shown(getDBVersion(), numberName);
    // An absent value reads as "none", the same as the optional readers.
    if (key == u"last_printer_identity")
        return getLastPrinterIdentity().value_or(QStringLiteral("none"));
    if (key == u"check_update_data")
        return getCheckUpdateData().value_or(QStringLiteral("none"));
    qFatal("no reader for %s", qPrintable(key));
}

// Builds an Sql data source for a table with a fixed connection string. The slots below rely on
// two calls with the same table comparing equal.
DataSource connection(const QString &table)
{
    DataSource source;
    source.type = TextDataSourceType::Sql;
    source.tableName = table;
    source.connectionStr = QStringLiteral("mysql://db.example:3306/shop");
    return source;
}

} // namespace

class CacheUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What each key reads as, for every stored value the settings file may hold: the codes, the
    // values outside them and the absent key.
    void readCodes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");
        const QVariant absent;
        // Builds the row tag from the key and the stored value, or "absent", so every row names
        // what it tests.
        const auto row = [](const char *key, const QVariant &stored, const char *read) {
            const QString tag = QStringLiteral("%1 = %2").arg(QLatin1String(key),
                                                              stored.isValid()
                                                                  ? stored.toString()
                                                                  : QStringLiteral("absent"));
            QTest::newRow(qPrintable(tag))
                << QString::fromLatin1(key) << stored << QString::fromLatin1(read);
        };
        // The connect type reads usb when absent and for values outside its codes, such as 9 or
        // "x".
        row("print_connect_type", absent, "usb");
        row("print_connect_type", 0, "usb");
        row("print_connect_type", 1, "ble");
        row("print_connect_type", 2, "socket");
        row("print_connect_type", 9, "usb");
        row("print_connect_type", "x", "usb");
        row("print_setting_position", absent, "none");
        row("print_setting_position", 0, "left");
        row("print_setting_position", 1, "center");
        row("print_setting_position", 2, "right");
        // An out-of-range position reads as center, not as none.
        row("print_setting_position", 7, "center");
        row("print_setting_direction", absent, "none");
        row("print_setting_direction", 0, "rotate0");
        row("print_setting_direction", 90, "rotate90");
        row("print_setting_direction", 180, "rotate180");
        row("print_setting_direction", 270, "rotate270");
        // Direction is stored in degrees. 45 and 1 are none of 0, 90, 180 and 270, and both read
        // as rotate0.
        row("print_setting_direction", 45, "rotate0");
        row("print_setting_direction", 1, "rotate0");
        row("print_setting_paper", absent, "none");
        row("print_setting_paper", 0, "continuousType");
        row("print_setting_paper", 1, "labelType");
        row("print_setting_paper", 2, "blackType");
        // Unlike position and density, an unknown paper code reads as absent.
        row("print_setting_paper", 5, "none");
        row("print_setting_density", absent, "none");
        row("print_setting_density", 0, "defaultValue");
        row("print_setting_density", 1, "low");
        row("print_setting_density", 2, "medium");
        row("print_setting_density", 3, "normal");
        row("print_setting_density", 4, "high");
        // Density 5 is past the codes and reads as defaultValue.
        row("print_setting_density", 5, "defaultValue");
        row("color_theme", absent, "none");
        // The stored text "dart" is what reads as dark. "dark" and "Light" read as absent, and the
        // match is case-sensitive.
        row("color_theme", "dart", "dark");
        row("color_theme", "light", "light");
        row("color_theme", "dark", "none");
        row("color_theme", "Light", "none");
        // An absent printer name reads as an empty string.
        row("usb_print", absent, "");
        row("usb_print", "Office HP", "Office HP");
        // An absent flag reads as false.
        row("usb_print_use_system", absent, "false");
        row("usb_print_use_system", true, "true");
        row("auto_login_state", absent, "none");
        row("auto_login_state", false, "false");
        row("login_client_id", absent, "none");
        row("login_client_id", 12, "12");
        row("db_version", absent, "none");
        row("db_version", 2, "2");
        row("last_printer_identity", absent, "none");
        row("last_printer_identity", "AA:BB", "AA:BB");
        row("check_update_data", absent, "none");
    }
    void readCodes()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        // A fresh fixture for each row. An invalid stored value means nothing is written, so the
        // key is absent.
        LocalStoreFixture fixture;
        if (stored.isValid()) {
            fixture.setRawSetting(key, stored);
        }
        // QTEST fetches the "read" column itself and compares it with the reader's result.
        QTEST(readKey(key), "read");
    }

    // What the writers store: codes for the enumerations, degrees for the direction.
    void writtenCodes_data()
    {
        // Each row names a key and the text its raw stored value must give after the writers run.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("connect type ble") << "print_connect_type"
                                          << "1";
        QTest::newRow("position right") << "print_setting_position"
                                        << "2";
        // Direction is written as degrees (270), not as the enumerator's index.
        QTest::newRow("direction 270") << "print_setting_direction"
                                       << "270";
        QTest::newRow("paper black") << "print_setting_paper"
                                     << "2";
        // The comma in the printer name is stored intact.
        QTest::newRow("usb printer name") << "usb_print"
                                          << "Office, HP";
        QTest::newRow("system dialog") << "usb_print_use_system"
                                       << "true";
        QTest::newRow("auto sign-in") << "auto_login_state"
                                      << "false";
        QTest::newRow("last printer") << "last_printer_identity"
                                      << "AA:BB";
        QTest::newRow("signed-in user") << "login_client_id"
                                        << "12";
    }
    void writtenCodes()
    {
        QFETCH(QString, key);
        QFETCH(QString, written);
        LocalStoreFixture fixture;
        using namespace CacheUtil;
        // Every row runs all the writers, then reads only its own key, so the rows do not depend
        // on one another.
        setPrintConnectType(ConnectType::Ble);
        setPrintSettingPosition(PrintAlign::Right);
        setPrintSettingDirection(PrintDirectionType::Rotate270);
        setPrintSettingPaper(PaperType::BlackType);
        setUsbPrint(QStringLiteral("Office, HP"));
        setUsbPrintUseSystem(true);
        setAutoLoginState(false);
        setLastPrinterIdentity(QStringLiteral("AA:BB"));
        setLoginClientId(12);
        // Compared through toString, so booleans read "true"/"false" and numbers read as digits.
        QCOMPARE(fixture.rawSetting(key).toString(), written);
    }

    void signOutRemovesTheUser()
    {
        LocalStoreFixture fixture;
        CacheUtil::setLoginClientId(12);
        // Writing nullopt removes the key rather than storing an empty value.
        CacheUtil::setLoginClientId(std::nullopt);
        QVERIFY(!fixture.rawSetting(QStringLiteral("login_client_id")).isValid());
        QVERIFY(!CacheUtil::getLoginClientId());
    }

    void themeWriterOnlyRemoves()
    {
        LocalStoreFixture fixture;
        fixture.setRawSetting(QStringLiteral("color_theme"), QStringLiteral("dart"));
        // This writer takes no value: it only removes the key, even a stored "dart" that reads as
        // dark.
        CacheUtil::setSelectColorTheme();
        QVERIFY(!CacheUtil::getSelectColorTheme());
        QVERIFY(!fixture.rawSetting(QStringLiteral("color_theme")).isValid());
    }

    void updateCheckDayIsToday()
    {
        LocalStoreFixture fixture;
        // The stored day is today's date in yyyy-MM-dd form, compared while the test runs.
        CacheUtil::setCheckUpdateData();
        QCOMPARE(CacheUtil::getCheckUpdateData().value_or(QString()),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    void locale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        // The three texts are the raw language_code, script_code and country_code values, with "-"
        // for a key that is absent.
        QTest::addColumn<QStringList>("stored"); // language, script, country; "-" for removed
        QTest::newRow("language only") << "en"
                                       << ""
                                       << "" << QStringList{"en", "-", "-"};
        QTest::newRow("all three") << "zh"
                                   << "Hans"
                                   << "CN" << QStringList{"zh", "Hans", "CN"};
        // The deprecated language iw is stored as he.
        QTest::newRow("deprecated language") << "iw"
                                             << ""
                                             << "IL" << QStringList{"he", "-", "IL"};
        // The deprecated country BU is stored as MM.
        QTest::newRow("deprecated country") << "my"
                                            << ""
                                            << "BU" << QStringList{"my", "-", "MM"};
    }
    // A locale without a country or script removes what an earlier choice left there.
    void locale()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QStringList, stored);
        LocalStoreFixture fixture;
        // A full zh/Hant/TW locale is written first, so each row shows which of the three keys the
        // second write removes.
        CacheUtil::setSelectLocale(
            intl::Locale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")));
        // An empty code becomes nullopt, so the Locale is built without that part.
        const auto optional = [](const QString &code) {
            return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
        };
        CacheUtil::setSelectLocale(intl::Locale(language, optional(script), optional(country)));
        const QStringList keys{"language_code", "script_code", "country_code"};
        for (int i = 0; i < keys.size(); ++i) {
            const QVariant value = fixture.rawSetting(keys.at(i));
            QCOMPARE(value.isValid() ? value.toString() : QStringLiteral("-"), stored.at(i));
        }
        // Reading back gives the stored language and country; the script is not compared here.
        const auto read = CacheUtil::getSelectLocale();
        QVERIFY(read);
        QCOMPARE(read->languageCode(), stored.at(0));
        QCOMPARE(read->countryCode().value_or(QStringLiteral("-")), stored.at(2));
    }

    void noLocaleFollowsTheSystem()
    {
        LocalStoreFixture fixture;
        // With no locale keys stored, the reader gives nullopt, meaning the app follows the system
        // languages.
        QVERIFY(!CacheUtil::getSelectLocale());
        CacheUtil::setSelectLocale(
            intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans"), QStringLiteral("CN")));
        // Writing nullopt after a full locale removes the script and country keys, and reading
        // gives nullopt again.
        CacheUtil::setSelectLocale(std::nullopt);
        QVERIFY(!CacheUtil::getSelectLocale());
        QVERIFY(!fixture.rawSetting(QStringLiteral("script_code")).isValid());
        QVERIFY(!fixture.rawSetting(QStringLiteral("country_code")).isValid());
    }

    // Each account, and the signed-out state, keeps its own list of saved connections.
    void connectionsPerUser()
    {
        // While signed out, the list is kept under the "tourist" key. Signing in as 12 switches to
        // that user's empty list, and signing out brings the tourist list back unchanged.
        LocalStoreFixture fixture;
        CacheUtil::setCurrentUserConnectSql({connection(QStringLiteral("t1"))});
        CacheUtil::setLoginClientId(12);
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
        CacheUtil::setCurrentUserConnectSql(
            {connection(QStringLiteral("a")), connection(QStringLiteral("b"))});
        QCOMPARE(CacheUtil::getCurrentUserConnectSql(),
                 (QList<DataSource>{connection(QStringLiteral("a")),
                                    connection(QStringLiteral("b"))}));
        CacheUtil::setLoginClientId(std::nullopt);
        QCOMPARE(CacheUtil::getCurrentUserConnectSql(),
                 QList<DataSource>{connection(QStringLiteral("t1"))});

        // One object, user keys to arrays of JSON texts (not nested objects).
        const QJsonObject stored
            = QJsonDocument::fromJson(
                  fixture.rawSetting(QStringLiteral("data_user_list")).toString().toUtf8())
                  .object();
        // QJsonObject sorts its keys, so "12" comes before "tourist".
        QCOMPARE(stored.keys(), (QStringList{"12", "tourist"}));
        QCOMPARE(stored.value(QStringLiteral("tourist")).toArray().first().toString(),
                 connection(QStringLiteral("t1")).toJsonString());
    }

    // A cancelled account's list goes, with what it held; the other lists stay; a damaged value
    // is left for mending and removes nothing.
    void removeUserConnections()
    {
        LocalStoreFixture fixture;
        CacheUtil::setCurrentUserConnectSql({connection(QStringLiteral("t1"))});
        CacheUtil::setLoginClientId(12);
        CacheUtil::setCurrentUserConnectSql({connection(QStringLiteral("a")), connection(QStringLiteral("b"))});
        // Removing an id with no list returns empty and leaves the others untouched.
        QCOMPARE(CacheUtil::removeUserConnectSql(13), QList<DataSource>());
        // Removing 12 returns that user's list. The signed-in user is still 12, so their current
        // list is now empty.
        QCOMPARE(CacheUtil::removeUserConnectSql(12),
                 (QList<DataSource>{connection(QStringLiteral("a")), connection(QStringLiteral("b"))}));
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
        const QJsonObject stored
            = QJsonDocument::fromJson(fixture.rawSetting(QStringLiteral("data_user_list")).toString().toUtf8()).object();
        QCOMPARE(stored.keys(), QStringList{"tourist"});

        // With a stored value that is not valid JSON, remove returns empty and leaves the text
        // exactly as it was.
        fixture.setRawSetting(QStringLiteral("data_user_list"), QStringLiteral("{\"12\": [not json"));
        QCOMPARE(CacheUtil::removeUserConnectSql(12), QList<DataSource>());
        QCOMPARE(fixture.rawSetting(QStringLiteral("data_user_list")).toString(), QStringLiteral("{\"12\": [not json"));
    }

    void damagedConnections_data()
    {
        // writable is false when the whole value is not a JSON object, and true when it is an
        // object whose members are damaged.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("writable");
        QTest::newRow("not JSON") << "{not json" << false;
        QTest::newRow("not an object") << "[1,2]" << false;
        QTest::newRow("member not a list") << "{\"tourist\":\"x\"}" << true;
        QTest::newRow("element not a text") << "{\"tourist\":[{\"type\":1}]}" << true;
        QTest::newRow("element not JSON") << "{\"tourist\":[\"{oops\"]}" << true;
        // A source whose type cannot be converted, or whose field has the wrong kind, counts as
        // damage.
        QTest::newRow("source does not convert") << "{\"tourist\":[\"{\\\"type\\\":9}\"]}" << true;
        QTest::newRow("source of the wrong kind")
            << "{\"tourist\":[\"{\\\"tableName\\\":5}\"]}" << true;
    }
    // A damaged value reads as an empty list and stays as it was; a save over a value that is not
    // even an object fails and writes nothing, so the other users' lists are not lost.
    void damagedConnections()
    {
        QFETCH(QString, stored);
        QFETCH(bool, writable);
        LocalStoreFixture fixture;
        fixture.setRawSetting(QStringLiteral("data_user_list"), stored);
        // Reading damaged data gives an empty list and does not rewrite the stored value.
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
        QCOMPARE(fixture.rawSetting(QStringLiteral("data_user_list")).toString(), stored);
        // The settings file's bytes, taken before the save is attempted.
        const QByteArray before = test::fileBytes(fixture.settingsFile());
        if (writable) {
            // Damage inside an object is overwritten by the save, and the new list reads back.
            CacheUtil::setCurrentUserConnectSql({connection(QStringLiteral("new"))});
            QCOMPARE(CacheUtil::getCurrentUserConnectSql(),
                     QList<DataSource>{connection(QStringLiteral("new"))});
        } else {
            // Over a value that is not an object, the save throws StoreException and leaves both
            // the file bytes and the raw value unchanged.
            QVERIFY_THROWS_EXCEPTION(StoreException,
                                     CacheUtil::setCurrentUserConnectSql(
                                         {connection(QStringLiteral("new"))}));
            QCOMPARE(test::fileBytes(fixture.settingsFile()), before);
            QCOMPARE(fixture.rawSetting(QStringLiteral("data_user_list")).toString(), stored);
        }
    }

    void nothingStoredAtAll()
    {
        LocalStoreFixture fixture;
        QVERIFY(!CacheUtil::getLoginClientId());
        QVERIFY(!CacheUtil::getSelectLocale());
        QVERIFY(!CacheUtil::getSelectColorTheme());
        QVERIFY(CacheUtil::getCurrentUserConnectSql().isEmpty());
        // Reading from an empty store does not create the settings file.
        QVERIFY(!QFile::exists(fixture.settingsFile()));
    }
};

// Builds a main() that runs every slot without a GUI.
QTEST_GUILESS_MAIN(CacheUtilTest)
#include "tst_cache_util.moc"
