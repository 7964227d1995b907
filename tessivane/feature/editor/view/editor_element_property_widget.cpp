/*
 * Shows the settings panel of the primary selection, the last element of EditorBloc's selection
 * list, in a fixed-width white column. The constructor shows the panel for the current state and
 * then listens to the bloc. onState passes a new primary element to show, which deletes the
 * previous panel and builds one through panelFor. headerFor and panelFor classify an element with
 * the same ordered dynamic_cast tests. The column's layout ends in a stretch item, and panels are
 * inserted above it.
 */
#include "feature/editor/view/editor_element_property_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/editor_barcode_element_widget.h"
#include "feature/editor/view/element/editor_icon_element_widget.h"
#include "feature/editor/view/element/editor_image_element_widget.h"
#include "feature/editor/view/element/editor_line_element_widget.h"
#include "feature/editor/view/element/editor_qrcode_element_widget.h"
#include "feature/editor/view/element/editor_shape_element_widget.h"
#include "feature/editor/view/element/editor_table_element_widget.h"
#include "feature/editor/view/element/editor_text_element_widget.h"
#include "feature/editor/view/element/editor_time_element_widget.h"
#include "generated/l10n.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/barcode/barcode_element_widget.h>
#include <zuno_editor/element/date/date_element_config.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/image/image_element_widget.h>
#include <zuno_editor/element/line/line_element_widget.h>
#include <zuno_editor/element/qrcode/qrcode_element_widget.h>
#include <zuno_editor/element/shape/shape_element_widget.h>
#include <zuno_editor/element/table/table_element_widget.h>
#include <zuno_editor/element/text/text_element_widget.h>

#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

constexpr int kPadding = 15;

zuno::editor::ElementWidgetPtr primaryOf(const QList<zuno::editor::ElementWidgetPtr> &selection)
{
    // The last entry is the primary element; an empty selection yields nullptr, which show turns
    // into an empty column.
    return selection.isEmpty() ? nullptr : selection.last();
}

} // namespace

EditorElementPropertyWidget::EditorElementPropertyWidget(zuno::editor::LabelEditorConfigController &controller,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_editorConfigController(controller)
{
    setObjectName(QStringLiteral("editorPropertyColumn"));
    setFixedWidth(kWidth);
    WidgetColors::fillBackground(*this, Qt::white);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 0, kPadding, kPadding);
    column->setSpacing(0);
    // The layout starts with only this stretch; every panel is inserted at index 0, so the stretch
    // stays the last item.
    column->addStretch(1);
    EditorBloc &bloc = read<EditorBloc>(this);
    // Builds the panel for the current selection before listening for changes.
    show(primaryOf(bloc.state().selectElementList));
    bloc.listen(this, [this](const EditorState &previous, const EditorState &current) { onState(previous, current); });
}

EditorElementPropertyWidget::Header EditorElementPropertyWidget::headerFor(const zuno::editor::BaseElementWidget &element)
{
    using namespace zuno::editor;
    const S &s = S::current();
    const BaseElementController &controller = element.controller();
    // Tests run in order and the first match wins: a text view holding a DateElementConfig is
    // titled as time, and an image view whose config has isIcon as icon. panelFor repeats the same
    // order and tests.
    if (dynamic_cast<const TextElementWidget *>(&element)) {
        if (controller.valueAs<DateElementConfig>()) {
            return {QStringLiteral("edit_time_nor.svg"), s.editor_time()};
        }
        return {QStringLiteral("edit_text_nor.svg"), s.editor_text()};
    }
    if (dynamic_cast<const TableElementWidget *>(&element)) {
        return {QStringLiteral("edit_table_nor.svg"), s.editor_table()};
    }
    if (dynamic_cast<const ShapeElementWidget *>(&element)) {
        return {QStringLiteral("edit_shape_nor.svg"), s.editor_shape()};
    }
    if (dynamic_cast<const QRCodeElementWidget *>(&element)) {
        return {QStringLiteral("edit_qrcode_nor.svg"), s.editor_qrcode()};
    }
    if (dynamic_cast<const LineElementWidget *>(&element)) {
        return {QStringLiteral("edit_oline_nor.svg"), s.editor_line()};
    }
    if (dynamic_cast<const ImageElementWidget *>(&element)) {
        const auto image = controller.valueAs<ImageElementConfig>();
        if (image && image->isIcon) {
            return {QStringLiteral("edit_icon_nor.svg"), s.editor_icon()};
        }
        return {QStringLiteral("edit_image_nor.svg"), s.editor_image()};
    }
    if (dynamic_cast<const BarCodeElementWidget *>(&element)) {
        return {QStringLiteral("edit_barcode_nor.svg"), s.editor_barcode()};
    }
    // Any other view gets an empty icon, which show treats as having no panel.
    return {};
}

void EditorElementPropertyWidget::onState(const EditorState &previous, const EditorState &current)
{
    const zuno::editor::ElementWidgetPtr primary = primaryOf(current.selectElementList);
    // A state change that keeps the same primary element, such as a hover or connection-list
    // update, leaves the shown panel in place.
    if (primary == primaryOf(previous.selectElementList) && primary == m_shown) {
        return;
    }
    show(primary);
}

void EditorElementPropertyWidget::show(const zuno::editor::ElementWidgetPtr &element)
{
    // Returns early when the same element is already shown with a panel, or when nothing was and
    // still is selected; a repeated non-null element without a panel goes through and is built
    // again.
    if (element == m_shown && (m_panel != nullptr || !element)) {
        return;
    }
    m_shown = element;
    // Deleting the old panel also removes it from the layout; m_shown is updated first so that the
    // early returns below still record the element.
    delete m_panel;
    m_panel = nullptr;
    if (!element) {
        return;
    }
    const Header header = headerFor(*element);
    // A kind without a header leaves the column empty with no panel.
    if (header.icon.isEmpty()) {
        return;
    }
    // count() - 1 is the trailing stretch, because panels are inserted at index 0.
    auto *box = static_cast<QVBoxLayout *>(layout());
    m_panel = panelFor(*element);
    // A panel scrolls inside the whole height of the column; a stand-in sits at its top.
    box->setStretch(box->count() - 1, m_panel != nullptr ? 0 : 1);
    if (m_panel != nullptr) {
        // The panel takes stretch 1 and the trailing stretch was set to 0, so the panel fills the
        // height of the column.
        box->insertWidget(0, m_panel, 1);
        return;
    }
    // A kind whose panel has not landed yet shows its header and position.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("elementPanel"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new EditorElementTypeWidget(header.icon, header.title, m_panel));
    column->addWidget(new EditorElementPositionBlock(element, m_panel));
    box->insertWidget(0, m_panel);
}

QWidget *EditorElementPropertyWidget::panelFor(const zuno::editor::BaseElementWidget &element)
{
    using namespace zuno::editor;
    const BaseElementController &controller = element.controller();
    LabelEditorConfigController &document = m_editorConfigController;
    if (dynamic_cast<const TextElementWidget *>(&element)) {
        if (controller.valueAs<DateElementConfig>()) {
            // A text view whose value is a DateElementConfig gets the time panel; every other text
            // view gets the text panel.
            return new EditorTimeElementWidget(document, this);
        }
        return new EditorTextElementWidget(document, this);
    }
    if (dynamic_cast<const TableElementWidget *>(&element)) {
        return new EditorTableElementWidget(document, this);
    }
    if (dynamic_cast<const ShapeElementWidget *>(&element)) {
        return new EditorShapeElementWidget(document, this);
    }
    if (dynamic_cast<const QRCodeElementWidget *>(&element)) {
        return new EditorQrcodeElementWidget(document, this);
    }
    if (dynamic_cast<const LineElementWidget *>(&element)) {
        return new EditorLineElementWidget(document, this);
    }
    if (dynamic_cast<const ImageElementWidget *>(&element)) {
        const auto image = controller.valueAs<ImageElementConfig>();
        if (image && image->isIcon) {
            // The icon panel is built without the document controller, unlike every other panel
            // here.
            return new EditorIconElementWidget(this);
        }
        return new EditorImageElementWidget(document, this);
    }
    if (dynamic_cast<const BarCodeElementWidget *>(&element)) {
        return new EditorBarcodeElementWidget(document, this);
    }
    // Reached only by views that none of the tests above match; headerFor gives those an empty
    // icon.
    return nullptr;
}

} // namespace tessivane::editor
