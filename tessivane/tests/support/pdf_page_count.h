#pragma once

#include <QString>

namespace tessivane::test {

/// The page count pdfinfo reads from the PDF at `path`, -1 when it cannot.
int pdfPageCount(const QString &path);

} // namespace tessivane::test
