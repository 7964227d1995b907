#pragma once

#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/text/text_element_config.h>
#include <zuno_editor/public/data_source.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/file/loaded_template.h>

#include <QString>

#include <memory>

/// The labels the printing tests write: template files in the editor's own format, built from
/// elements in millimetres.
namespace print_test {

/// Canvas pixels per millimetre in the template files written here.
inline constexpr double kFileRatio = 8;

/// A serial number source counting `quantity` values from `start` in steps of 1.
inline zuno::editor::DataSource serialSource(const QString &start, const QString &quantity)
{
    zuno::editor::DataSource s;
    s.type = zuno::editor::TextDataSourceType::SerialNumber;
    s.startValue = s.serializeValue = start;
    s.addedValue = QStringLiteral("1");
    s.quantity = quantity;
    return s;
}

/// A CODE 128 barcode across a 40 mm label, 2 mm from its top left corner, `heightMm` high and
/// without its number, counting `count` labels from 0001.
inline std::shared_ptr<zuno::editor::BarCodeElementConfig> countingBarcode(double heightMm, int count)
{
    using namespace zuno::editor;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("2001");
    barcode->x = 2 * kFileRatio;
    barcode->y = 2 * kFileRatio;
    barcode->width = 36 * kFileRatio;
    barcode->height = heightMm * kFileRatio;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->textPositionType = BarcodeTextPositionType::Disappear;
    barcode->dataSourceList = {serialSource(QStringLiteral("0001"), QString::number(count))};
    return barcode;
}

/// A 100 × 150 mm shipping label: a serial number as CODE 128 and as a QR code, and a line of
/// text, counting `count` labels from 000001.
inline zuno::editor::LoadedTemplate shippingLabel(int count)
{
    using namespace zuno::editor;
    constexpr double r = kFileRatio;
    const DataSource serial = serialSource(QStringLiteral("000001"), QString::number(count));
    LoadedTemplate label;
    label.width = 100;
    label.height = 150;
    auto barcode = std::make_shared<BarCodeElementConfig>();
    barcode->elementId = QStringLiteral("1");
    barcode->x = 5 * r;
    barcode->y = 10 * r;
    barcode->width = 90 * r;
    barcode->height = 40 * r;
    barcode->barCodeType = BarCodeEnumType::Code128;
    barcode->dataSourceList = {serial};
    auto code = std::make_shared<QRCodeElementConfig>();
    code->elementId = QStringLiteral("2");
    code->x = 25 * r;
    code->y = 60 * r;
    code->width = code->height = 50 * r;
    code->dataSourceList = {serial};
    auto text = std::make_shared<TextElementConfig>();
    text->elementId = QStringLiteral("3");
    text->x = 5 * r;
    text->y = 120 * r;
    text->width = 90 * r;
    text->height = 20 * r;
    text->fontSize = 12 * r;
    text->fontFamily = QStringLiteral("DejaVu Sans");
    text->dataSourceList = {serial};
    label.elementConfigList = {barcode, code, text};
    return label;
}

/// Writes `label` to `path` and gives the path.
inline QString saveLabel(const zuno::editor::LoadedTemplate &label, const QString &path)
{
    if (zuno::editor::FileReadWriteUtils::saveTemplateFile(label, kFileRatio, path) != path) {
        qFatal("cannot write the template");
    }
    return path;
}

} // namespace print_test
