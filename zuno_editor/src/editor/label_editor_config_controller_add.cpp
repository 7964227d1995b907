// Adding elements: one operation per kind, each building the kind's new model, and the
// registration of a loaded design.
#include "zuno_editor/editor/label_editor_config_controller.h"

#include "element/text/text_measure_p.h"
#include "zuno_editor/element/barcode/barcode_element_config.h"
#include "zuno_editor/element/date/date_element_controller.h"
#include "zuno_editor/element/image/image_element_config.h"
#include "zuno_editor/element/line/line_element_config.h"
#include "zuno_editor/element/qrcode/qrcode_element_config.h"
#include "zuno_editor/element/shape/shape_element_config.h"
#include "zuno_editor/element/table/table_element_config.h"
#include "zuno_editor/exception/editor_exception.h"
#include "zuno_editor/public/barcode_utils.h"
#include "zuno_editor/public/image_utils.h"
#include "zuno_editor/utils/angle_utils.h"
#include "zuno_editor/utils/date_format_utils.h"
#include "zuno_editor/utils/table_element_utils.h"
#include "zuno_editor/utils/timer_utils.h"
#include "zuno_editor/utils/zuno_data_utils.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace zuno::editor {

namespace {

const QString newDatePattern = QStringLiteral("yyyy/MM/dd HH:mm:ss");

const QString newBarcodeContent = QStringLiteral("1234567890");
// Light modules a scanner wants on each side of a linear symbol.
constexpr int newBarcodeQuietModules = 10;

// Millimetres, rounded up to a tenth, that `dots` printer dots of a 203-dpi head take.
double dotsToTenthsOfMm(int dots)
{
    return std::ceil(dots * 25.4 / defaultSymbolDpi * 10 - 1e-9) / 10;
}

void setHandles(BaseElementConfig &m, bool edges, bool corners)
{
    m.showTOpe = m.showLOpe = m.showROpe = m.showBOpe = edges;
    m.showTLOpe = m.showTROpe = m.showBLOpe = m.showBROpe = corners;
}

// The box a new element starts with; none of these can be made smaller than 50 × 50.
void setNewBox(BaseElementConfig &m, double width, double height, bool edges, bool corners)
{
    m.width = width;
    m.height = height;
    m.minWidth = 50;
    m.minHeight = 50;
    setHandles(m, edges, corners);
}

void fillNewText(TextElementConfig &t, LabelEditorConfigController *document)
{
    t.width = 0;
    t.minWidth = 30;
    t.minHeight = 30;
    setHandles(t, true, true);
    t.prefixContent.clear();
    t.suffixContent.clear();
    t.fontSize = 30;
    t.fontFamily = defaultFontFamily();
    t.alignType = TextAlignType::Left;
    t.isWordWrap = true;
    t.textArrangeType = TextArrangeType::Horizontal;
    t.radian = 180;
    t.editorConfigController = document;
    const QSizeF size = detail::plainTextSize(t.content, t.fontFamily, 30, 0);
    t.width = size.width();
    t.height = size.height();
}

} // namespace

// The fields every new element shares: identity, place, selection and the undo flag.
ElementConfigPtr LabelEditorConfigController::stampNew(const std::shared_ptr<BaseElementConfig> &m) const
{
    m->key = ElementKey::create();
    m->elementId = ZunoDataUtils::getElementId();
    m->x = 100;
    m->y = 100;
    m->isSelected = true;
    m->choiceMode = choiceMode();
    m->shouldAddRecords = true;
    return m;
}

void LabelEditorConfigController::attachElementListener(const ElementWidgetPtr &view, ListenerKind kind)
{
    BaseElementController *controller = &view->controller();
    controller->addListener([this, controller, kind] {
        if (kind == ListenerKind::Added && m_onSelectChanged) {
            m_onSelectChanged(selectElementList());
        }
        elementConfigChange(controller->value());
    });
}

void LabelEditorConfigController::addElement(const ElementWidgetPtr &view)
{
    cleanTableTextSelected();
    const ElementConfigPtr model = view->controller().value();
    m_elementWidgetMap.insert(model->key, view);
    attachElementListener(view, ListenerKind::Added);
    if (choiceMode() == ChoiceMode::Single) {
        for (const ElementWidgetPtr &selected : QList<ElementWidgetPtr>(selectElementList())) {
            selected->controller().updateSelected(false);
        }
        m_selectElementNotifier.setValue({view});
    } else {
        m_selectElementNotifier.setValue(selectElementList() + QList<ElementWidgetPtr>{view});
    }
    setElementList(value()->elementConfigList + QList<ElementConfigPtr>{model});
    addRecords();
}

void LabelEditorConfigController::registerDateTicker(const ElementWidgetPtr &view)
{
    auto *date = dynamic_cast<DateElementController *>(&view->controller());
    if (date && date->dateConfig()->timeType.isSystem()) {
        date->registerTicker();
    }
}

void LabelEditorConfigController::addTextElement()
{
    auto t = std::make_shared<TextElementConfig>();
    stampNew(t);
    t->content = QStringLiteral("Zavur Ivuraruz");
    fillNewText(*t, this);
    addElement(t->toElementWidget());
}

void LabelEditorConfigController::addDateElement()
{
    auto d = std::make_shared<DateElementConfig>();
    stampNew(d);
    d->timeType = DateTimeType::system();
    d->timeFormat = newDatePattern;
    d->content = DateFormatUtils::format(QDateTime::currentDateTime(), newDatePattern, QLocale());
    fillNewText(*d, this);
    const ElementWidgetPtr view = d->toElementWidget();
    registerDateTicker(view);
    addElement(view);
}

// The usual new box is too narrow on a canvas of few pixels per millimetre to give each module
// of the new symbol a dot of a 203-dpi head, and such a symbol prints unreadable: the box is then
// widened to the symbol with its quiet zones, or at least to the symbol alone where the label is
// narrower than that, and moved left as far as needed to stay on the label.
void LabelEditorConfigController::addBarCodeElement()
{
    auto b = std::make_shared<BarCodeElementConfig>();
    stampNew(b);
    setNewBox(*b, 140, 80, true, true);
    const double ratio = getCanvasRatio();
    const std::optional<int> dots = BarcodeUtils::symbolDotsAcross(BarCodeEnumType::Code128, newBarcodeContent);
    if (dots && ratio > 0) {
        const double symbol = dotsToTenthsOfMm(*dots) * ratio;
        const double withQuietZones = dotsToTenthsOfMm(*dots + 2 * newBarcodeQuietModules) * ratio;
        const double label = value()->width * ratio;
        double width = std::max(b->width, withQuietZones);
        if (label > 0 && width > label) {
            width = std::max({label, symbol, b->width});
        }
        b->width = width;
        if (label > 0 && b->x + width > label) {
            b->x = std::max(0.0, label - width);
        }
    }
    b->content = newBarcodeContent;
    b->barCodeType = BarCodeEnumType::Code128;
    b->fontSize = 16;
    b->fontFamily = defaultFontFamily();
    b->textPositionType = BarcodeTextPositionType::Bottom;
    b->alignType = TextAlignType::Center;
    b->editorConfigController = this;
    addElement(b->toElementWidget());
}

QCoro::Task<> LabelEditorConfigController::addQRCodeElement()
{
    auto q = std::make_shared<QRCodeElementConfig>();
    stampNew(q);
    setNewBox(*q, 100, 100, false, true);
    q->content = QStringLiteral("KVQ");
    q->qrCodeType = QRCodeType::QrCode;
    q->errorCorrectLevel = QRCodeErrorLevel::Low;
    q->editorConfigController = this;
    addElement(q->toElementWidget());
    co_return;
}

QCoro::Task<> LabelEditorConfigController::addImageElement(bool isIcon,
                                                           QString asset,
                                                           QString imageUrl)
{
    if (asset.isEmpty() && imageUrl.isEmpty()) {
        throw ArgumentError(QStringLiteral("An image element needs an asset or an image address"));
    }
    QPointer<LabelEditorConfigController> self(this);
    ImageUtils &images = ImageUtils::loader();
    QFuture<QImage> loading = asset.isEmpty() ? images.networkImageToUIImage(QUrl(imageUrl))
                                              : images.imagePathToUIImage(asset);
    const QImage loaded = co_await loading;
    QCoro::Task<DecodedPicture> storing = DecodedPicture::fromImage(loaded, QSizeF(100, 100));
    const DecodedPicture picture = co_await storing;
    if (!self || m_disposed) {
        co_return;
    }
    // Id and choice mode as they are now that the picture is ready.
    auto i = std::make_shared<ImageElementConfig>();
    stampNew(i);
    setNewBox(*i, 100, 100, false, true);
    i->imageData = picture.data();
    i->uiImage = picture;
    i->isIcon = isIcon;
    i->isRatioScale = true;
    addElement(i->toElementWidget());
}

void LabelEditorConfigController::addLineElement(LineDirection direction)
{
    auto l = std::make_shared<LineElementConfig>();
    stampNew(l);
    l->minWidth = 1;
    l->minHeight = 1;
    l->lineWidth = 1;
    l->lineType = LineType::solid();
    l->lineDirection = direction;
    setHandles(*l, false, false);
    // A straight line's box is as thick as its pen, as a change of the pen makes it and as the
    // template file gives it back: a thicker box would shrink and move the line on reopening.
    switch (direction) {
    case LineDirection::Horizontal:
        l->width = 100;
        l->height = l->lineWidth;
        l->showLOpe = l->showROpe = true;
        break;
    case LineDirection::Vertical:
        l->width = l->lineWidth;
        l->height = 100;
        l->showTOpe = l->showBOpe = true;
        break;
    default:
        l->width = 100;
        l->height = 50;
        setHandles(*l, true, false);
        break;
    }
    addElement(l->toElementWidget());
}

void LabelEditorConfigController::addShapeElement(ShapeType type)
{
    auto s = std::make_shared<ShapeElementConfig>();
    stampNew(s);
    s->x = 200;
    s->y = 200;
    setNewBox(*s, 100, 50, true, true);
    s->lineWidth = 1;
    s->isFill = false;
    s->shapeType = type;
    s->lineType = LineType::solid();
    s->radius = 10;
    addElement(s->toElementWidget());
}

void LabelEditorConfigController::addTableElement()
{
    auto t = std::make_shared<TableElementConfig>();
    stampNew(t);
    t->x = 200.5;
    t->y = 200.5;
    setNewBox(*t, 400, 400, true, true);
    t->lineWidth = 1;
    t->isMultiple = false;
    t->isShowBackground = true;
    t->editorConfigController = this;
    constexpr double cell = 198.5;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QString location = QStringLiteral("%1,%2").arg(r).arg(c);
            TextElementConfigPtr text = TableElementUtils::getTextElementConfig(
                c * cell + (c + 1), r * cell + (r + 1), cell, cell, location, location, this);
            if (r == 0 && c == 0) {
                text = text->copyWith({.isSelected = true});
            }
            t->textList.append(text);
        }
    }
    addElement(t->toElementWidget());
}

void LabelEditorConfigController::addConfigList(const QList<ElementConfigPtr> &list)
{
    QList<ElementConfigPtr> models;
    models.reserve(list.size());
    for (const ElementConfigPtr &given : list) {
        ElementConfigPtr m = given;
        if (dynamic_cast<const TextElementConfig *>(m.get())) {
            m = m->copyWithBase({});
        }
        // A file may hold any angle; painting and hit tests know only [0, 360).
        const double rotate = AngleUtils::normalizeRotate(m->rotate);
        if (rotate != m->rotate) {
            m = m->copyWithBase({.rotate = rotate});
        }
        models.append(m);
        const ElementWidgetPtr view = m->toElementWidget();
        m_elementWidgetMap.insert(m->key, view);
        attachElementListener(view, ListenerKind::Added);
        setElementList(models);
    }
    addRecords();
    // A current-time date read from a file follows the clock like one added in the editor.
    registerSystemDateElements();
}

void LabelEditorConfigController::registerSystemDateElements()
{
    for (const ElementWidgetPtr &view : getElementList()) {
        registerDateTicker(view);
    }
}

void LabelEditorConfigController::refreshSystemDateElements(qint64 milliseconds)
{
    for (const ElementWidgetPtr &view : getElementList()) {
        auto *date = dynamic_cast<DateElementController *>(&view->controller());
        if (date && date->dateConfig()->timeType.isSystem()) {
            date->updateTimeStamp(milliseconds);
        }
    }
}

} // namespace zuno::editor
