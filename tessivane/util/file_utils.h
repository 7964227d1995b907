#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tessivane {

/// Lower-case extensions the file pickers offer (the upper-case forms are added).
inline const QStringList templateFormatList{QStringLiteral("tkvq"), QStringLiteral("tkvqs")};
inline const QStringList imageFormatList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
inline const QStringList excelFormatList{QStringLiteral("xls"), QStringLiteral("xlsx")};
/// Documents the document printing opens: PDF, office files the web service converts, images.
inline const QStringList documentFormats{QStringLiteral("txt"),  QStringLiteral("pptx"),
                                         QStringLiteral("ppt"),  QStringLiteral("pdf"),
                                         QStringLiteral("doc"),  QStringLiteral("docx"),
                                         QStringLiteral("xls"),  QStringLiteral("xlsx"),
                                         QStringLiteral("png"),  QStringLiteral("jpg")};

/// File pickers with one type group each, and file copying.
namespace FileUtils {

/// The name filter of a picker: "label (*.a *.b *.A *.B)".
QString nameFilter(const QString &label, const QStringList &lowerCaseExtensions);

/// Answers a picker instead of the system's open dialog: given the type group's label and its
/// lower-case extensions, the chosen file or none for a cancel.
using Picker = std::function<std::optional<QString>(const QString &label, const QStringList &extensions)>;

/// Puts `picker` in place of the open dialog for every picker below (tests drive the screens
/// with it: a real modal dialog would have to be found and answered while it runs its own loop).
/// An empty picker brings the dialog back.
void setPicker(Picker picker);

/// Answers the save dialog instead of the system's: given its title and the suggested file
/// name, the chosen path or none for a cancel.
using SavePicker = std::function<std::optional<QString>(const QString &title, const QString &suggestedName)>;
/// Puts `picker` in place of the save dialog of `saveFile`; an empty picker brings it back.
void setSavePicker(SavePicker picker);
/// The save dialog titled `title`, suggesting `suggestedName`: the chosen path, or none.
std::optional<QString> saveFile(QWidget *parent, const QString &title, const QString &suggestedName);

/// The chosen file, or none when the user cancels.
std::optional<QString> openTemplate(QWidget *parent);
std::optional<QString> openImage(QWidget *parent);
/// Whether `path` names something other than an ordinary file (a pipe, a device, a folder; a
/// link is followed): a pipe picked as a picture would hold whoever opens it, so it is refused
/// before anything reads it. A path that names nothing is left to the reading to report.
bool isSpecialFile(const QString &path);
std::optional<QString> openExcel(QWidget *parent);
/// Cloud data files (pictures and spreadsheets), in one type group labelled "data" of
/// `cloudDataFormatList`.
std::optional<QString> openData(QWidget *parent);
/// The extensions a cloud data file may have: png, jpg, jpeg, xls, xlsx, then the same in upper
/// case.
QStringList cloudDataFormatList();
/// Documents, in one type group labelled "pdf" of `documentFormatList`.
std::optional<QString> openPdf(QWidget *parent);

/// The extensions a document may have: the ten lower-case ones, then the same ten in upper case
/// (mixed case such as "Pdf" is not among them).
QStringList documentFormatList();

/// Copies all bytes of `from` to `to` (replacing it, written atomically); returns `to`.
/// Raises `FileSystemException` when either side fails.
QString copyFile(const QString &from, const QString &to);

} // namespace FileUtils

} // namespace tessivane
