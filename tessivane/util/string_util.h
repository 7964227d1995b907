#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace tessivane {

/// Raised when a text that should be a decimal number is not one.
class NumberFormatException : public std::invalid_argument
{
public:
    explicit NumberFormatException(const QString &text);
};

/// Generated file names ("kind_<ms since epoch>_<six random digits>.ext"), the object-storage key
/// of uploaded spreadsheets, the current time as text and inch/millimetre texts.
namespace StringUtil {

QString getTimestamp();     ///< milliseconds since 1970-01-01 UTC, in decimal
QString getRandomNumber();  ///< 0..999999, padded with "0" to six digits

QString getTemplateName(bool encrypted); ///< "template_..._....tkvqs" or ".tkvq"
QString getTemplatePath(bool encrypted); ///< template folder + getTemplateName
QString getImageName(const QString &suffix = QStringLiteral(".png")); ///< suffix kept as given
QString getImagePath();                  ///< image folder + getImageName(".png")
QString getPdfName(const QString &extension);
QString getPdfPath(const QString &extension);
QString getExcelName(const QString &extension);
/// The extension a file downloaded from `url` is stored under: the text after the last "." of
/// the last segment of the address's path when it is 1 to 8 ASCII letters and digits, else
/// `fallback`. Nothing else of the address (host, query, fragment, other segments) can reach a
/// stored file's name.
QString urlExtension(const QString &url, const QString &fallback);
/// The longest file name, in UTF-8 bytes, that the program makes: the 255 the usual file
/// systems take, less the 22 that a download adds to its temporary file beside the target.
inline constexpr qsizetype kMaxFileNameBytes = 255 - 22;
/// `name` made into one file name ending in "." + `extension` (nothing when it is empty):
/// control and format characters go, path separators and the characters that Windows refuses
/// become "_", leading and trailing dots and blanks go (so it is never "." or ".."), an empty
/// result takes `fallback`, and a name longer than `kMaxFileNameBytes` is cut at a character
/// and ends in "~" and 16 hex digits of the SHA-256 of `name` as given, before its extension.
/// `extension` and `fallback` are taken as they are: callers pass plain ones.
QString safeFileName(const QString &name, const QString &extension, const QString &fallback);
/// Excel folder + a generated name with the extension after the last "." of `sourceFileName`
/// (empty when it has none, so the name ends in ".").
QString getExcelSavePath(const QString &sourceFileName);

/// "qv[/<userId>]/excel/<yyyy-MM-dd>/<timestamp>/<fileName>"; the user part only when somebody is
/// signed in (an empty id still gives its "/").
QString getQiNiuCloudPath(const QString &fileName, const std::optional<QString> &userId);
/// As above, with the user signed in to the shown application.
QString getQiNiuCloudPath(const QString &fileName);

/// "yyyy-MM-dd HH:mm:ss", local time.
QString getCurrentTime();

/// The decimal text times 25.4, with three decimals; `NumberFormatException` when not a number.
QString inchToMm(const QString &text);
/// The decimal text divided by 25.4, with three decimals.
QString mmToInch(const QString &text);

/// Whether the text contains "png" or "jpg" (lower case only).
bool isImageSuffix(const QString &text);
/// Whether the text contains "pdf".
bool isPdfSuffix(const QString &text);

} // namespace StringUtil

} // namespace tessivane
