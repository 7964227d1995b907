/*
 * Builds the picture panel and routes its buttons: adding a local picture becomes a bloc event, a
 * cloud picture opens a dialog, and the proportion flag and the fit go to the editor controller.
 * primary finds the last-selected element as a picture, and refresh copies its proportion flag
 * into the check row; refresh runs at construction, after a toggle and on selection changes. The
 * fit runs as a coroutine whose failure is shown as a toast while the panel still exists.
 */
#include "feature/editor/view/element/editor_image_element_widget.h"

#include "common/provider.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/common/editor_element_image_cloud_dialog.h"
#include "feature/editor/view/common/editor_element_position_widget.h"
#include "feature/editor/view/common/editor_element_rotate_widget.h"
#include "widget/editor_element_type_widget.h"
#include "feature/editor/view/element/element_panel_kit.h"
#include "generated/l10n.h"
#include "widget/button_line_widget.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/image/image_element_config.h>
#include <zuno_editor/element/image/image_element_controller.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

// Width of the local and cloud picture buttons.
constexpr int kImageButtonWidth = 185;

/// Waits for the fit of the pictures; one that cannot be drawn again is told to the user.
QCoro::Task<> finishImageFit(QCoro::Task<> fitting, QPointer<QWidget> context)
{
    try {
        // A failed fit arrives here as an exception thrown out of the awaited task.
        co_await std::move(fitting);
    } catch (const std::exception &e) {
        // The panel may have been destroyed while the fit ran; QPointer is null then and no toast
        // is shown.
        if (context) {
            ToastHolder::error(QString::fromUtf8(e.what()), context);
        }
    }
}

} // namespace

EditorImageElementWidget::EditorImageElementWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("imagePanel"));
    const S &s = S::current();
    EditorBloc &bloc = read<EditorBloc>(this);
    const ElementWidgetPtr shown = bloc.state().selectElement();

    QVBoxLayout *column = ElementPanelKit::scrollColumn(this);
    m_content = column->parentWidget();
    const auto add = ElementPanelKit::rowAdder(column);
    add(new EditorElementTypeWidget(QStringLiteral("edit_image_nor.svg"), s.editor_image(), m_content));
    add(ElementPanelKit::divider(m_content));

    m_local = new ButtonLineWidget(s.add_local_image(), [this] { addLocalImage(); }, kImageButtonWidth,
                                   ElementPanelKit::kFieldHeight, 10, WidgetColors::primary(), m_content);
    m_local->setObjectName(QStringLiteral("addLocalImage"));
    add(m_local);
    m_cloud = new ButtonLineWidget(s.add_cloud_image(), [this] { openCloudImages(); }, kImageButtonWidth,
                                   ElementPanelKit::kFieldHeight, 10, WidgetColors::primary(), m_content);
    m_cloud->setObjectName(QStringLiteral("addCloudImage"));
    add(m_cloud);

    if (shown) {
        add(new EditorElementRotateWidget(shown, m_content));
    }

    auto *ratioAndFit = new QWidget(m_content);
    auto *line = new QHBoxLayout(ratioAndFit);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The check row only calls toggleRatioScale; its checked state is set by refresh.
    m_ratio = new PanelCheckRow(s.proportion_scale(), [this] { toggleRatioScale(); }, ratioAndFit);
    m_ratio->setObjectName(QStringLiteral("ratioScale"));
    line->addWidget(m_ratio, 1);
    m_fit = new ButtonLineWidget(s.fit_canvas(), [this] { fitCanvas(); }, ElementPanelKit::kHalfWidth,
                                 ElementPanelKit::kFieldHeight, 10, WidgetColors::grey(), ratioAndFit);
    m_fit->setObjectName(QStringLiteral("fitCanvas"));
    line->addWidget(m_fit, 0, Qt::AlignVCenter);
    add(ratioAndFit);

    ElementPanelKit::addPositionRows(add, shown, m_content);

    refresh();
    // Selection and controller changes rerun refresh so the check row follows the newly selected
    // picture.
    ElementPanelKit::followSelection(bloc, m_controller, this, [this] { refresh(); });
}

EditorImageElementWidget::~EditorImageElementWidget() = default;

QSize EditorImageElementWidget::sizeHint() const
{
    return QSize(ElementPanelKit::kColumnWidth, m_content->sizeHint().height());
}

zuno::editor::ImageElementController *EditorImageElementWidget::primary() const
{
    // The last-selected element, cast to a picture controller; null when nothing or something else
    // is selected.
    const ElementWidgetPtr element = read<EditorBloc>(this).state().selectElement();
    return element ? dynamic_cast<zuno::editor::ImageElementController *>(&element->controller())
                   : nullptr;
}

void EditorImageElementWidget::refresh()
{
    const zuno::editor::ImageElementController *image = primary();
    const auto config = image ? image->valueAs<zuno::editor::ImageElementConfig>() : nullptr;
    // Without a picture the check row keeps its last state.
    if (config) {
        m_ratio->setChecked(config->isRatioScale);
    }
}

void EditorImageElementWidget::addLocalImage()
{
    read<EditorBloc>(this).add(EditorAddLocalImageEvent{});
}

void EditorImageElementWidget::openCloudImages()
{
    // The dialog is shown next to the cloud button.
    EditorElementImageCloudDialog().show(m_cloud);
}

void EditorImageElementWidget::toggleRatioScale()
{
    const zuno::editor::ImageElementController *image = primary();
    const auto config = image ? image->valueAs<zuno::editor::ImageElementConfig>() : nullptr;
    if (!config) {
        return;
    }
    // Sends the inverse of the primary picture's flag, then rereads it into the check row.
    m_controller.updateImageElementIsRatioScale(!config->isRatioScale);
    refresh();
}

void EditorImageElementWidget::fitCanvas()
{
    if (!primary()) {
        return;
    }
    // The task is tied to this widget through QCoro::connect; any error is handled inside
    // finishImageFit, so the callback is empty.
    QCoro::connect(finishImageFit(m_controller.updateImageElementFitCanvas(), QPointer<QWidget>(this)), this, [] {});
}

} // namespace tessivane::editor
