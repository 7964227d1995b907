#pragma once

#include "zuno_editor/element/base/element_key.h"
#include "zuno_editor/public/element_enums.h"

#include <QRgb>
#include <QString>

#include <memory>
#include <optional>

namespace zuno::editor {

class BaseElementConfig;
class BaseElementWidget;
using ElementConfigPtr = std::shared_ptr<const BaseElementConfig>;

/// The patch fields every kind's copyWith accepts (the date kind leaves out `isInput`).
#define ZUNO_ELEMENT_PATCH_COMMON_FIELDS                                                          \
    std::optional<::zuno::editor::ElementKey> key;                                                 \
    std::optional<double> x;                                                                       \
    std::optional<double> y;                                                                       \
    std::optional<double> width;                                                                   \
    std::optional<double> height;                                                                  \
    std::optional<bool> isSelected;                                                                \
    std::optional<bool> showTOpe;                                                                  \
    std::optional<bool> showLOpe;                                                                  \
    std::optional<bool> showROpe;                                                                  \
    std::optional<bool> showBOpe;                                                                  \
    std::optional<bool> showTLOpe;                                                                 \
    std::optional<bool> showTROpe;                                                                 \
    std::optional<bool> showBLOpe;                                                                 \
    std::optional<bool> showBROpe;                                                                 \
    std::optional<bool> showGuideline;                                                             \
    std::optional<::zuno::editor::ChoiceMode> choiceMode;                                          \
    std::optional<double> rotate;                                                                  \
    std::optional<bool> isLock;                                                                    \
    std::optional<bool> shouldAddRecords;

/// The fields an operation may change on an element of any kind, without knowing the kind.
struct BaseElementPatch
{
    ZUNO_ELEMENT_PATCH_COMMON_FIELDS
    std::optional<bool> isInput;
};

/// The immutable base of every element model. A model is built once (fields set on a fresh
/// object before it is shared), then only read: every edit makes a new model with the kind's
/// `copyWith`. Geometry is in canvas pixels; `width`/`height` are the box as drawn (already
/// swapped for a quarter turn); `rotate` is in degrees. Models compare by identity.
class BaseElementConfig : public std::enable_shared_from_this<BaseElementConfig>
{
public:
    virtual ~BaseElementConfig();

    ElementKey key = ElementKey::create();
    QString elementId;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double minWidth = 0;
    double minHeight = 0;
    bool isSelected = false;
    bool showTOpe = false;
    bool showLOpe = false;
    bool showROpe = false;
    bool showBOpe = false;
    bool showTLOpe = false;
    bool showTROpe = false;
    bool showBLOpe = false;
    bool showBROpe = false;
    bool showGuideline = false;
    ChoiceMode choiceMode = ChoiceMode::Single;
    QRgb borderSelectedColor = 0xFF003591;
    QRgb borderColor = 0x00000000;
    QRgb borderLockedColor = 0xFF9E9E9E;
    double borderWidth = 1;
    double rotate = 0;
    bool isLock = false;
    bool shouldAddRecords = false;
    bool isInput = false;
    double handleRadius = 5;

    /// A copy of the same kind with the shared fields of `patch` replaced; `shouldAddRecords`
    /// is false unless the patch sets it.
    virtual ElementConfigPtr copyWithBase(const BaseElementPatch &patch) const = 0;
    /// Makes the kind's element controller holding this model and the view bound to it.
    virtual std::shared_ptr<BaseElementWidget> toElementWidget() const = 0;
    /// Diagnostic text form.
    virtual QString toString() const;

    /// Whether the element is turned a quarter (rotate modulo 180 is not 0).
    bool isTurned() const;

protected:
    BaseElementConfig() = default;
    BaseElementConfig(const BaseElementConfig &) = default;
    BaseElementConfig &operator=(const BaseElementConfig &) = default;

    /// The labels and values of the shared fields, from "key: " to "shouldAddRecords: ";
    /// `guidelineLabel` is the spelling of the guide-line flag's label.
    QString baseFieldsText(const QString &guidelineLabel = QStringLiteral("showGuideLine")) const;
};

/// The font family of every new text, barcode and table cell, and of a style with no family.
QString defaultFontFamily();

/// Diagnostic text of a double: at least one decimal place (100 is "100.0").
QString doubleText(double value);
/// Diagnostic text of a colour: "Color(0xff003591)".
QString colorText(QRgb color);
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace zuno::editor
