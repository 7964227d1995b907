#pragma once

#include "zuno_editor/file/loaded_template.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zuno::editor {

class ElementDocument;
class LabelEditorConfigController;
class TextElementConfig;

/// A template file that cannot be read: not well-formed, a value of the wrong form, a missing
/// mandatory value or a value past the reader's limits. `what()` is the reason.
class TemplateReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Limits that keep a crafted file from steering allocations.
namespace TemplateLimits {
/// Largest label side, in millimetres.
inline constexpr double maxLabelSideMm = 1000;
/// Table grid rows and columns are numbered below this.
inline constexpr int maxTableSpan = 1000;
/// Longest base64 text of a picture (image element or background), in characters.
inline constexpr qsizetype maxBase64Length = 48 * 1024 * 1024;
/// Most pixels of a picture, as stored and as drawn.
inline constexpr qint64 maxImagePixels = 64 * 1024 * 1024;
/// Most pixels decoded for the pictures of one file together (a 256 MB budget at 4 bytes each).
inline constexpr qint64 maxFilePicturePixels = 64 * 1024 * 1024;
/// An element's position, size and line ends (millimetres) lie within this many label sides
/// (the larger of width and height) of the label's origin, either way. The editor makes boxes
/// many labels wide (a table of hundreds of columns, a barcode grown to a long human-readable
/// text in a large font), and the reader must open whatever it saved; the bound only keeps a
/// crafted number from taking canvas-pixel arithmetic out of range. A text that is not wrapped
/// has no size from the file to bound: its box is measured from its text.
inline constexpr double maxElementReachInLabels = 10000;
/// Largest day offset of a date, either way: the shown time stays inside the calendar
/// (100,000,000 days from 1970) whatever the clock and the minute offset say.
inline constexpr int maxDayOffset = 90'000'000;
} // namespace TemplateLimits

/// Writing and reading of the template file. The canvas ratio (canvas pixels per millimetre)
/// converts between element geometry in the model and millimetres in the file; callers pass it
/// explicitly, so overlapping loads and builds never share one.
namespace DataModelAppUtils {

/// The template text of a label at a canvas ratio. `nowMsecs` is the instant written for
/// dates that show the current time (the moment of building when not given).
QString builderXml(const LoadedTemplate &label, double ratio, std::optional<qint64> nowMsecs = {});

/// The template text of the controller's document at its canvas ratio, each element from its
/// view's current model.
QString builderXml(const LabelEditorConfigController &controller, std::optional<qint64> nowMsecs = {});

/// Loads a template into `controller`: the label size, layout, background and canvas addresses
/// are applied first (notifying, no undo record), then the elements are read at the controller's
/// canvas ratio and handed to `addConfigList`. Throws TemplateReadError; an error before the
/// label leaves the controller unchanged, an error among the elements leaves the label applied
/// and adds no element.
void initEditorConfigController(LabelEditorConfigController &controller, const QByteArray &bytes);
/// initEditorConfigController with the bytes of a plain template file.
void getEditorConfigControllerWithFilePath(LabelEditorConfigController &controller, const QString &path);

/// A parsed template: the label values of "FileInfo" and the parsed element tree.
class ParsedTemplate
{
public:
    ParsedTemplate();
    ~ParsedTemplate();
    ParsedTemplate(ParsedTemplate &&) noexcept;
    ParsedTemplate &operator=(ParsedTemplate &&) noexcept;

    /// Size, layout, background, canvas addresses and print-background flag (no elements, no
    /// name change: `labelName` holds the file's "LabelName" for information).
    LoadedTemplate label;

    struct Tree;
    std::unique_ptr<Tree> tree;
};

/// Everything element building needs besides the file.
struct ElementReadOptions
{
    double ratio = 10;
    /// The larger label side in millimetres; element boxes are bounded by it (0: unbounded).
    double labelSideMm = 0;
    /// Document the models point back to (element-value sources); may be null.
    ElementDocument *document = nullptr;
    /// Natural size of a text laid out on one paragraph (stretch: box width and text height);
    /// when not set, text keeps the box from the file.
    std::function<QSizeF(const TextElementConfig &)> measureText;
};

/// Options with the application's own text measure, pointing models at `document`.
ElementReadOptions defaultReadOptions(ElementDocument *document = nullptr);

/// Parses a template and reads its "FileInfo". Throws TemplateReadError; nothing else of the
/// file is looked at yet.
ParsedTemplate parseTemplate(const QByteArray &bytes);
/// The element models of every "DrawObject", in document order. Throws TemplateReadError.
QList<std::shared_ptr<const BaseElementConfig>> getElementList(const ParsedTemplate &parsed,
                                                               const ElementReadOptions &options);

/// Reads a whole file: parse, then elements at `ratio(label)`. Throws TemplateReadError.
LoadedTemplate readTemplateFile(const QString &path,
                                const std::function<double(const LoadedTemplate &)> &ratio,
                                const ElementReadOptions &options = {});

/// Single facts of a file; each parses the whole file and throws as a load does.
QSizeF getSize(const QString &path);
QString getName(const QString &path);
QStringList getCanvasImageList(const QString &path);
QStringList getFontFamilyList(const QString &path);

/// The whole file as bytes. Throws TemplateReadError when it cannot be read.
QByteArray readTemplateBytes(const QString &path);

} // namespace DataModelAppUtils

/// Font names read from template files.
namespace StringExt {
/// Families the application cannot use: the empty text and three named families.
bool isErrorFont(const QString &family);
/// The default family for an unusable one, otherwise the family unchanged.
QString getUseFont(const QString &family);
} // namespace StringExt

} // namespace zuno::editor
