// The selection-wide setters of the element kinds and the data-source wrappers: each applies
// its operation, lets linked elements follow where that matters, and takes one undo record.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "zuno_editor/element/date/date_element_controller.h"
#include "zuno_editor/element/image/image_element_controller.h"
#include "zuno_editor/element/line/line_element_controller.h"
#include "zuno_editor/element/shape/shape_element_controller.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zuno::editor {

namespace {

// Pointer dynamic_cast that gives null for controllers of other kinds, which is how the setters
// skip them.
template<typename C>
C *as(const ElementWidgetPtr &view)
{
    return dynamic_cast<C *>(&view->controller());
}

} // namespace

// ---- text and date

#define ZUNO_TEXT_SETTER(name, type, call)                                                         \
    void LabelEditorConfigController::name(type v)                                                 \
    {                                                                                              \
        forEachSelected([&](const ElementWidgetPtr &view) {                                        \
            if (auto *text = as<TextElementController>(view)) {                                    \
                call;                                                                              \
            }                                                                                      \
        });                                                                                        \
    }

// Each expansion applies its call to the text controllers in the selection only. None of these
// calls updateAssociatedElement, unlike textElementUpdateContent below, and none takes a record
// here.
ZUNO_TEXT_SETTER(updateTextElementContent, const QString &, text->updateContent(v))
ZUNO_TEXT_SETTER(updateTextElementPrefix, const QString &, text->updatePrefixContent(v))
ZUNO_TEXT_SETTER(updateTextElementSuffix, const QString &, text->updateSuffixContent(v))
ZUNO_TEXT_SETTER(updateTextElementFontSize, double, text->updateFontSize(v))
ZUNO_TEXT_SETTER(updateTextElementFontFamily, const QString &, text->updateFontFamily(v))
ZUNO_TEXT_SETTER(updateTextElementFontBold, bool, text->updateBold(v))
ZUNO_TEXT_SETTER(updateTextElementAlignType, TextAlignType, text->updateTextAlign(v))
ZUNO_TEXT_SETTER(updateTextElementWrap, bool, text->updateIsWordWrap(v))
ZUNO_TEXT_SETTER(updateTextElementLineSpacing, double, text->updateLineSpace(v))
ZUNO_TEXT_SETTER(updateTextElementLetterSpacing, double, text->updateWordSpace(v))
ZUNO_TEXT_SETTER(updateTextElementItalic, bool, text->setValue(text->config()->copyWith({.isItalic = v})))
ZUNO_TEXT_SETTER(updateTextElementUnderline, bool, text->setValue(text->config()->copyWith({.isUnderline = v})))
ZUNO_TEXT_SETTER(updateTextElementMirror, bool, text->setValue(text->config()->copyWith({.isMirror = v})))
ZUNO_TEXT_SETTER(updateTextElementAntiMirror, bool, text->setValue(text->config()->copyWith({.isAntiMirror = v})))

#undef ZUNO_TEXT_SETTER

void LabelEditorConfigController::textElementUpdateContent(TextElementController &controller, const QString &text)
{
    // Linked elements are refreshed right after the content changes; no undo record is taken.
    controller.updateContent(text);
    updateAssociatedElement(controller.config()->elementId);
}

#define ZUNO_DATE_SETTER(name, type, call)                                                         \
    void LabelEditorConfigController::name(type v)                                                 \
    {                                                                                              \
        forEachSelected([&](const ElementWidgetPtr &view) {                                        \
            if (auto *date = as<DateElementController>(view)) {                                    \
                date->call(v);                                                                     \
            }                                                                                      \
        });                                                                                        \
    }

// Each date setter forwards v to the named DateElementController method for every selected date
// element, and skips all other kinds.
ZUNO_DATE_SETTER(updateDateElementTimeFormat, const QString &, updateTimeFormat)
ZUNO_DATE_SETTER(updateDateElementTimeType, const DateTimeType &, updateTimeType)
ZUNO_DATE_SETTER(updateDateElementDayOffset, int, updateDayOffset)
ZUNO_DATE_SETTER(updateDateElementMinuteOffset, int, updateMinuteOffset)

#undef ZUNO_DATE_SETTER

// ---- data sources of one element

void LabelEditorConfigController::sourcesChanged(const QString &elementId, bool record)
{
    // Linked elements are refreshed before any record is taken. record is false for per-keystroke
    // edits such as content and column values.
    updateAssociatedElement(elementId);
    if (record) {
        addRecords();
    }
}

void LabelEditorConfigController::textElementAddDataSource(TextElementController &c, const DataSource &source)
{
    c.addDataSource(source);
    sourcesChanged(c.config()->elementId, true);
}

void LabelEditorConfigController::textElementMoveDataSource(TextElementController &c, int from, int to)
{
    c.moveDataSource(from, to);
    sourcesChanged(c.config()->elementId, true);
}

void LabelEditorConfigController::textElementDeleteDataSource(TextElementController &c, int index)
{
    c.deleteDataSource(index);
    sourcesChanged(c.config()->elementId, true);
}

void LabelEditorConfigController::textElementUpdateSequenceType(TextElementController &c,
                                                                SequenceType type,
                                                                const QString &startValue,
                                                                int index)
{
    c.updateSerialSequenceType(type, startValue, index);
    sourcesChanged(c.config()->elementId, true);
}

void LabelEditorConfigController::textElementUpdateSerialFirstValue(TextElementController &c,
                                                                    const QString &startValue,
                                                                    int index)
{
    c.updateSerialFirstValue(startValue, index);
    sourcesChanged(c.config()->elementId, true);
}

void LabelEditorConfigController::textElementUpdateDataSourceContent(TextElementController &c,
                                                                     const QString &text,
                                                                     int index)
{
    c.updateDataSourceContent(text, index);
    // Content edits refresh linked elements but pass false, so they take no record.
    sourcesChanged(c.config()->elementId, false);
}

void LabelEditorConfigController::batchUpdateSheetColumnValue(TextElementController &c,
                                                              const QString &tableName,
                                                              const QString &columnName,
                                                              const QString &firstValue,
                                                              const QString &querySql,
                                                              int index)
{
    // All four sheet values and the query go to the controller in one call, and no record is
    // taken.
    c.updateSheetColumnValue(tableName, columnName, firstValue, querySql, index);
    sourcesChanged(c.config()->elementId, false);
}

// ---- images: the record is taken once every started picture operation has ended, so that it
// holds the new pictures and boxes.

QCoro::Task<> LabelEditorConfigController::eachImageThenRecord(
    std::function<QCoro::Task<>(ImageElementController &)> start)
{
    // The operations run side by side; each has published its picture (or nothing, when it
    // could not be had) before the one record is taken. The first failure is handed on after it.
    QPointer<LabelEditorConfigController> self(this);
    // Every operation is started before any is awaited, so they run side by side. self lets the
    // code notice the controller being destroyed during the waits.
    std::vector<QCoro::Task<>> started;
    {
        // Holds no view across the waits: a view going with this controller goes at once.
        const QList<ElementWidgetPtr> selection = selectElementList();
        for (const ElementWidgetPtr &view : selection) {
            if (auto *image = as<ImageElementController>(view)) {
                started.push_back(start(*image));
            }
        }
    }
    // Only the first exception is kept and later ones are dropped. The record is still taken
    // before it is rethrown.
    std::exception_ptr failure;
    for (QCoro::Task<> &task : started) {
        try {
            co_await task;
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    // No record when the controller is gone or disposed, even if every operation succeeded.
    if (self && !m_disposed) {
        addRecords();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> LabelEditorConfigController::updateImageElementFitCanvas()
{
    // Falls back to the document width and height times the canvas ratio when canvasSize has no
    // value. For example, 40 × 30 with a ratio of 8 gives 320 × 240.
    const QSizeF canvas = canvasSize().value_or(QSizeF(value()->width, value()->height) * getCanvasRatio());
    return eachImageThenRecord(
        [canvas](ImageElementController &c) { return c.updateIsFit(canvas); });
}

// Applied to every selected image without waiting and without a record.
void LabelEditorConfigController::updateImageElementIsRatioScale(bool v)
{
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *image = as<ImageElementController>(view)) {
            image->updateRatioScale(v);
        }
    });
}

QCoro::Task<> LabelEditorConfigController::updateImageElementLocalImagePath(QString path)
{
    // Each started operation gets its own copy of path through the by-value capture.
    return eachImageThenRecord(
        [path](ImageElementController &c) { return c.updateLocalImagePath(path); });
}

QCoro::Task<> LabelEditorConfigController::updateImageElementCloudImagePath(QString url)
{
    return eachImageThenRecord(
        [url](ImageElementController &c) { return c.updateCloudImagePath(url); });
}

// ---- lines and shapes

void LabelEditorConfigController::updateLineElementLineWidth(double width)
{
    // Line width is passed through unclamped, unlike the shape width below.
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *line = as<LineElementController>(view)) {
            line->updateLineWidth(width);
        }
    });
}

void LabelEditorConfigController::updateLineElementLineType(const LineType &type)
{
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *line = as<LineElementController>(view)) {
            line->setValue(line->config()->copyWith({.lineType = type}));
        }
    });
}

void LabelEditorConfigController::updateShapeElementLineWidth(double width)
{
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *shape = as<ShapeElementController>(view)) {
            // Width is clamped to 1 through 20. For example, 0.5 becomes 1 and 25 becomes 20.
            shape->setValue(shape->config()->copyWith({.lineWidth = std::clamp(width, 1.0, 20.0)}));
        }
    });
}

void LabelEditorConfigController::updateShapeElementRadius(double radius)
{
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *shape = as<ShapeElementController>(view)) {
            // Radius is clamped to 0 through 50, so a negative value becomes 0.
            shape->setValue(shape->config()->copyWith({.radius = std::clamp(radius, 0.0, 50.0)}));
        }
    });
}

void LabelEditorConfigController::updateShapeElementLineType(const LineType &type)
{
    forEachSelected([&](const ElementWidgetPtr &view) {
        if (auto *shape = as<ShapeElementController>(view)) {
            // Only lineType is named in the copy; other selected kinds are skipped.
            shape->setValue(shape->config()->copyWith({.lineType = type}));
        }
    });
}

} // namespace zuno::editor
