/*
 * Builds names and paths for generated files, turns outside names into file names a file system
 * takes, and converts or tests short strings. Every generated name is kind, "_", the current
 * milliseconds since the epoch, "_", six random digits, then an ending; the path functions put it
 * after a folder from DirHolder. safeFileName works on whole code points and keeps the name's
 * UTF-8 size within kMaxFileNameBytes. The inch and millimetre conversions throw
 * NumberFormatException on text that is no number.
 */
#include "util/string_util.h"

#include "util/dir_holder.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace tessivane {

NumberFormatException::NumberFormatException(const QString &text)
    : std::invalid_argument(("Invalid number: " + text).toStdString())
{}

namespace StringUtil {

namespace {

QString generated(const QString &kind, const QString &ending)
{
    // For example "pdf" with ".pdf" gives "pdf_<milliseconds>_004217.pdf".
    return kind + QLatin1Char('_') + getTimestamp() + QLatin1Char('_') + getRandomNumber() + ending;
}

double parseDecimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        throw NumberFormatException(text);
    }
    return value;
}

} // namespace

QString getTimestamp()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString getRandomNumber()
{
    // The value lies in 0 to 999999 and is padded with zeros to six digits: 42 gives "000042".
    const quint32 n = QRandomGenerator::global()->bounded(1000000u);
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString getTemplateName(bool encrypted)
{
    return generated(QStringLiteral("template"),
                     encrypted ? QStringLiteral(".tkvqs") : QStringLiteral(".tkvq"));
}

QString getTemplatePath(bool encrypted)
{
    return DirHolder::getTemplateDic() + getTemplateName(encrypted);
}

QString getImageName(const QString &suffix)
{
    // The suffix is added as given, dot included, unlike the pdf and excel names, which add the
    // dot themselves.
    return generated(QStringLiteral("image"), suffix);
}

QString getImagePath()
{
    return DirHolder::getTemplateImageDic() + getImageName();
}

QString getPdfName(const QString &extension)
{
    return generated(QStringLiteral("pdf"), QLatin1Char('.') + extension);
}

QString getPdfPath(const QString &extension)
{
    return DirHolder::getPdfDir() + getPdfName(extension);
}

QString getExcelName(const QString &extension)
{
    return generated(QStringLiteral("excel"), QLatin1Char('.') + extension);
}

QString urlExtension(const QString &url, const QString &fallback)
{
    // Anchored at the very end: "$" alone would also match before a final line feed.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,8}")));
    const QString path = QUrl(url).path();
    const QString lastSegment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : lastSegment.mid(dot + 1);
    // Only one to eight ASCII letters or digits pass. "JPG" is kept as it is, while "file." (empty
    // extension) and "x.jpeg~" give the fallback.
    return plain.match(extension).hasMatch() ? extension : fallback;
}

QString safeFileName(const QString &name, const QString &extension, const QString &fallback)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString base;
    // Reading code points keeps a character outside the BMP whole, not split into two surrogates.
    for (const char32_t point : name.toUcs4()) {
        const QChar::Category category = QChar::category(point);
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            continue;
        }
        // Every refused character is in the BMP, so larger code points skip the check; each
        // refused one becomes "_", so "a/b:c" gives "a_b_c".
        if (point < 0x10000 && refused.contains(QChar(char16_t(point)))) {
            base += QLatin1Char('_');
            continue;
        }
        base += QString::fromUcs4(&point, 1);
    }
    // Leading dots hide a file, trailing dots and blanks are dropped by some systems; a name of
    // dots alone would be this folder or the one above.
    const auto isTrimmed = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    // "..hidden. " becomes "hidden".
    while (!base.isEmpty() && isTrimmed(base.front())) {
        base.remove(0, 1);
    }
    while (!base.isEmpty() && isTrimmed(base.back())) {
        base.chop(1);
    }
    if (base.isEmpty()) {
        base = fallback;
    }
    const QString ending = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // The limit is in UTF-8 bytes, not in characters.
    if ((base + ending).toUtf8().size() <= kMaxFileNameBytes) {
        return base + ending;
    }
    // Too long for one name: a cut of it, then a hash of the name as given, so that two long
    // names that begin alike still differ.
    const QString mark = QLatin1Char('~')
                         + QString::fromLatin1(
                             QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The mark takes 17 bytes, "~" and 16 hex digits. With extension "pdf" the ending takes 4, so
    // the cut gets kMaxFileNameBytes minus 21 bytes.
    const qsizetype budget = kMaxFileNameBytes - (mark + ending).toUtf8().size();
    QString cut;
    qsizetype bytes = 0;
    // The cut stops before the first code point that would pass the budget, so a multi-byte
    // character is never split.
    for (const char32_t point : base.toUcs4()) {
        const QString one = QString::fromUcs4(&point, 1);
        bytes += one.toUtf8().size();
        if (bytes > budget) {
            break;
        }
        cut += one;
    }
    return cut + mark + ending;
}

QString getExcelSavePath(const QString &sourceFileName)
{
    const qsizetype dot = sourceFileName.lastIndexOf(QLatin1Char('.'));
    // The extension follows the last dot: "a.tar.gz" gives "gz".
    const QString extension = dot < 0 ? QString() : sourceFileName.mid(dot + 1);
    return DirHolder::getSqlExcelDir() + getExcelName(extension);
}

QString getQiNiuCloudPath(const QString &fileName, const std::optional<QString> &userId)
{
    QString key = QStringLiteral("qv");
    if (userId) {
        key += QLatin1Char('/') + *userId;
    }
    // With a user id "u1" this gives "qv/u1/excel/<yyyy-MM-dd>/<milliseconds>/<fileName>"; without
    // one the key starts "qv/excel/".
    return key + QStringLiteral("/excel/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
           + QLatin1Char('/') + getTimestamp() + QLatin1Char('/') + fileName;
}

QString getCurrentTime()
{
    // Local time, to the second.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString inchToMm(const QString &text)
{
    // There are 25.4 mm in an inch, written with three decimals: "1" gives "25.400". Text that is
    // no number throws before any multiplying.
    return QString::number(parseDecimal(text) * 25.4, 'f', 3);
}

QString mmToInch(const QString &text)
{
    return QString::number(parseDecimal(text) / 25.4, 'f', 3);
}

bool isImageSuffix(const QString &text)
{
    // Matches anywhere in the text and only in lower case: "apng" gives true, "PNG" false.
    return text.contains(QLatin1String("png")) || text.contains(QLatin1String("jpg"));
}

bool isPdfSuffix(const QString &text)
{
    return text.contains(QLatin1String("pdf"));
}

} // namespace StringUtil

} // namespace tessivane
