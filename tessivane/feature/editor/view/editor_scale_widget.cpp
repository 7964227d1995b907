/*
 * Provides a floating zoom bar with a reset button, zoom-out and zoom-in buttons, and a slider
 * from 0 to 100 that stands for the canvas scale in percent. Every change, from a button or from
 * the slider, goes through setValue. setValue records the percentage, moves the slider without
 * re-triggering itself and gives the controller value/100 as its scale. The bar starts from the
 * controller's current scale and paints its own rounded white background.
 */
#include "feature/editor/view/editor_scale_widget.h"

#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace tessivane::editor {

namespace {

/// A small icon button of the zoom bar.
SvgIcon *zoomButton(const QString &icon, const char *name, QWidget *parent)
{
    auto *button = new SvgIcon(icon, QSize(16, 16), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EditorScaleWidget::EditorScaleWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_value(int(std::lround(controller.value()->scale * 100)))
{
    setObjectName(QStringLiteral("editorScale"));
    // The fixed size is what CanvasArea uses to pin the bar 20 pixels from the lower right corner.
    setFixedSize(220, 36);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto *fit = zoomButton(QStringLiteral("editor_scale_1_1.svg"), "standardZoom", this);
    tessivane::onTap(fit, [this] { standard(); });
    row->addWidget(fit);
    auto *separator = new QWidget(this);
    separator->setFixedSize(1, 14);
    WidgetColors::fillBackground(*separator, WidgetColors::border());
    row->addWidget(separator);
    auto *out = zoomButton(QStringLiteral("editor_scale_down.svg"), "zoomOut", this);
    tessivane::onTap(out, [this] { zoomOut(); });
    row->addWidget(out);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setValue(m_value);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #DCDFE6; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #003591; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0; border-radius: 6px;"
        " background: white; border: 2px solid #003591; }"));
    // Slider drags reach the controller through the same setValue as the buttons.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { setValue(value); });
    row->addWidget(m_slider, 1);
    auto *in = zoomButton(QStringLiteral("editor_scale_up.svg"), "zoomIn", this);
    tessivane::onTap(in, [this] { zoomIn(); });
    row->addWidget(in);
}

void EditorScaleWidget::setValue(int value)
{
    m_value = value;
    {
        // The blocker stops a button press from making the slider emit valueChanged and run
        // setValue a second time.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(value);
    }
    m_controller.updateEditorScale(value / 100.0);
}

void EditorScaleWidget::standard()
{
    setValue(kStandard);
}

void EditorScaleWidget::zoomOut()
{
    // Clamped to the slider's range: from 0, zooming out stays at 0, and from 100, zooming in
    // stays at 100.
    setValue(std::max(m_value - 1, 0));
}

void EditorScaleWidget::zoomIn()
{
    setValue(std::min(m_value + 1, 100));
}

void EditorScaleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(WidgetColors::border(), 1));
    painter.setBrush(Qt::white);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the border is drawn fully
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace tessivane::editor
