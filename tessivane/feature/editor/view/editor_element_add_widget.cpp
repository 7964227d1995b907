/*
 * Builds the element palette: a two-column grid of tiles from tiles(), each press routed to press
 * with the tile's type and the global press point. Text, date, barcode and table elements are
 * added at once. QR code and image additions are coroutines handed to startAdding, which logs a
 * failure instead of letting it escape. Shapes and lines open a choice pop-up whose rows add the
 * chosen kind, and icons open a picker dialog that adds the picked icon as an image. Each deferred
 * addition holds the controller through a guarded pointer, so a choice made after the controller
 * is gone adds nothing.
 */
#include "feature/editor/view/editor_element_add_widget.h"

#include "common/text_style_builder.h"
#include "feature/editor/view/common/editor_choice_popup.h"
#include "feature/editor/view/common/editor_element_icon_select_dialog.h"
#include "generated/l10n.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <qcoro/qcorotask.h>

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

using zuno::editor::LabelEditorConfigController;
using zuno::editor::LineDirection;
using zuno::editor::ShapeType;

// Each tile's fixed size in pixels; the corner arrow sits 12 pixels in from its lower right.
constexpr int kTileWidth = 68;
constexpr int kTileHeight = 64;

/// The packaged picture a new image element shows until the user picks one.
const QString kDefaultImage = QStringLiteral("assets/mac/icon_image_def.png");

/// Whether a tile's press leads to a further choice (it shows the corner arrow on hover).
bool leadsToChoice(EditorElementType type)
{
    return type == EditorElementType::ShapeType || type == EditorElementType::IconType
           || type == EditorElementType::LineType;
}

/// One palette tile: icon over text, a light ground while the pointer is on it.
class ElementTile final : public QWidget
{
public:
    // The choice flag is fixed at construction from the tile's type; the press callback receives
    // the global position.
    ElementTile(const EditorElementModel &model, std::function<void(const QPoint &)> onPress, QWidget *parent)
        : QWidget(parent)
        , m_choice(leadsToChoice(model.type))
        , m_onPress(std::move(onPress))
    {
        setFixedSize(kTileWidth, kTileHeight);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 10, 0, 8);
        column->setSpacing(6);
        auto *icon = new SvgIcon(model.icon, QSize(24, 24), this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto *text = new QLabel(model.text, this);
        text->setObjectName(QStringLiteral("text"));
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(text);
        column->addWidget(text);
        m_arrow = new SvgIcon(QStringLiteral("right_bottom_arrow.svg"), QSize(8, 8), this);
        m_arrow->setObjectName(QStringLiteral("choiceArrow"));
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_arrow->move(kTileWidth - 12, kTileHeight - 12);
        m_arrow->hide();
    }

    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        // The corner arrow shows only while the tile is hovered, and only on tiles that lead to a
        // further choice.
        m_arrow->setVisible(hovered && m_choice);
        update();
    }

protected:
    void enterEvent(QEnterEvent *) override { setHovered(true); }
    void leaveEvent(QEvent *) override { setHovered(false); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            // The global position is passed on so pop-ups can be placed level with the press.
            m_onPress(event->globalPosition().toPoint());
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        // When not hovered, the tile paints nothing and the palette's white shows through.
        if (!m_hovered) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetColors::selected());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    bool m_choice;
    bool m_hovered = false;
    SvgIcon *m_arrow = nullptr;
    std::function<void(const QPoint &)> m_onPress;
};

/// Waits for an element that needs a picture first; a picture that cannot be loaded adds nothing.
QCoro::Task<> finishAdding(QCoro::Task<> adding)
{
    // Only std::exception failures are logged; the wrapping task completes either way.
    try {
        co_await std::move(adding);
    } catch (const std::exception &e) {
        qWarning("An element could not be added: %s", e.what());
    }
}

/// Starts adding an element that needs a picture, followed for as long as `context` lives.
void startAdding(QCoro::Task<> adding, QObject *context)
{
    // The empty continuation makes the coroutine be followed; it does not run if context is
    // destroyed first.
    QCoro::connect(finishAdding(std::move(adding)), context, [] {});
}

} // namespace

QList<EditorElementModel> EditorElementAddWidget::tiles()
{
    const S &s = S::current();
    // tile(type) finds a tile by the type's integer value, so it returns the right tile only while
    // this order follows the enum's values.
    return {
        {s.editor_text(), QStringLiteral("edit_text_nor.svg"), EditorElementType::LabelType},
        {s.editor_time(), QStringLiteral("edit_time_nor.svg"), EditorElementType::TimeType},
        {s.editor_barcode(), QStringLiteral("edit_barcode_nor.svg"), EditorElementType::BarcodeType},
        {s.editor_qrcode(), QStringLiteral("edit_qrcode_nor.svg"), EditorElementType::QrcodeType},
        {s.editor_image(), QStringLiteral("edit_image_nor.svg"), EditorElementType::ImageType},
        {s.editor_shape(), QStringLiteral("edit_shape_nor.svg"), EditorElementType::ShapeType},
        {s.editor_icon(), QStringLiteral("edit_icon_nor.svg"), EditorElementType::IconType},
        {s.editor_line(), QStringLiteral("edit_oline_nor.svg"), EditorElementType::LineType},
        {s.editor_table(), QStringLiteral("edit_table_nor.svg"), EditorElementType::TableType},
    };
}

EditorElementAddWidget::EditorElementAddWidget(LabelEditorConfigController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("editorPalette"));
    setFixedWidth(kWidth);
    WidgetColors::fillBackground(*this, Qt::white);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(18);
    auto *logo = new SvgIcon(QStringLiteral("zuno_logo.svg"), QSize(120, 32), this);
    logo->setObjectName(QStringLiteral("logo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<EditorElementModel> models = tiles();
    for (int i = 0; i < models.size(); ++i) {
        const EditorElementType type = models[i].type;
        // Each tile captures its type by value, so its press knows which element to add.
        auto *tile = new ElementTile(models[i], [this, type](const QPoint &at) { press(type, at); }, this);
        // The object name is the icon's file name without its extension, for example
        // edit_text_nor.
        tile->setObjectName(models[i].icon.section(u'.', 0, 0));
        // The nine tiles fill rows 0 to 4 two abreast; the ninth, the table, sits alone at row 4,
        // column 0.
        grid->addWidget(tile, i / 2, i % 2);
        m_tiles.append(tile);
    }
    column->addLayout(grid);
    column->addStretch();
}

QWidget *EditorElementAddWidget::tile(EditorElementType type) const
{
    // QList::value gives nullptr for a position with no tile.
    return m_tiles.value(int(type));
}

void EditorElementAddWidget::press(EditorElementType type, const QPoint &anchor)
{
    const S &s = S::current();
    // Pop-up rows and the icon dialog may call back later; this guard makes them do nothing once
    // the controller is deleted.
    QPointer<LabelEditorConfigController> controller(&m_controller);
    // Pop-ups open at the palette's right edge, level with the press.
    const QPoint popupAt(mapToGlobal(QPoint(width(), 0)).x(), anchor.y());
    // adding wraps an action on the controller into a no-argument callback that checks the guard
    // when it is called, not when it is built.
    const auto adding = [controller](auto add) {
        return [controller, add] {
            if (controller) {
                add(*controller);
            }
        };
    };
    switch (type) {
    case EditorElementType::LabelType:
        m_controller.addTextElement();
        break;
    case EditorElementType::TimeType:
        m_controller.addDateElement();
        break;
    case EditorElementType::BarcodeType:
        m_controller.addBarCodeElement();
        break;
    case EditorElementType::QrcodeType:
        // These two return tasks, which may fail while a picture loads; startAdding follows them
        // for as long as the palette lives.
        startAdding(m_controller.addQRCodeElement(), this);
        break;
    case EditorElementType::ImageType:
        // This passes false and the default picture, whereas the icon case passes true, no default
        // and the picked address.
        startAdding(m_controller.addImageElement(false, kDefaultImage), this);
        break;
    case EditorElementType::TableType:
        m_controller.addTableElement();
        break;
    case EditorElementType::ShapeType: {
        QList<EditorChoiceRow> rows;
        const std::pair<QString, ShapeType> shapes[] = {
            {s.shape_rect(), ShapeType::Rect},       {s.shape_round_rect(), ShapeType::RoundRect},
            {s.shape_rhombus(), ShapeType::Rhombus}, {s.shape_oval(), ShapeType::Oval},
            {s.shape_triangle(), ShapeType::Triangle}, {s.shape_fill_rect(), ShapeType::FillRect},
        };
        const QString icons[] = {QStringLiteral("shape_rect.svg"),     QStringLiteral("shape_round_rect.svg"),
                                 QStringLiteral("shape_rhombus.svg"),  QStringLiteral("shape_oval.svg"),
                                 QStringLiteral("shape_triangle.svg"), QStringLiteral("shape_fill_rect.svg")};
        // The shapes and icons arrays are paired by position, six entries each.
        for (int i = 0; i < 6; ++i) {
            const ShapeType shape = shapes[i].second;
            rows.append({icons[i], shapes[i].first,
                         adding([shape](LabelEditorConfigController &c) { c.addShapeElement(shape); })});
        }
        showEditorChoicePopup(this, popupAt, rows, QStringLiteral("shapePopup"));
        break;
    }
    case EditorElementType::LineType: {
        QList<EditorChoiceRow> rows;
        const std::tuple<QString, QString, LineDirection> lines[] = {
            {QStringLiteral("edit_oline_nor.svg"), s.editor_slanting_left_line(), LineDirection::LeanInLeft},
            {QStringLiteral("edit_right_line_nor.svg"), s.editor_slanting_right_line(), LineDirection::LeanInRight},
            {QStringLiteral("edit_hor_line_nor.svg"), s.editor_horizontal_line(), LineDirection::Horizontal},
            {QStringLiteral("edit_ver_line_nor.svg"), s.editor_vertical_line(), LineDirection::Vertical},
        };
        for (const auto &[icon, text, direction] : lines) {
            // The direction is copied out of the structured binding so the lambda captures a plain
            // variable, since capturing structured bindings is not allowed before C++20.
            const LineDirection d = direction;
            rows.append({icon, text, adding([d](LabelEditorConfigController &c) { c.addLineElement(d); })});
        }
        showEditorChoicePopup(this, popupAt, rows, QStringLiteral("linePopup"));
        break;
    }
    case EditorElementType::IconType:
        EditorElementIconSelectDialog([controller](const QString &url) {
            if (controller) {
                // The addition is followed for as long as the controller lives, not the palette;
                // the dialog is shown from the icon tile.
                startAdding(controller->addImageElement(true, {}, url), controller);
            }
        }).show(tile(type));
        break;
    }
}

} // namespace tessivane::editor
