/*
 * Runs pdfinfo on the file and waits up to 30 s. The number on its "Pages:" line is the count; a
 * timeout or a missing line gives -1.
 */
#include "pdf_page_count.h"

#include <QProcess>

namespace tessivane::test {

int pdfPageCount(const QString &path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(30000)) {
        return -1;
    }
    for (const QByteArray &line : pdfinfo.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace tessivane::test
