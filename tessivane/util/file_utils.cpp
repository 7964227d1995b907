/*
 * Opens the system file dialogs for each type group, and copies files. Every open picker goes
 * through pick, and saveFile goes through its own picker. Each first checks for a process-wide
 * replacement set by setPicker or setSavePicker, and falls back to QFileDialog only when none is
 * set. An empty answer from a dialog becomes std::nullopt, so callers see a cancel the same way
 * from either source.
 */
#include "util/file_utils.h"

#include "util/dir_holder.h"
#include "util/list_ext.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace tessivane::FileUtils {

namespace {

// Held in a function-local static, so it exists from first use, and one replacement serves the
// whole process until it is replaced again.
Picker &currentPicker()
{
    static Picker picker;
    return picker;
}

std::optional<QString> pick(QWidget *parent, const QString &label, const QStringList &extensions)
{
    if (const Picker &picker = currentPicker()) {
        return picker(label, extensions);
    }
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                        nameFilter(label, extensions));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

SavePicker &currentSavePicker()
{
    static SavePicker picker;
    return picker;
}

} // namespace

bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

void setPicker(Picker picker)
{
    currentPicker() = std::move(picker);
}

void setSavePicker(SavePicker picker)
{
    currentSavePicker() = std::move(picker);
}

std::optional<QString> saveFile(QWidget *parent, const QString &title, const QString &suggestedName)
{
    if (const SavePicker &picker = currentSavePicker()) {
        return picker(title, suggestedName);
    }
    const QString chosen = QFileDialog::getSaveFileName(parent, title, suggestedName);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

QString nameFilter(const QString &label, const QStringList &lowerCaseExtensions)
{
    QStringList patterns;
    // For label "excel" and {"xls", "xlsx"} this gives "excel (*.xls *.xlsx *.XLS *.XLSX)".
    for (const QString &extension : ListExt::addUpperList(lowerCaseExtensions)) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QString> openTemplate(QWidget *parent)
{
    return pick(parent, QStringLiteral("tkvq"), templateFormatList);
}

std::optional<QString> openImage(QWidget *parent)
{
    return pick(parent, QStringLiteral("image"), imageFormatList);
}

std::optional<QString> openExcel(QWidget *parent)
{
    return pick(parent, QStringLiteral("excel"), excelFormatList);
}

std::optional<QString> openData(QWidget *parent)
{
    // Images and spreadsheets share one filter, so both kinds show in the dialog at once.
    return pick(parent, QStringLiteral("data"), imageFormatList + excelFormatList);
}

QStringList cloudDataFormatList()
{
    return ListExt::addUpperList(imageFormatList + excelFormatList);
}

std::optional<QString> openPdf(QWidget *parent)
{
    return pick(parent, QStringLiteral("pdf"), documentFormats);
}

QStringList documentFormatList()
{
    return ListExt::addUpperList(documentFormats);
}

QString copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        throw FileSystemException(QStringLiteral("Cannot read ") + from);
    }
    QSaveFile target(to);
    // The whole source is read into memory. If open or write fails, commit is never reached, and a
    // failed commit is reported; in either case QSaveFile leaves an existing target untouched.
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0
        || !target.commit()) {
        throw FileSystemException(QStringLiteral("Cannot write ") + to);
    }
    return to;
}

} // namespace tessivane::FileUtils
