/*
 * Builds the barcode property panel as one scrolling column of rows and keeps it in step with the
 * selected barcode. Each picker opens a list dialog whose chosen row goes to chooseType,
 * choosePosition or chooseAlign. Each of those checks the row, passes the new value to the editor
 * controller and then calls refresh. refresh reads the primary barcode again through primary and
 * rewrites the captions, the scan hint, the font size and the alignment marks from its
 * configuration; it also runs when the selection changes. Typed font sizes arrive through
 * onFontSize, which converts quarter millimetres back for the controller.
 */
#include "feature/editor/view/element/editor_barcode_element_widget.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "feature/editor/view/common/editor_element_rotate_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/common/editor_font_dialog.h"
#include "widget/editor_picker_row.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/input_count_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_config.h>
#include <zuno_editor/public/barcode_utils.h>
#include <zuno_editor/utils/text_content_utils.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// Decimal places used both to show the font size and, in onFontSize, to decide whether the typed
// size differs from the shown one.
constexpr int kBarcodeFontSizeDecimals = 1;

/// One segment of the barcode text alignment row: its caption, bold in the accent colour while
/// it is the barcode's alignment.
class BarcodeAlignSegment final : public QWidget
{
public:
    // marked is asked on every paint rather than stored, so a repaint is enough to show a changed
    // alignment; onTap runs on a completed left click.
    BarcodeAlignSegment(QString caption, std::function<bool()> marked, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_caption(std::move(caption))
        , m_marked(std::move(marked))
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_caption);
        // Two pixels under a field's height, matching the row's 1-pixel margins above and below
        // the segments.
        setMinimumHeight(ElementPanelKit::kFieldHeight - 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Asked once, so the weight and the colour of one paint always agree.
        const bool marked = m_marked();
        QPainter painter(this);
        painter.setFont(TextStyleBuilder::instance()
                            .build(10, {.fontWeight = marked ? QFont::Bold : QFont::Normal})
                            .font(font()));
        painter.setPen(marked ? WidgetColors::primary() : WidgetColors::grey());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must land inside the segment, so pressing and then dragging off it picks
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    QString m_caption;
    std::function<bool()> m_marked;
    std::function<void()> m_onTap;
};

// Linear search for the first row whose member equals value. It gives -1 when none matches, which
// QList::value later turns into a default row with an empty caption.
template<typename Model, typename Value>
int barcodeRowOf(const QList<Model> &rows, Value Model::*member, const Value &value)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).*member == value) {
            return i;
        }
    }
    return -1;
}

} // namespace

EditorBarcodeElementWidget::EditorBarcodeElementWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_canvasRatio(controller.getCanvasRatio())
{
    setObjectName(QStringLiteral("barcodePanel"));
    const S &s = S::current();
    // Made before the rows because the font size field is built around it, and listen attaches to
    // it at the end.
    m_fontSize = new InputValueNotifier(QString(), this);
    EditorBloc &bloc = read<EditorBloc>(this);
    // The selection at construction is handed to the rotate and position rows; the panel's own
    // fields reread the selection through primary each time.
    const ElementWidgetPtr shown = bloc.state().selectElement();

    QVBoxLayout *column = ElementPanelKit::scrollColumn(this);
    // The widget inside the scroll area; sizeHint takes its height from it.
    m_content = column->parentWidget();
    const auto add = ElementPanelKit::rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_barcode_nor.svg"), s.editor_barcode(), m_content));
    add(ElementPanelKit::divider(m_content));
    // The data sources of the barcode go here.
    auto *sources = new QWidget(m_content);
    sources->setObjectName(QStringLiteral("dataSourceSlot"));
    auto *sourcesLayout = new QVBoxLayout(sources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->addWidget(new EditorDataSourceElementWidget(controller, bloc, sources));
    add(sources);
    add(ElementPanelKit::divider(m_content));

    const QSize comboSize = EditorElementComboBoxWidget::kPanelSize;
    // The dialog opens with the primary barcode's symbology marked, or with no row marked (-1)
    // when the selection is not a barcode; the picked index goes to chooseType.
    m_type = new EditorElementComboBoxWidget(comboSize, QString(), [this](QMouseEvent *) {
        const auto barcode = primary();
        const auto &rows = ResourceData::barCodeTypeList();
        const int current = barcode ? barcodeRowOf(rows, &BarCodeTypeComboBoxModel::barCodeType,
                                                 barcode->valueAs<zuno::editor::BarCodeElementConfig>()->barCodeType)
                                    : -1;
        EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), current,
                             EditorComboBoxDialog::rowsOf(rows), [this](int position) { chooseType(position); })
            .show(m_type);
    });
    m_type->setObjectName(QStringLiteral("barcodeType"));
    add(ElementPanelKit::titled(s.barcode_type(), m_type, m_content));
    // Starts hidden; refresh shows it only when the width check reports a needed width.
    m_scanHint = new QLabel(m_content);
    m_scanHint->setObjectName(QStringLiteral("scanHint"));
    m_scanHint->setWordWrap(true);
    m_scanHint->setFont(TextStyleBuilder::instance().build(11).font(m_scanHint->font()));
    QPalette hintColours = m_scanHint->palette();
    hintColours.setColor(QPalette::WindowText, WidgetColors::danger());
    m_scanHint->setPalette(hintColours);
    m_scanHint->setFixedWidth(EditorElementComboBoxWidget::kPanelSize.width());
    m_scanHint->hide();
    add(m_scanHint);

    m_position = new EditorElementComboBoxWidget(comboSize, QString(), [this](QMouseEvent *) {
        const auto barcode = primary();
        // The current row is -1 when nothing barcode-like is selected; the picked index goes to
        // choosePosition.
        const auto rows = ResourceData::positionList();
        const int current = barcode ? barcodeRowOf(rows, &PositionComboBoxModel::positionType,
                                                 barcode->valueAs<zuno::editor::BarCodeElementConfig>()->textPositionType)
                                    : -1;
        EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), current,
                             EditorComboBoxDialog::rowsOf(rows), [this](int position) { choosePosition(position); })
            .show(m_position);
    });
    m_position->setObjectName(QStringLiteral("textPosition"));
    add(ElementPanelKit::titled(s.data_position(), m_position, m_content));

    m_font = new EditorElementComboBoxWidget(comboSize, QString(), [this](QMouseEvent *) {
        const auto barcode = primary();
        EditorBloc &editor = read<EditorBloc>(this);
        // Unlike the other pickers, the chosen font goes to the bloc as an event with its index
        // into the editor's font list, not straight to the controller.
        EditorFontDialog(OverlayDialog::newTag(),
                         barcode
                             ? barcode->valueAs<zuno::editor::BarCodeElementConfig>()->fontFamily
                             : QString(),
                         editor.state().fontList,
                         [this](int position) {
                             read<EditorBloc>(this).add(EditorFontDataChangeEvent{position});
                         })
            .show(m_font);
    });
    m_font->setObjectName(QStringLiteral("fontFamily"));
    add(ElementPanelKit::titled(s.font_family(), m_font, m_content));

    // Stepped only: the size cannot be typed.
    m_fontSizeField = new InputCountWidget(QSize(ElementPanelKit::kHalfWidth, ElementPanelKit::kFieldHeight), QString(),
                                           true, InputType::FontSize, m_fontSize, QString(), true, m_content);
    m_fontSizeField->setObjectName(QStringLiteral("fontSize"));
    add(ElementPanelKit::titled(s.font_size(), m_fontSizeField, m_content));

    // With nothing selected, no rotate row is added.
    if (shown) {
        add(new EditorElementRotateWidget(shown, m_content));
    }

    m_alignRow = new EditorPickerRow(m_content);
    m_alignRow->setObjectName(QStringLiteral("textAlign"));
    m_alignRow->setFixedSize(EditorElementComboBoxWidget::kPanelSize);
    auto *segments = new QHBoxLayout(m_alignRow);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    const auto alignRows = ResourceData::barcodeTextAlignList();
    // Each segment captures its index for chooseAlign and its align type for the mark test, so
    // segment i and row i of barcodeTextAlignList always refer to the same alignment.
    for (int i = 0; i < alignRows.size(); ++i) {
        const zuno::editor::TextAlignType type = alignRows.at(i).alignType;
        auto *segment = new BarcodeAlignSegment(
            alignRows.at(i).name,
            [this, type] {
                const auto barcode = primary();
                return barcode
                       && barcode->valueAs<zuno::editor::BarCodeElementConfig>()->alignType == type;
            },
            [this, i] { chooseAlign(i); },
            m_alignRow);
        segment->setObjectName(QStringLiteral("align%1").arg(i));
        m_alignSegments.append(segment);
        segments->addWidget(segment, 1);
    }
    add(m_alignRow);

    ElementPanelKit::addPositionRows(add, shown, m_content);

    // Filled before listen attaches, so writing the initial font size does not come back through
    // onFontSize.
    refresh();
    ElementPanelKit::listen(m_fontSize, m_guard, this, [this](const QString &text) { onFontSize(text); });
    // Besides selection changes, a test comparing the font lists of the previous and current
    // editor states is passed in.
    ElementPanelKit::followSelection(bloc, m_controller, this, [this] { refresh(); },
                                     [](const EditorState &previous, const EditorState &current) {
                                         return previous.fontList != current.fontList;
                                     });
}

EditorBarcodeElementWidget::~EditorBarcodeElementWidget() = default;

QSize EditorBarcodeElementWidget::sizeHint() const
{
    // The width is the fixed panel column; the height follows the content inside the scroll area.
    return QSize(ElementPanelKit::kColumnWidth, m_content->sizeHint().height());
}

zuno::editor::BarCodeConfigController *EditorBarcodeElementWidget::primary() const
{
    // The last-selected element, cast to a barcode controller; null when nothing is selected or
    // the element is of another kind.
    const ElementWidgetPtr element = read<EditorBloc>(this).state().selectElement();
    return element ? dynamic_cast<zuno::editor::BarCodeConfigController *>(&element->controller())
                   : nullptr;
}

void EditorBarcodeElementWidget::refresh()
{
    const zuno::editor::BarCodeConfigController *barcode = primary();
    const auto config = barcode ? barcode->valueAs<zuno::editor::BarCodeElementConfig>() : nullptr;
    // When the primary is not a barcode nothing is rewritten, so the fields keep their last
    // values.
    if (!config) {
        return;
    }
    // The returned guard lives until refresh ends, covering every field written below; the same
    // guard object was given to listen.
    const auto guard = m_guard.load();
    const auto &types = ResourceData::barCodeTypeList();
    // A symbology not in the list gives row -1, and value(-1) yields an empty caption.
    m_type->setText(types.value(barcodeRowOf(types, &BarCodeTypeComboBoxModel::barCodeType, config->barCodeType)).name);
    const auto positions = ResourceData::positionList();
    m_position->setText(
        positions.value(barcodeRowOf(positions, &PositionComboBoxModel::positionType, config->textPositionType)).name);
    m_font->setText(config->fontFamily);
    // Judged at the resolution the canvas lays symbols out for, which is what prints.
    const auto needed = zuno::editor::BarcodeUtils::tooNarrowToScan(*config, m_controller.getCanvasRatio(),
                                                                    zuno::editor::defaultSymbolDpi);
    // needed holds the width the barcode must reach; the message names the barcode's content and
    // that width with one decimal.
    m_scanHint->setText(needed ? S::current().barcode_too_narrow(zuno::editor::TextContentUtils::getElementContent(*config),
                                                                 QString::number(*needed, 'f', 1))
                               : QString());
    m_scanHint->setVisible(needed.has_value());
    // Converted with the ratio captured at construction, while the width check above asks the
    // controller for the current ratio.
    m_fontSize->setValue(ElementPanelKit::fieldText(ElementPanelKit::fontSizeToQuarterMm(config->fontSize, m_canvasRatio),
                                                    kBarcodeFontSizeDecimals));
    m_fontSizeField->setRefreshKey(config->key.toString());
    m_alignRow->update();
    // Segments read their mark at paint time, so asking each one to repaint moves the highlight.
    for (QWidget *segment : std::as_const(m_alignSegments)) {
        segment->update();
    }
}

void EditorBarcodeElementWidget::onFontSize(const QString &text)
{
    const zuno::editor::BarCodeConfigController *barcode = primary();
    const auto config = barcode ? barcode->valueAs<zuno::editor::BarCodeElementConfig>() : nullptr;
    if (!config) {
        return;
    }
    const double shown = ElementPanelKit::fontSizeToQuarterMm(config->fontSize, m_canvasRatio);
    // Only when changedValue yields a value is it converted back through the same ratio and sent.
    // A typed text equal to the shown size at one decimal, such as "12.0" against 12.0, sends
    // nothing.
    if (const auto value = ElementPanelKit::changedValue(text, shown, kBarcodeFontSizeDecimals)) {
        m_controller.updateBarCodeElementFontSize(ElementPanelKit::quarterMmToFontSize(*value, m_canvasRatio));
    }
}

void EditorBarcodeElementWidget::chooseType(int position)
{
    const zuno::editor::BarCodeConfigController *barcode = primary();
    const auto &rows = ResourceData::barCodeTypeList();
    // A missing barcode or a row outside the list leaves everything unchanged.
    if (!barcode || position < 0 || position >= rows.size()) {
        return;
    }
    const zuno::editor::BarCodeEnumType type = rows.at(position).barCodeType;
    // Only the primary barcode's content is checked; the others take the symbology as it is.
    const QString content = zuno::editor::TextContentUtils::getElementContent(*barcode->value());
    // The toast is shown and the symbology kept when the content cannot be encoded in the chosen
    // type.
    if (!zuno::editor::BarcodeUtils::barcodeEncodingEnabledWithContent(content, type)) {
        ToastHolder::error(S::current().barcode_generate_fail(), this);
        return;
    }
    m_controller.updateBarCodeElementBarCodeType(type);
    // Refreshed so that the caption and the scan hint follow the new symbology.
    refresh();
}

void EditorBarcodeElementWidget::choosePosition(int position)
{
    const auto rows = ResourceData::positionList();
    // Same guard as chooseType, without a content check.
    if (!primary() || position < 0 || position >= rows.size()) {
        return;
    }
    m_controller.updateBarCodeElementTextPositionType(rows.at(position).positionType);
    refresh();
}

void EditorBarcodeElementWidget::chooseAlign(int position)
{
    const auto rows = ResourceData::barcodeTextAlignList();
    // position is a segment index, which matches the row order of barcodeTextAlignList.
    if (!primary() || position < 0 || position >= rows.size()) {
        return;
    }
    m_controller.updateBarCodeElementTextAlignType(rows.at(position).alignType);
    refresh();
}

} // namespace tessivane::editor
