/*
 * Builds the QR code panel: header, data sources, a code type picker and an error correction level
 * picker, followed by the position rows. Each picker opens a list dialog marked with the primary
 * code's current row, and the picked index goes to chooseType or chooseLevel. These check the
 * index, send the value to the editor controller and call refresh. refresh rereads the primary
 * code and rewrites both captions, showing the level block only for QR codes; it also runs when
 * the selection changes.
 */
#include "feature/editor/view/element/editor_qrcode_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_data_source_element_widget.h"
#include "widget/editor_combo_box_dialog.h"
#include "widget/editor_element_combo_box_widget.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/element_panel_kit.h"
#include "generated/l10n.h"
#include "model/data/resource_data.h"
#include "widget/overlay_dialog.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/qrcode/qrcode_element_config.h>
#include <zuno_editor/element/qrcode/qrcode_element_controller.h>

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// Linear search of the type list; -1 when the type is not listed.
int qrcodeTypeRow(zuno::editor::QRCodeType type)
{
    const auto &rows = ResourceData::qrcodeTypeList();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).qrCodeType == type) {
            return i;
        }
    }
    return -1;
}

// Same search over the error level list.
int qrcodeLevelRow(zuno::editor::QRCodeErrorLevel level)
{
    const auto &rows = ResourceData::errorLevelList();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).errorLevel == level) {
            return i;
        }
    }
    return -1;
}

} // namespace

EditorQrcodeElementWidget::EditorQrcodeElementWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("qrcodePanel"));
    const S &s = S::current();
    EditorBloc &bloc = read<EditorBloc>(this);
    const ElementWidgetPtr shown = bloc.state().selectElement();

    QVBoxLayout *column = ElementPanelKit::scrollColumn(this);
    m_content = column->parentWidget();
    const auto add = ElementPanelKit::rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_qrcode_nor.svg"), s.editor_qrcode(), m_content));
    add(ElementPanelKit::divider(m_content));
    // The data sources of the code go here.
    auto *sources = new QWidget(m_content);
    sources->setObjectName(QStringLiteral("dataSourceSlot"));
    auto *sourcesLayout = new QVBoxLayout(sources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->addWidget(new EditorDataSourceElementWidget(controller, bloc, sources));
    add(sources);
    add(ElementPanelKit::divider(m_content));

    const QSize comboSize = EditorElementComboBoxWidget::kPanelSize;
    m_type = new EditorElementComboBoxWidget(comboSize, QString(), [this](QMouseEvent *) {
        const auto code = primary();
        // -1 marks no row when the selection is not a QR code element.
        const int current = code ? qrcodeTypeRow(code->valueAs<zuno::editor::QRCodeElementConfig>()->qrCodeType) : -1;
        EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), current,
                             EditorComboBoxDialog::rowsOf(ResourceData::qrcodeTypeList()),
                             [this](int position) { chooseType(position); })
            .show(m_type);
    });
    m_type->setObjectName(QStringLiteral("qrcodeType"));
    add(ElementPanelKit::titled(s.barcode_type(), m_type, m_content));

    m_level = new EditorElementComboBoxWidget(comboSize, QString(), [this](QMouseEvent *) {
        const auto code = primary();
        const int current = code ? qrcodeLevelRow(code->valueAs<zuno::editor::QRCodeElementConfig>()->errorCorrectLevel) : -1;
        EditorComboBoxDialog(OverlayDialog::newTag(), EditorElementComboBoxWidget::kPanelSize.width(), current,
                             EditorComboBoxDialog::rowsOf(ResourceData::errorLevelList()),
                             [this](int position) { chooseLevel(position); })
            .show(m_level);
    });
    m_level->setObjectName(QStringLiteral("errorLevel"));
    // Kept so that refresh can hide the whole titled block, not just the picker.
    m_levelBlock = ElementPanelKit::titled(s.barcode_correction(), m_level, m_content);
    add(m_levelBlock);

    ElementPanelKit::addPositionRows(add, shown, m_content);

    // Fills the captions once, then on every selection change.
    refresh();
    ElementPanelKit::followSelection(bloc, m_controller, this, [this] { refresh(); });
}

EditorQrcodeElementWidget::~EditorQrcodeElementWidget() = default;

QSize EditorQrcodeElementWidget::sizeHint() const
{
    return QSize(ElementPanelKit::kColumnWidth, m_content->sizeHint().height());
}

zuno::editor::QRCodeElementController *EditorQrcodeElementWidget::primary() const
{
    // The last-selected element, cast to a QR code controller; null otherwise.
    const ElementWidgetPtr element = read<EditorBloc>(this).state().selectElement();
    return element ? dynamic_cast<zuno::editor::QRCodeElementController *>(&element->controller())
                   : nullptr;
}

void EditorQrcodeElementWidget::refresh()
{
    const zuno::editor::QRCodeElementController *code = primary();
    const auto config = code ? code->valueAs<zuno::editor::QRCodeElementConfig>() : nullptr;
    // Without a QR code selected the captions keep their last text.
    if (!config) {
        return;
    }
    // An unlisted type or level gives row -1, and value(-1) yields an empty caption.
    m_type->setText(ResourceData::qrcodeTypeList().value(qrcodeTypeRow(config->qrCodeType)).name);
    m_level->setText(ResourceData::errorLevelList().value(qrcodeLevelRow(config->errorCorrectLevel)).name);
    // The level means something for QR codes only.
    m_levelBlock->setVisible(config->qrCodeType == zuno::editor::QRCodeType::QrCode);
}

void EditorQrcodeElementWidget::chooseType(int position)
{
    const auto &rows = ResourceData::qrcodeTypeList();
    // A missing code or an index outside the list is ignored.
    if (!primary() || position < 0 || position >= rows.size()) {
        return;
    }
    m_controller.updateQrCodeElementQRCodeType(rows.at(position).qrCodeType);
    // Refreshed so that the level block appears or hides with the new type.
    refresh();
}

void EditorQrcodeElementWidget::chooseLevel(int position)
{
    const auto &rows = ResourceData::errorLevelList();
    // Same guard as chooseType.
    if (!primary() || position < 0 || position >= rows.size()) {
        return;
    }
    m_controller.updateQrCodeElementErrorCorrectLevel(rows.at(position).errorLevel);
    refresh();
}

} // namespace tessivane::editor
