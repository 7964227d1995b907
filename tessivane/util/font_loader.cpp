/*
 * Registers font files with Qt's font database and links a label family to the family found inside
 * the file. Files are keyed by the SHA-256 digest of their bytes in a static table, so the same
 * content under another path is added only once, and later calls only relink the family.
 */
#include "util/font_loader.h"

#include <zuno_editor/element/text/text_layout_box.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace tessivane::FontLoader {

QString loadFont(const QString &path, const QString &family)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FontLoadException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // The families of the files taken so far, by content.
    static QHash<QByteArray, QString> loaded;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QString installed = loaded.value(digest);
    // An empty value means this content has not been registered yet. A failed add (negative id)
    // and a file with no family both throw.
    if (installed.isEmpty()) {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            throw FontLoadException(QStringLiteral("%1 holds no font").arg(path));
        }
        installed = families.first();
        loaded.insert(digest, installed);
    }
    zuno::editor::TextFonts::useInstalledFamily(family, installed);
    return installed;
}

} // namespace tessivane::FontLoader
