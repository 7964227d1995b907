#pragma once

#include "model/enums/print_enums.h"
#include "tessivane_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

/// One entry of the printer model catalogue: the name a printer of that model reports, the
/// Bluetooth name it advertises, its picture, the command sets it speaks, its resolution and
/// print-head width, and the maker's further settings, carried as they come. Read strictly: one
/// bad entry fails the list it is in.
struct TESSIVANE_EXPORT PrinterModelData
{
    qint64 modelId = 0;
    QString modelName;
    /// In dots; the catalogue gives it as a text.
    qint64 printHeadWidth = 0;
    QString appCode;
    QString printerType;
    QString snRules;
    /// Picture address of the model.
    QString printerPreview;
    /// Comma-separated command-set codes, the source of `cmdTypes`.
    QString printMode;
    QString paperType;
    qint64 isCheck = 0;
    qint64 isCompress = 0;
    qint64 subcontractSize = 0;
    qint64 isEncipher = 0;
    qint64 printPaperWidth = 0;
    /// Comma-separated resolutions; the first counts.
    QString dpi;
    qint64 isTwoTone = 0;
    QString loadingPosition;
    qint64 commandVersion = 0;
    qint64 paperLength = 0;
    QString mallLink;
    qint64 labelLearning = 0;
    qint64 preDetectiveLearning = 0;
    qint64 printSelfPage = 0;
    qint64 restoreFactory = 0;
    QString feats;
    qint64 tearingMode = 0;
    qint64 isElectricQuantity = 0;
    qint64 isPrinterInfo = 0;
    qint64 sort = 0;
    QString remark;
    QJsonArray params;
    qint64 createTime = 0;
    /// "" when the catalogue gives none.
    QString updateTime;
    qint64 createUid = 0;
    /// The start of the name the printer advertises over Bluetooth.
    QString bluetoothName;
    QString creationDimension;
    QJsonArray otherParams;
    QString referToPrinter;
    QString printHeadWidthMm;

    /// The command sets of `printMode`, in its order; codes that name none are left out.
    QList<PrinterCmdType> cmdTypes;

    /// Reads the 39 members: each must be there with its JSON kind (a whole number where a
    /// number is kept, a text holding a decimal whole number for `print_head_width`); only
    /// `update_time` may be absent or null. Anything else throws ParseException naming the
    /// member.
    static PrinterModelData fromJson(const QJsonObject &json);
    /// The 39 members as `fromJson` reads them (`cmdTypes` is derived again on reading).
    QJsonObject toJson() const;
    /// "model_id: <id> model_name: <name>".
    QString toString() const;

    /// The command sets a `print_mode` text names: items split at ",", each a code 1 to 5.
    static QList<PrinterCmdType> parseCmdTypes(const QString &printMode);

    /// The first entry whose model name equals `reportedName`, ignoring case: the model of a
    /// printer that reported that name.
    static std::optional<PrinterModelData> findByModelName(const QList<PrinterModelData> &models,
                                                           const QString &reportedName);
    /// The first entry whose Bluetooth name (or, where that is empty, model name) starts
    /// `deviceName`, ignoring case: the entry whose picture shows that device.
    static std::optional<PrinterModelData> findByDeviceName(const QList<PrinterModelData> &models,
                                                            const QString &deviceName);

    friend bool operator==(const PrinterModelData &, const PrinterModelData &) = default;
};

} // namespace tessivane
