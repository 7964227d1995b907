/*
 * Reads and writes each CacheUtil setting as one key of a QSettings store, opened afresh for every
 * call so that a path set by setSettingsFile applies from the next call on. Small readers turn an
 * absent key into none and accept the looser types a text INI file returns, where numbers and
 * booleans come back as text. Each getter then maps stored codes to enumerations with its own
 * fall-back, and each write is followed by sync. The per-user database connections are the one
 * structured value: a JSON object keyed by user that is read, changed and rewritten whole, with a
 * write failure raised as StoreException.
 */
#include "model/local/cache_util.h"

#include "exception/app_exception.h"
#include "util/json_read.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace tessivane::CacheUtil {

using zuno::editor::DataSource;
using zuno::protocol::PrintAlign;

namespace {

const QString loginClientIdKey = QStringLiteral("login_client_id");
const QString autoLoginStateKey = QStringLiteral("auto_login_state");
const QString dataUserListKey = QStringLiteral("data_user_list");
const QString checkUpdateDataKey = QStringLiteral("check_update_data");
const QString lastPrinterIdentityKey = QStringLiteral("last_printer_identity");
const QString printConnectTypeKey = QStringLiteral("print_connect_type");
const QString usbPrintKey = QStringLiteral("usb_print");
const QString usbPrintUseSystemKey = QStringLiteral("usb_print_use_system");
const QString printSettingPositionKey = QStringLiteral("print_setting_position");
const QString printSettingDirectionKey = QStringLiteral("print_setting_direction");
const QString printSettingPaperKey = QStringLiteral("print_setting_paper");
const QString printSettingDensityKey = QStringLiteral("print_setting_density");
const QString languageCodeKey = QStringLiteral("language_code");
const QString countryCodeKey = QStringLiteral("country_code");
const QString scriptCodeKey = QStringLiteral("script_code");
const QString colorThemeKey = QStringLiteral("color_theme");
const QString dbVersionKey = QStringLiteral("db_version");

// Guards only the path: each store() copies it under the lock and then opens its own QSettings
// outside the lock, so a path change never affects a store that is already open.
QMutex settingsFileMutex;
QString settingsFile;

std::unique_ptr<QSettings> store()
{
    QString file;
    {
        QMutexLocker lock(&settingsFileMutex);
        file = settingsFile;
    }
    // A non-empty path means an INI file at that path, whatever the platform.
    if (!file.isEmpty()) {
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    // Without a path, the platform's native store is named by organization and application; either
    // name left unset on QCoreApplication is replaced by the fallback, so the store still has a
    // fixed place.
    const QString fallback = QStringLiteral("Tessivane");
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    return std::make_unique<QSettings>(organization.isEmpty() ? fallback : organization,
                                       application.isEmpty() ? fallback : application);
}

// An integer key may come back as a number or, from a text file, as its text; anything that does
// not spell a whole number counts as another value.
std::optional<qint64> integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    // A number stored as a double counts only when it has no fraction: 3.0 gives 3, while 3.5
    // gives none.
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number))) {
            return static_cast<qint64>(number);
        }
        return std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        // Text from an INI file, such as "2", is handed to JsonRead::parseInteger, and its result
        // is returned as it stands.
        return JsonRead::parseInteger(value.toString());
    default:
        return std::nullopt;
    }
}

// An absent key and a present value that is not a whole number both give none; callers that must
// tell these two apart use readStoredInteger.
std::optional<qint64> readInteger(const QString &key)
{
    const std::unique_ptr<QSettings> settings = store();
    if (!settings->contains(key)) {
        return std::nullopt;
    }
    return integerValue(settings->value(key));
}

// Present (the key exists) but maybe not a whole number.
struct StoredInteger
{
    bool present = false;
    std::optional<qint64> value;
};

// Used by getters where a present key with an unreadable value still yields a fall-back value,
// while an absent key yields none.
StoredInteger readStoredInteger(const QString &key)
{
    const std::unique_ptr<QSettings> settings = store();
    if (!settings->contains(key)) {
        return {};
    }
    return {true, integerValue(settings->value(key))};
}

std::optional<QString> readText(const QString &key)
{
    const std::unique_ptr<QSettings> settings = store();
    if (!settings->contains(key)) {
        return std::nullopt;
    }
    return settings->value(key).toString();
}

std::optional<bool> readBool(const QString &key)
{
    const std::unique_ptr<QSettings> settings = store();
    if (!settings->contains(key)) {
        return std::nullopt;
    }
    const QVariant value = settings->value(key);
    // A native store returns a real bool; an INI file returns text, so only the exact words "true"
    // and "false" are accepted, and for example "1" reads as none.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    const QString text = value.toString();
    if (text == u"true") {
        return true;
    }
    if (text == u"false") {
        return false;
    }
    return std::nullopt;
}

void write(const QString &key, const QVariant &value)
{
    const std::unique_ptr<QSettings> settings = store();
    settings->setValue(key, value);
    // Syncing after each write puts the value in the file at once, so the QSettings opened by the
    // next call sees it.
    settings->sync();
}

void remove(const QString &key)
{
    const std::unique_ptr<QSettings> settings = store();
    settings->remove(key);
    settings->sync();
}

QString currentUserKey()
{
    const std::optional<qint64> clientId = getLoginClientId();
    // Gives the member key of data_user_list: a signed-in user with id 42 gets "42", and nobody
    // signed in gets "tourist".
    return clientId ? QString::number(*clientId) : QStringLiteral("tourist");
}

} // namespace

void setSettingsFile(const QString &path)
{
    QMutexLocker lock(&settingsFileMutex);
    settingsFile = path;
}

std::optional<qint64> getLoginClientId()
{
    return readInteger(loginClientIdKey);
}

void setLoginClientId(std::optional<qint64> clientId)
{
    // None removes the key, so getLoginClientId then gives none and currentUserKey falls back to
    // "tourist".
    if (clientId) {
        write(loginClientIdKey, *clientId);
    } else {
        remove(loginClientIdKey);
    }
}

std::optional<bool> getAutoLoginState()
{
    return readBool(autoLoginStateKey);
}

void setAutoLoginState(bool state)
{
    write(autoLoginStateKey, state);
}

namespace {

/// The connections of the member `userKey` of `data_user_list`; empty when the key, the member
/// or valid JSON is missing.
QList<DataSource> userConnectSql(const QString &userKey)
{
    const std::optional<QString> stored = readText(dataUserListKey);
    if (!stored) {
        return {};
    }
    try {
        // The stored text has two layers: an object of user members, each an array whose elements
        // are themselves JSON texts, each holding one DataSource object.
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
        if (!document.isObject()) {
            return {};
        }
        const QJsonValue member = document.object().value(userKey);
        if (member.isUndefined() || member.isNull()) {
            return {};
        }
        if (!member.isArray()) {
            return {};
        }
        QList<DataSource> sources;
        for (const QJsonValue &element : member.toArray()) {
            // One element of the wrong shape empties the whole list rather than dropping just that
            // element.
            if (!element.isString()) {
                return {};
            }
            const QJsonDocument source = QJsonDocument::fromJson(element.toString().toUtf8());
            if (!source.isObject()) {
                return {};
            }
            sources.append(DataSource::fromJson(source.object()));
        }
        return sources;
    } catch (const std::exception &) {
        // A connection that no longer converts: the whole list reads as empty, as a damaged
        // value does.
        return {};
    }
}

/// Writes the whole `data_user_list` object; throws StoreException when the store fails.
void storeUserList(const QJsonObject &all)
{
    const std::unique_ptr<QSettings> settings = store();
    // The object is stored as one compact JSON text, the same form that userConnectSql decodes.
    settings->setValue(dataUserListKey,
                       QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
    settings->sync();
    // status is checked after sync, so a failed file write surfaces here as an exception instead
    // of passing unnoticed.
    if (settings->status() != QSettings::NoError) {
        throw StoreException(QStringLiteral("Failed to save the data to the settings store"));
    }
}

} // namespace

QList<DataSource> getCurrentUserConnectSql()
{
    return userConnectSql(currentUserKey());
}

QList<DataSource> removeUserConnectSql(qint64 clientId)
{
    const QString userKey = QString::number(clientId);
    const std::optional<QString> stored = readText(dataUserListKey);
    if (!stored) {
        return {};
    }
    QJsonParseError error;
    // A text that is not a JSON object leaves all empty, so it fails the contains check below and
    // nothing is written.
    QJsonObject all = QJsonDocument::fromJson(stored->toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError || !all.contains(userKey)) {
        return {};
    }
    // Decodes the member before it is removed; if the member is malformed the result is empty, yet
    // the member is still removed below.
    const QList<DataSource> removed = userConnectSql(userKey);
    all.remove(userKey);
    storeUserList(all);
    return removed;
}

void setCurrentUserConnectSql(const QList<DataSource> &sources)
{
    QJsonArray texts;
    for (const DataSource &source : sources) {
        // Each source is kept as its own JSON text, which gives the array of strings that
        // userConnectSql expects.
        texts.append(source.toJsonString());
    }
    const QString userKey = currentUserKey();
    QJsonObject all;
    // An absent key starts from an empty object; a present one must decode, as checked next.
    if (const std::optional<QString> stored = readText(dataUserListKey)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            // Keep what is there: it may still be mended by hand, and the other users' lists are in it.
            throw StoreException(QStringLiteral(
                "The saved database connections cannot be read, so they were not changed"));
        }
        all = document.object();
    }
    // insert replaces only this user's member; for example, with members "42" and "tourist", a
    // save as tourist leaves "42" as it was.
    all.insert(userKey, texts);
    storeUserList(all);
}

std::optional<QString> getCheckUpdateData()
{
    return readText(checkUpdateDataKey);
}

void setCheckUpdateData()
{
    write(checkUpdateDataKey, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

std::optional<QString> getLastPrinterIdentity()
{
    return readText(lastPrinterIdentityKey);
}

void setLastPrinterIdentity(const QString &identity)
{
    write(lastPrinterIdentityKey, identity);
}

ConnectType getPrintConnectType()
{
    // Absent and non-integer values both become 0, so they read as Usb, like any unknown code; a
    // stored 2 reads as Socket.
    switch (readInteger(printConnectTypeKey).value_or(0)) {
    case 1:
        return ConnectType::Ble;
    case 2:
        return ConnectType::Socket;
    default:
        return ConnectType::Usb;
    }
}

void setPrintConnectType(ConnectType type)
{
    write(printConnectTypeKey, static_cast<int>(type));
}

QString getUsbPrint()
{
    return readText(usbPrintKey).value_or(QString());
}

void setUsbPrint(const QString &printerName)
{
    write(usbPrintKey, printerName);
}

bool getUsbPrintUseSystem()
{
    return readBool(usbPrintUseSystemKey).value_or(false);
}

void setUsbPrintUseSystem(bool useSystem)
{
    write(usbPrintUseSystemKey, useSystem);
}

std::optional<PrintAlign> getPrintSettingPosition()
{
    const StoredInteger stored = readStoredInteger(printSettingPositionKey);
    if (!stored.present) {
        return std::nullopt;
    }
    // stored.value is optional, so a present but non-integer value matches neither 0 nor 2 and
    // reads as center, like any other unknown code.
    if (stored.value == 0) {
        return PrintAlign::Left;
    }
    if (stored.value == 2) {
        return PrintAlign::Right;
    }
    return PrintAlign::Center;
}

void setPrintSettingPosition(PrintAlign align)
{
    // Writes the underlying integer of align; the getter maps it back through only the codes 0 and
    // 2.
    write(printSettingPositionKey, static_cast<int>(align));
}

std::optional<PrintDirectionType> getPrintSettingDirection()
{
    const StoredInteger stored = readStoredInteger(printSettingDirectionKey);
    if (!stored.present) {
        return std::nullopt;
    }
    // A present but non-integer value becomes 0 and reads as Rotate0. The key holds an angle, not
    // an index, so a stored 2 also reads as Rotate0.
    switch (stored.value.value_or(0)) {
    case 90:
        return PrintDirectionType::Rotate90;
    case 180:
        return PrintDirectionType::Rotate180;
    case 270:
        return PrintDirectionType::Rotate270;
    default:
        return PrintDirectionType::Rotate0;
    }
}

void setPrintSettingDirection(PrintDirectionType direction)
{
    // Writes the angle from degrees, so Rotate180 is stored as 180, which the getter maps back.
    write(printSettingDirectionKey, degrees(direction));
}

std::optional<PaperType> getPrintSettingPaper()
{
    // Falling back to -1 here, unlike the other getters, makes both absent and unreadable values
    // none rather than a fall-back value.
    switch (readInteger(printSettingPaperKey).value_or(-1)) {
    case 0:
        return PaperType::ContinuousType;
    case 1:
        return PaperType::LabelType;
    case 2:
        return PaperType::BlackType;
    default:
        return std::nullopt;
    }
}

void setPrintSettingPaper(PaperType paper)
{
    write(printSettingPaperKey, static_cast<int>(paper));
}

std::optional<DensityType> getPrintSettingDensity()
{
    const StoredInteger stored = readStoredInteger(printSettingDensityKey);
    if (!stored.present) {
        return std::nullopt;
    }
    // Non-integer values and unknown codes, including 0, read as DefaultValue.
    switch (stored.value.value_or(0)) {
    case 1:
        return DensityType::Low;
    case 2:
        return DensityType::Medium;
    case 3:
        return DensityType::Normal;
    case 4:
        return DensityType::High;
    default:
        return DensityType::DefaultValue;
    }
}

std::optional<intl::Locale> getSelectLocale()
{
    // Without a language no locale is built, even if country or script codes are still stored.
    const std::optional<QString> language = readText(languageCodeKey);
    if (!language) {
        return std::nullopt;
    }
    return intl::Locale(*language, readText(scriptCodeKey), readText(countryCodeKey));
}

void setSelectLocale(const std::optional<intl::Locale> &locale)
{
    // Opens one store for all three keys and syncs it once at the end, so the codes are written
    // together.
    const std::unique_ptr<QSettings> settings = store();
    const auto writeOrRemove = [&settings](const QString &key, const std::optional<QString> &code) {
        if (code && !code->isEmpty()) {
            settings->setValue(key, *code);
        } else {
            settings->remove(key);
        }
    };
    if (!locale) {
        settings->remove(languageCodeKey);
        settings->remove(countryCodeKey);
        settings->remove(scriptCodeKey);
    } else {
        // The language is always written; an empty or absent country or script is removed, so a
        // code from an earlier locale does not linger.
        settings->setValue(languageCodeKey, locale->languageCode());
        writeOrRemove(countryCodeKey, locale->countryCode());
        writeOrRemove(scriptCodeKey, locale->scriptCode());
    }
    settings->sync();
}

std::optional<ColorTheme> getSelectColorTheme()
{
    const QString theme = readText(colorThemeKey).value_or(QString());
    // "dart" is the spelling this key has always been read with.
    if (theme == u"dart") {
        return ColorTheme::Dark;
    }
    if (theme == u"light") {
        return ColorTheme::Light;
    }
    return std::nullopt;
}

void setSelectColorTheme()
{
    remove(colorThemeKey);
}

std::optional<qint64> getDBVersion()
{
    // As with the other integer readers, a stored value that is not a whole number also reads as
    // none.
    return readInteger(dbVersionKey);
}

} // namespace tessivane::CacheUtil
