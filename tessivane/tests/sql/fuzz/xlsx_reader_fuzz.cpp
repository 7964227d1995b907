// One input of the .xlsx reader fuzz target: any bytes are opened as a workbook and every sheet
// read in each way the data sources read it. Only XlsxError may come out; anything else (a
// crash, a sanitizer report, another exception) is a finding.
#include "model/sql/xlsx_reader.h"

#include <cstddef>
#include <cstdint>

using tessivane::sql::XlsxError;
using tessivane::sql::XlsxLimits;
using tessivane::sql::XlsxReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Small limits keep every input quick; the limits themselves are under test as well.
    XlsxLimits limits;
    limits.maxFileBytes = 1 << 20;
    limits.maxInflatedBytes = 4 << 20;
    limits.maxEntries = 64;
    limits.maxCells = 20'000;
    try {
        XlsxReader reader(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), limits);
        for (const QString &sheet : reader.sheetNames()) {
            try {
                const QList<QStringList> header = reader.rows(sheet, 1);
                reader.rows(sheet, 2);
                reader.rows(sheet);
                if (!header.isEmpty() && !header.first().isEmpty()) {
                    reader.column(sheet, header.first().last());
                }
            } catch (const XlsxError &) {
            }
        }
    } catch (const XlsxError &) {
    }
    return 0;
}
