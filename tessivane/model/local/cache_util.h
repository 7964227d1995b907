#pragma once

#include "model/enums/enum.h"
#include "model/enums/print_enums.h"
#include "generated/intl/locale.h"
#include "tessivane_export.h"

#include <zuno_editor/public/data_source.h>
#include <zuno_protocol_handler/model/print_input.h>

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

/// The application's small persistent choices in the platform's settings store: who is signed
/// in, locale and theme, the print settings, the last printer, the day of the last update check,
/// each user's saved database connections and the database version. Readers never fail on an
/// absent key: they give none or the fall-back named. Secrets never go here (the sign-in token and
/// database passwords are in the credential store).
///
/// The accessors are plain calls: the settings store keeps its values in memory and writes its
/// file behind them, so there is nothing to wait for.
namespace CacheUtil {

/// Keeps the settings in the INI file `path` instead of the platform's place for this
/// application (tests, a portable set-up). An empty path goes back to the platform's place.
TESSIVANE_EXPORT void setSettingsFile(const QString &path);

/// `login_client_id`: the signed-in user's client id; none removes the key (sign-out).
TESSIVANE_EXPORT std::optional<qint64> getLoginClientId();
TESSIVANE_EXPORT void setLoginClientId(std::optional<qint64> clientId);

/// `auto_login_state`: the sign-in dialog's automatic sign-in choice.
TESSIVANE_EXPORT std::optional<bool> getAutoLoginState();
TESSIVANE_EXPORT void setAutoLoginState(bool state);

/// `data_user_list`: the saved database connections of the signed-in user (or of "tourist" when
/// nobody is signed in). A stored value that does not decode reads as an empty list.
TESSIVANE_EXPORT QList<zuno::editor::DataSource> getCurrentUserConnectSql();
/// Replaces the current user's list, keeping every other user's. Throws StoreException, writing
/// nothing, when the stored value does not decode or the settings store fails to write.
TESSIVANE_EXPORT void setCurrentUserConnectSql(const QList<zuno::editor::DataSource> &sources);
/// Removes the member of the user `clientId` (a cancelled account), keeping every other user's,
/// and returns the connections it held (none when the stored value does not decode, which is
/// then left as it is). Throws StoreException when the settings store fails to write.
TESSIVANE_EXPORT QList<zuno::editor::DataSource> removeUserConnectSql(qint64 clientId);

/// `check_update_data`: the day of the last update check; the writer stores today as
/// "yyyy-MM-dd".
TESSIVANE_EXPORT std::optional<QString> getCheckUpdateData();
TESSIVANE_EXPORT void setCheckUpdateData();

/// `last_printer_identity`: the identity of the last connected Bluetooth printer.
TESSIVANE_EXPORT std::optional<QString> getLastPrinterIdentity();
TESSIVANE_EXPORT void setLastPrinterIdentity(const QString &identity);

/// `print_connect_type`: codes 0 usb, 1 ble, 2 socket; absent or another value reads as usb.
TESSIVANE_EXPORT ConnectType getPrintConnectType();
TESSIVANE_EXPORT void setPrintConnectType(ConnectType type);

/// `usb_print`: the chosen operating-system printer; absent reads as "".
TESSIVANE_EXPORT QString getUsbPrint();
TESSIVANE_EXPORT void setUsbPrint(const QString &printerName);

/// `usb_print_use_system`: print through the system dialog; absent reads as false.
TESSIVANE_EXPORT bool getUsbPrintUseSystem();
TESSIVANE_EXPORT void setUsbPrintUseSystem(bool useSystem);

/// `print_setting_position`: codes 0 left, 1 center, 2 right; another value reads as center;
/// absent as none.
TESSIVANE_EXPORT std::optional<zuno::protocol::PrintAlign> getPrintSettingPosition();
TESSIVANE_EXPORT void setPrintSettingPosition(zuno::protocol::PrintAlign align);

/// `print_setting_direction`: the angle in degrees; 90, 180, 270 read as their rotation, any
/// other value as rotate0; absent as none.
TESSIVANE_EXPORT std::optional<PrintDirectionType> getPrintSettingDirection();
TESSIVANE_EXPORT void setPrintSettingDirection(PrintDirectionType direction);

/// `print_setting_paper`: codes 0 continuous, 1 label, 2 black mark; absent or another value
/// reads as none.
TESSIVANE_EXPORT std::optional<PaperType> getPrintSettingPaper();
TESSIVANE_EXPORT void setPrintSettingPaper(PaperType paper);

/// `print_setting_density`: 1 low to 4 high; another value reads as defaultValue; absent as
/// none. Nothing writes it.
TESSIVANE_EXPORT std::optional<DensityType> getPrintSettingDensity();

/// `language_code`, `country_code`, `script_code`: the chosen locale; none follows the system.
/// Writing none removes all three; an absent (or empty) country or script removes its key. The
/// codes are written as the locale holds them (current codes for deprecated ones).
TESSIVANE_EXPORT std::optional<intl::Locale> getSelectLocale();
TESSIVANE_EXPORT void setSelectLocale(const std::optional<intl::Locale> &locale);

/// `color_theme`: "dart" reads as dark and "light" as light; anything else, or absent, as none
/// (follow the system). The writer only removes the key.
TESSIVANE_EXPORT std::optional<ColorTheme> getSelectColorTheme();
TESSIVANE_EXPORT void setSelectColorTheme();

/// `db_version`: the stored database version; nothing writes it.
TESSIVANE_EXPORT std::optional<qint64> getDBVersion();

} // namespace CacheUtil

} // namespace tessivane
