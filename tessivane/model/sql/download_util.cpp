/*
 * Downloads templates, fonts and bound spreadsheets, and rebinds element data sources after a
 * label loads. downloadExcelAndSetElementDataSource walks each element view, stepping through the
 * source lists of text, barcode and QR code elements and through each table cell's sources. For
 * each source, stepFor chooses one step: download the spreadsheet and link its local path, turn an
 * Unknown binding into fixed text, move a MySQL password out of the connection text, or do
 * nothing. Downloads go through one repository built on first use, and template and font failures
 * go to the single FailureNotice callback that setFailureNotice swaps. Font file names
 * percent-encode the family, so fontFamilyOfFile can recover it, with a note file beside names too
 * long to keep.
 */
#include "download_util.h"

#include "database_util.h"
#include "exception/app_exception.h"
#include "generated/l10n.h"
#include "model/remote/business_service.h"
#include "model/repository/resource_repository.h"
#include "sql_password.h"
#include "util/dir_holder.h"
#include "util/string_util.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/file/encrypt_utils.h>

#include <log_util/log_util.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace tessivane::DownloadUtil {

using sql::SQLType;

namespace {

/// A repository of its own over a web-service client of its own, both on the shared HTTP
/// client; made on first use.
ResourceRepository &repository()
{
    // A function-local static, built on the first call and reused by every later download.
    static ResourceRepository own(std::make_shared<BusinessService>());
    return own;
}

/// What a step does with one source.
enum class Step { Nothing, Download, Fixed, MovePassword };

Step stepFor(const zuno::editor::DataSource &source)
{
    // Only Sql-typed bindings get a step; the SQLType of the connection text then chooses which.
    if (source.type != zuno::editor::TextDataSourceType::Sql) {
        return Step::Nothing;
    }
    switch (sql::DatabaseUtil::getSqlType(source)) {
    case SQLType::Excel:
        // A binding that has a local copy and no address keeps its copy: there is nothing to
        // fetch it from.
        return source.connectionStr.isEmpty() ? Step::Nothing : Step::Download;
    case SQLType::Unknown:
        // An Unknown binding has nothing to read from, so it becomes its cell value as fixed text.
        return Step::Fixed;
    case SQLType::Sql:
        // Read live when needed; only a password an older version kept in the text moves out.
        return sql::withoutPassword(source.connectionStr) != source.connectionStr
                   ? Step::MovePassword
                   : Step::Nothing;
    }
    // Reached only for a SQLType value outside the three cases.
    return Step::Nothing;
}

/// Downloads the source's spreadsheet into a new file and returns its path once it is complete.
QCoro::Task<QString> fetch(QString url)
{
    // The target comes from excelSavePath; the download is awaited to its end before the path is
    // returned, so callers link only a complete file.
    const QString path = excelSavePath(url);
    auto transfer = repository().download(url, path, {});
    co_await transfer;
    co_return path;
}

QList<zuno::editor::DataSource> sourcesOf(const zuno::editor::BaseElementController &controller)
{
    // The three element kinds are tested in the same order as in link, toFixed and takesSources;
    // any other controller has no sources here.
    if (const auto *text = dynamic_cast<const zuno::editor::TextElementController *>(&controller)) {
        return text->config()->dataSourceList;
    }
    if (const auto *barcode = dynamic_cast<const zuno::editor::BarCodeConfigController *>(
            &controller)) {
        return barcode->config()->dataSourceList;
    }
    if (const auto *code = dynamic_cast<const zuno::editor::QRCodeElementController *>(
            &controller)) {
        return code->config()->dataSourceList;
    }
    return {};
}

void link(zuno::editor::BaseElementController &controller,
          const QString &connection,
          const QString &path,
          int index)
{
    // Dispatches on the same three kinds; any other controller is left unchanged.
    if (auto *text = dynamic_cast<zuno::editor::TextElementController *>(&controller)) {
        text->updateDatabaseLinkValue(connection, path, index);
    } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(&controller)) {
        barcode->updateDatabaseLinkValue(connection, path, index);
    } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(&controller)) {
        code->updateDatabaseLinkValue(connection, path, index);
    }
}

void toFixed(zuno::editor::BaseElementController &controller, const QString &text, int index)
{
    if (auto *t = dynamic_cast<zuno::editor::TextElementController *>(&controller)) {
        t->updateDataSourceToNormal(index, text);
    } else if (auto *barcode = dynamic_cast<zuno::editor::BarCodeConfigController *>(&controller)) {
        barcode->updateDataSourceToNormal(index, text);
    } else if (auto *code = dynamic_cast<zuno::editor::QRCodeElementController *>(&controller)) {
        code->updateDataSourceToNormal(index, text);
    }
}

bool takesSources(const zuno::editor::BaseElementController &controller)
{
    return dynamic_cast<const zuno::editor::TextElementController *>(&controller)
           || dynamic_cast<const zuno::editor::BarCodeConfigController *>(&controller)
           || dynamic_cast<const zuno::editor::QRCodeElementController *>(&controller);
}

FailureNotice &failureNotice()
{
    // Holds the single callback; it stays empty until setFailureNotice gives it one.
    static FailureNotice notice;
    return notice;
}

void failed(const QString &reason)
{
    // An empty std::function tests false, so without a callback a failure shows nothing.
    if (failureNotice()) {
        failureNotice()(S::current().download_fail(reason));
    }
}

bool keptInFontName(char32_t c)
{
    // Letters and digits of any script, space, hyphen and underscore are kept; anything else,
    // including '.', '%' and '~', is percent-encoded by fontFilePath.
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U' ' || c == U'-' || c == U'_';
}

} // namespace

FailureNotice setFailureNotice(FailureNotice notice)
{
    // Returns the previous callback, so a caller can put it back later.
    return std::exchange(failureNotice(), std::move(notice));
}

QCoro::Task<std::optional<QString>> downloadTemplate(QString url, DownloadProgress progress)
{
    // Whether the file is enciphered is judged from the URL path alone, and that choice picks the
    // template path written.
    const bool enciphered = zuno::editor::StringExt::isEncryptFile(QUrl(url).path());
    const QString target = StringUtil::getTemplatePath(enciphered);
    try {
        auto transfer = repository().download(url, target, std::move(progress));
        co_await transfer;
        if (!enciphered) {
            co_return target;
        }
        QString error;
        // The result is used as the template's path; an empty one is a failure, raised as an
        // AppException with the error text.
        const QString plain = zuno::editor::EncryptUtils::xmlDecryption(
            target, zuno::editor::StringExt::toDecryptFilePath(target), &error);
        if (plain.isEmpty()) {
            throw AppException(error);
        }
        co_return plain;
    } catch (const std::exception &e) {
        LogUtil::d(lcApp(), QStringLiteral("downloadTemplate -> ") + QString::fromUtf8(e.what()));
    }
    // Every failure ends here; the notice carries no reason, and the cause has only been logged.
    failed(QString());
    co_return std::nullopt;
}

QCoro::Task<bool> downloadTemplate(QString url,
                                   std::function<void(const QString &path)> onComplete,
                                   DownloadProgress onReceiveProgress)
{
    // Adapts the optional-returning overload to a callback: onComplete runs only on success, and
    // false means the notice has already been given.
    QCoro::Task<std::optional<QString>> downloading = downloadTemplate(std::move(url), std::move(onReceiveProgress));
    const std::optional<QString> path = co_await downloading;
    if (!path) {
        co_return false;
    }
    if (onComplete) {
        onComplete(*path);
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> downloadFont(QString url, QString name, DownloadProgress progress)
{
    QString reason;
    try {
        // An empty family would give an empty file name, so it is refused before anything is
        // downloaded.
        if (name.isEmpty()) {
            throw AppException(QStringLiteral("The font has no family name"));
        }
        const QString target = fontFilePath(name);
        auto transfer = repository().download(url, target, std::move(progress));
        co_await transfer;
        // A '~' appears in the final name only when fontFilePath shortened it, since the encoding
        // escapes every '~' in the family.
        if (QFileInfo(target).fileName().contains(QLatin1Char('~'))) {
            // A shortened name cannot give the family back: the note beside it does.
            QSaveFile note(familyNotePath(target));
            // If the note cannot be written, the font is removed too, so no shortened font is left
            // without its family.
            if (!note.open(QIODevice::WriteOnly) || note.write(name.toUtf8()) < 0 || !note.commit()) {
                QFile::remove(target);
                throw AppException(note.errorString());
            }
        }
        co_return target;
    } catch (const std::exception &e) {
        // The exception text is passed to the notice as the reason; this path does not log it.
        reason = QString::fromUtf8(e.what());
    }
    failed(reason);
    co_return std::nullopt;
}

QString fontFilePath(const QString &name)
{
    QString file;
    // Example: "Noto Sans" stays as it is, while "A.B" becomes "A%2EB": each UTF-8 byte of an
    // encoded code point becomes "%" and two upper-case hex digits.
    for (const char32_t point : name.toUcs4()) {
        if (keptInFontName(point)) {
            file += QString::fromUcs4(&point, 1);
            continue;
        }
        for (const char byte : QString::fromUcs4(&point, 1).toUtf8()) {
            // Width 2 with '0' padding gives a byte below 16 two digits, for example 0x0A as "0A"
            // after toUpper.
            file += QStringLiteral("%%1").arg(int(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    const QString extension = QStringLiteral(".ttf");
    // The limit counts the UTF-8 bytes of the whole name with its extension.
    if ((file + extension).toUtf8().size() > StringUtil::kMaxFileNameBytes) {
        // Too long for one file name: cut and marked with "~" and a hash of the whole, a mark
        // the encoding above never makes; the family is then kept in a note beside the font.
        return DirHolder::getTemplateFontDir() + StringUtil::safeFileName(file, extension.mid(1), QString());
    }
    return DirHolder::getTemplateFontDir() + file + extension;
}

QString fontFamilyOfFile(const QString &path)
{
    // Reverses fontFilePath. A shortened name reads its family from the note if the note opens;
    // otherwise the part before the first '.' is percent-decoded, so "A%2EB.ttf" gives "A.B".
    const QString name = QFileInfo(path).fileName();
    if (name.contains(QLatin1Char('~'))) {
        QFile note(familyNotePath(path));
        if (note.open(QIODevice::ReadOnly)) {
            return QString::fromUtf8(note.readAll());
        }
    }
    return QUrl::fromPercentEncoding(name.section(QLatin1Char('.'), 0, 0).toUtf8());
}

QString familyNotePath(const QString &fontPath)
{
    // The note sits in the font's folder under the font's complete base name with ".family", so
    // "x~h.ttf" gets "x~h.family".
    const QFileInfo info(fontPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".family"));
}

QString excelSavePath(const QString &url)
{
    return DirHolder::getSqlExcelDir()
           + StringUtil::getExcelName(StringUtil::urlExtension(url, QStringLiteral("xlsx")));
}

QCoro::Task<> buildDataSourceWidthExcel(QList<zuno::editor::DataSource> sources, int index,
                                        zuno::editor::BaseElementController &controller)
{
    // value() rather than at(), so an index past the end reads a default-constructed source
    // instead of failing.
    const zuno::editor::DataSource source = sources.value(index);
    switch (stepFor(source)) {
    case Step::Download: {
        // Bound once the file is complete, whether or not the server gave its length.
        auto fetching = fetch(source.connectionStr);
        const QString path = co_await fetching;
        // The element is bound to the original URL and the new local path at the same index.
        link(controller, source.connectionStr, path, index);
        break;
    }
    case Step::Fixed:
        toFixed(controller, source.cellValue, index);
        break;
    case Step::MovePassword: {
        auto moving = sql::moveLegacyPassword(source.connectionStr);
        const QString text = co_await moving;
        if (text != source.connectionStr) {
            // Rebinds only when the migration changed the text, keeping the existing local copy.
            link(controller, text, source.excelLocalPath, index);
        }
        break;
    }
    case Step::Nothing:
        break;
    }
}

QCoro::Task<> buildTableDataSourceWidthExcel(
    zuno::editor::DataSource source,
    std::shared_ptr<const zuno::editor::TextElementConfig> cell,
    zuno::editor::TableElementController &table)
{
    // The same steps as buildDataSourceWidthExcel, applied to the one table cell given by its
    // config.
    switch (stepFor(source)) {
    case Step::Download: {
        auto fetching = fetch(source.connectionStr);
        const QString path = co_await fetching;
        table.updateDatabaseLinkValue(*cell, source.connectionStr, path);
        break;
    }
    case Step::Fixed:
        table.updateDataSourceToNormal(*cell, source.cellValue);
        break;
    case Step::MovePassword: {
        auto moving = sql::moveLegacyPassword(source.connectionStr);
        const QString text = co_await moving;
        if (text != source.connectionStr) {
            table.updateDatabaseLinkValue(*cell, text, source.excelLocalPath);
        }
        break;
    }
    case Step::Nothing:
        break;
    }
}

QCoro::Task<> downloadExcelAndSetElementDataSource(
    zuno::editor::LabelEditorConfigController &controller)
{
    // The element views are taken once and held: each keeps its element's controller alive
    // while the downloads run, whatever the document does meanwhile.
    const QList<zuno::editor::ElementWidgetPtr> elements = controller.getElementList();
    for (const zuno::editor::ElementWidgetPtr &element : elements) {
        zuno::editor::BaseElementController &c = element->controller();
        if (takesSources(c)) {
            // sourcesOf is called again for each test and each step, because a step can replace
            // the element's source list and change its size.
            for (int i = 0; i < sourcesOf(c).size(); ++i) {
                auto step = buildDataSourceWidthExcel(sourcesOf(c), i, c);
                co_await step;
            }
        } else if (auto *table = dynamic_cast<zuno::editor::TableElementController *>(&c)) {
            // The cell count is fixed before the loop; a cell that is missing later reads as null
            // and ends its inner loop.
            const int cells = static_cast<int>(table->config()->textList.size());
            for (int k = 0; k < cells; ++k) {
                for (int i = 0;; ++i) {
                    // The cell is read again before each step: the last one replaced it.
                    const auto cell = table->config()->textList.value(k);
                    if (!cell || i >= cell->dataSourceList.size()) {
                        break;
                    }
                    auto step = buildTableDataSourceWidthExcel(cell->dataSourceList.at(i), cell,
                                                               *table);
                    co_await step;
                }
            }
        }
    }
}

} // namespace tessivane::DownloadUtil
