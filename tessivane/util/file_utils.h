#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tessivane {

/// Lower-case extensions the file pickers offer (the upper-case forms are added).
inline const QStringList templateFormatList{QStringLiteral("tkvq"), QStringLiteral("tkvqs")};
inline const QStringList imageFormatList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
inline const QStringList excelFormatList{QStringLiteral("xls"), QStringLiteral("xlsx")};

/// File pickers with one type group each, and file copying.
namespace FileUtils {

/// The name filter of a picker: "label (*.a *.b *.A *.B)".
QString nameFilter(const QString &label, const QStringList &lowerCaseExtensions);

/// The chosen file, or none when the user cancels.
std::optional<QString> openTemplate(QWidget *parent);
std::optional<QString> openImage(QWidget *parent);
std::optional<QString> openExcel(QWidget *parent);

/// Copies all bytes of `from` to `to` (replacing it, written atomically); returns `to`.
/// Raises `FileSystemException` when either side fails.
QString copyFile(const QString &from, const QString &to);

} // namespace FileUtils

} // namespace tessivane
