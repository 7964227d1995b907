#pragma once

#include "fake_ble_central.h"
#include "print_job_decoder.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <model/enums/print_enums.h>
#include <model/bean/printer_model_data.h>
#include <model/entity/printer_record_entity.h>

// The test files of this folder are compiled together and open the same namespaces
// (print_fixture, tessivane, tessivane::print::manage); a file may have nothing of the last.
namespace tessivane::print::manage {}

/// Pieces the printing tests share: catalogue entries, printer records and page images whose
/// printed dots are known.
namespace print_fixture {

/// Where the printer model catalogue is fetched from.
inline const QString modelsPath = QStringLiteral("api/tem.app_models/getNweModel");

/// An emulated printer that reports itself as `modelName`.
inline PrinterEmulator::Config reporting(const QByteArray &modelName)
{
    PrinterEmulator::Config config;
    config.modelName = modelName;
    return config;
}

inline tessivane::PrinterModelData model(const QString &name,
                                         const QString &printMode,
                                         const QString &dpi = QStringLiteral("203"),
                                         int headWidth = 384)
{
    tessivane::PrinterModelData m;
    m.modelId = 1;
    m.modelName = name;
    m.printMode = printMode;
    m.cmdTypes = tessivane::PrinterModelData::parseCmdTypes(printMode);
    m.dpi = dpi;
    m.printHeadWidth = headWidth;
    return m;
}

inline tessivane::PrinterRecordEntity record(const QString &remoteId, const QString &name = {})
{
    tessivane::PrinterRecordEntity r;
    r.identity = remoteId;
    r.remoteId = remoteId;
    r.name = name;
    r.connectType = tessivane::ConnectType::Ble;
    return r;
}

/// Page `page` of a job: white, a black bar whose place tells the page, a column of red 127 with
/// full green and blue (a dot: only red counts) and a column of red 128 without green or blue
/// (no dot).
inline QImage pageImage(int page, int width = 96, int height = 24)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(4 + page * 12, 2, 8, height - 4), Qt::black);
    painter.fillRect(QRect(width - 10, 0, 3, height), QColor(127, 255, 255));
    painter.fillRect(QRect(width - 5, 0, 3, height), QColor(128, 0, 0));
    return image;
}

/// Whether the printer should burn the pixel of a page image: red below 128.
inline bool isDark(const QImage &image, int x, int y)
{
    return qRed(image.pixel(x, y)) < 128;
}

/// "" when the decoded page shows exactly the image's dark pixels, else the first difference.
inline QString compareDots(const zuno::protocol::testing::DecodedJob &job, const QImage &image)
{
    if (job.height != image.height() || job.bytesPerRow != (image.width() + 7) / 8) {
        return QStringLiteral("size %1 x %2 rows").arg(job.bytesPerRow).arg(job.height);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (job.isDot(x, y) != isDark(image, x, y)) {
                return QStringLiteral("dot (%1, %2)").arg(x).arg(y);
            }
        }
    }
    return {};
}

inline zuno::protocol::testing::JobLanguage languageOf(tessivane::PrinterCmdType type)
{
    using zuno::protocol::testing::JobLanguage;
    switch (type) {
    case tessivane::PrinterCmdType::Cpcl:
        return JobLanguage::Cpcl;
    case tessivane::PrinterCmdType::Tspl:
        return JobLanguage::Tspl;
    case tessivane::PrinterCmdType::Zpl:
        return JobLanguage::Zpl;
    case tessivane::PrinterCmdType::Esc:
        return JobLanguage::Esc;
    case tessivane::PrinterCmdType::Poli:
        break;
    }
    return JobLanguage::Poli;
}

} // namespace print_fixture
