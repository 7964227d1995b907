/*
 * Builds the new-label dialog as an overlay panel whose view drives a shared CreateBloc.
 * CreatePage::show reads the route's bloc from the context, wraps a CreateView in a DialogPanel
 * and shows it under the page's tag. CreateView loads the record into the bloc and its fields,
 * then turns each valid field edit into a bloc event and mirrors each new state back into the
 * fields, the unit picker and the SheetPreview. The preview and its geometry both work in
 * millimetres, converting an inch record's values first. Confirm hands the state's record, renamed
 * from the name field, either to the callback or to the editor route.
 */
#include "feature/create/create_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/create/create_bloc.h"
#include "common/portal_pages.h"
#include "generated/l10n.h"
#include "util/string_util.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/dialog_panel.h"
#include "widget/input_count_widget.h"
#include "widget/input_text_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/overlay_dialog.h"
#include "widget/template_unit_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using namespace create;

// The size shared by every number field and by both buttons.
constexpr QSize kField{115, 25};

// Always three decimals, e.g. 2.5 becomes "2.500" and 0 becomes "0.000".
QString threeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

/// A number text as the fields show it; a text that does not read as a number stays as it is.
QString sizeText(const QString &text)
{
    // For example "100" becomes "100.000", while "abc" is returned unchanged.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? threeDecimals(value) : text;
}

// Plain text keeps a translated caption from being read as rich text; the style comes from the
// shared text style builder at the given size and weight.
QLabel *caption(const QString &text, double size, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(size, {.color = WidgetColors::text(), .fontWeight = weight}).applyTo(label);
    return label;
}

/// The picture of the sheet: the labels of all rows and columns in a box of the label's shape.
class SheetPreview final : public QWidget
{
public:
    // Fixed to the preview area, so the boxes from CreatePage::previewGeometry, which are centred
    // in kPreviewArea, land inside the widget.
    explicit SheetPreview(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("preview"));
        setFixedSize(CreatePage::kPreviewArea);
    }

    // Stores a copy of the record, or none, and schedules a repaint; with none only the background
    // is painted.
    void present(const std::optional<TemplateData> &record)
    {
        m_record = record;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), WidgetColors::pageBackground());
        if (!m_record) {
            return;
        }
        // The box and one label's cell come from the same geometry the page exposes, so the
        // drawing matches previewGeometry.
        const CreatePage::PreviewGeometry geometry = CreatePage::previewGeometry(*m_record);
        painter.fillRect(geometry.box, QColor(0xFFDDE3ECu));
        // Gaps are drawn in millimetres, as previewGeometry uses them; an inch record's gaps pass
        // through StringUtil::inchToMm first.
        const double cs = m_record->templateUnit == TemplateUnit::Inch
                              ? StringUtil::inchToMm(QString::number(m_record->columnSpace)).toDouble()
                              : m_record->columnSpace;
        const double rs = m_record->templateUnit == TemplateUnit::Inch
                              ? StringUtil::inchToMm(QString::number(m_record->rowSpace)).toDouble()
                              : m_record->rowSpace;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(WidgetColors::border(), 1));
        painter.setBrush(Qt::white);
        // Clipping to the box keeps any cell that runs past it from being drawn outside the sheet.
        painter.setClipRect(geometry.box);
        // A row or column count below 1 still draws one cell, matching the same clamp in
        // previewGeometry.
        for (qint64 row = 0; row < std::max<qint64>(1, m_record->row); ++row) {
            for (qint64 column = 0; column < std::max<qint64>(1, m_record->column); ++column) {
                // Each step moves one cell plus one gap, e.g. column 2 starts 2 × (cell width +
                // cs) right of the box's left edge.
                const QPointF topLeft = geometry.box.topLeft()
                                        + QPointF(column * (geometry.cell.width() + cs),
                                                  row * (geometry.cell.height() + rs));
                painter.drawRect(QRectF(topLeft, geometry.cell));
            }
        }
    }

private:
    std::optional<TemplateData> m_record;
};

/// The current unit with a down arrow; a press opens the unit list under it.
class UnitPicker final : public QWidget
{
public:
    // onPress receives this widget so the caller can anchor the unit list under it.
    UnitPicker(std::function<void(QWidget *)> onPress, QWidget *parent)
        : QWidget(parent)
        , m_onPress(std::move(onPress))
    {
        setObjectName(QStringLiteral("unitPicker"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(70, 25);
        setFont(TextStyleBuilder::instance().build(10).font(font()));
    }

    // The shown text and the accessible name change together; text() reads the same string back.
    void setUnit(TemplateUnit unit)
    {
        m_text = templateUnitText(unit);
        setAccessibleName(m_text);
        update();
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(WidgetColors::primary());
        // The arrow sits 2 pixels after the measured text and is centred vertically: in the
        // 25-pixel height its top is at (25 − 15) / 2 = 5.
        const int textWidth = fontMetrics().horizontalAdvance(m_text);
        painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        QSvgRenderer arrow(QStringLiteral(":/assets/mac/arrow_down.svg"));
        arrow.render(&painter, QRectF(textWidth + 2, (height() - 15) / 2.0, 15, 15));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press keeps it from reaching the parent widgets.
        event->accept();
        m_onPress(this);
    }

private:
    QString m_text;
    std::function<void(QWidget *)> m_onPress;
};

/// The dialog's content over the route's state machine.
class CreateView final : public QWidget
{
public:
    // The six notifiers and the name controller are parented to the view, so they are deleted with
    // it.
    CreateView(std::shared_ptr<CreateBloc> bloc,
               const TemplateData &record,
               std::function<void(const TemplateData &)> onConfirm,
               std::function<void()> onCancel,
               QWidget *parent)
        : QWidget(parent)
        , m_bloc(std::move(bloc))
        , m_width(new InputValueNotifier(QString(), this))
        , m_height(new InputValueNotifier(QString(), this))
        , m_columns(new InputValueNotifier(QString(), this))
        , m_columnSpace(new InputValueNotifier(QString(), this))
        , m_rows(new InputValueNotifier(QString(), this))
        , m_rowSpace(new InputValueNotifier(QString(), this))
        , m_name(new TextEditingController(QString(), this))
    {
        setObjectName(QStringLiteral("createView"));
        const S &s = S::current();
        auto *outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(20);

        auto *left = new QVBoxLayout;
        left->setSpacing(12);
        left->addWidget(caption(s.home_create_label(), 14, this, QFont::Bold));
        m_preview = new SheetPreview(this);
        left->addWidget(m_preview);
        left->addStretch(1);
        outer->addLayout(left);

        auto *right = new QVBoxLayout;
        right->setSpacing(8);
        right->addWidget(caption(s.label_name(), 10, this));
        auto *name = new InputTextWidget(false, s.home_create_label(), KeyboardType::text(), 10, false, {},
                                         QSize(333, 25), m_name, {}, this);
        name->setObjectName(QStringLiteral("name"));
        right->addWidget(name);
        right->addSpacing(6);
        auto *sizeRow = new QHBoxLayout;
        sizeRow->setSpacing(10);
        sizeRow->addWidget(caption(s.label_size(), 10, this));
        // Capturing this is bounded by the picker being a child of the view, so the callback goes
        // with the view.
        m_unit = new UnitPicker([this](QWidget *anchor) { openUnits(anchor); }, this);
        sizeRow->addWidget(m_unit);
        sizeRow->addStretch(1);
        right->addLayout(sizeRow);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        addField(grid, 0, 0, s.label_width(), InputType::LabelSize, m_width, s.label_width_hint(), "width");
        addField(grid, 0, 2, s.label_height(), InputType::LabelSize, m_height, s.label_height_hint(), "height");
        right->addLayout(grid);
        right->addSpacing(6);
        right->addWidget(caption(s.label_multi_row_column(), 10, this));
        auto *counts = new QGridLayout;
        counts->setHorizontalSpacing(10);
        counts->setVerticalSpacing(10);
        addField(counts, 0, 0, s.label_column(), InputType::CropCols, m_columns, s.label_column_hint(), "columns");
        addField(counts, 0, 2, s.label_column_spacing(), InputType::Space, m_columnSpace,
                 s.label_column_spacing_hint(), "columnSpace");
        addField(counts, 1, 0, s.label_row(), InputType::CropRows, m_rows, s.label_row_hint(), "rows");
        addField(counts, 1, 2, s.label_row_spacing(), InputType::Space, m_rowSpace, s.label_row_spacing_hint(),
                 "rowSpace");
        right->addLayout(counts);
        right->addStretch(1);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(20);
        buttons->addStretch(1);
        auto *cancel = new ButtonLineWidget(s.cancel(), std::move(onCancel), kField.width(), kField.height());
        cancel->setObjectName(QStringLiteral("cancel"));
        buttons->addWidget(cancel);
        auto *confirm = new ButtonPrimaryWidget(
            s.confirm(),
            [this, onConfirm = std::move(onConfirm)] {
                // Confirm does nothing until the bloc holds a record; otherwise that record goes
                // out with the name field's text in place of its name.
                if (!m_bloc->state().templateData) {
                    return;
                }
                onConfirm(CreateBloc::edited(*m_bloc->state().templateData, {.name = m_name->text()}));
            },
            kField.width(), kField.height());
        confirm->setObjectName(QStringLiteral("confirm"));
        buttons->addWidget(confirm);
        buttons->addStretch(1);
        right->addLayout(buttons);
        outer->addLayout(right, 1);

        // Loading comes last, so every field, the picker and the preview exist before open fills
        // them.
        open(record);
    }

private:
    void addField(QGridLayout *grid,
                  int row,
                  int column,
                  const QString &label,
                  InputType type,
                  InputValueNotifier *notifier,
                  const QString &hint,
                  const char *name)
    {
        // The caption takes the given column and the field the next one, e.g. column 2 puts the
        // caption in grid column 2 and the field in column 3.
        grid->addWidget(caption(label, 10, this), row, column);
        auto *field = new InputCountWidget(kField, hint, false, type, notifier, QString(), true, this);
        field->setObjectName(QLatin1String(name));
        grid->addWidget(field, row, column + 1);
    }

    /// Loads the record into the state and the fields, then starts listening to the fields, so
    /// filling them sends nothing.
    void open(TemplateData record)
    {
        // Width, height and gaps are converted first, so the state and the fields hold an inch
        // record's values in inches while its unit stays inch.
        if (record.templateUnit == TemplateUnit::Inch) {
            record = CreateBloc::convertedValues(record, true);
        }
        // The picker and preview below take their values from the bloc's state after this event,
        // not from the record.
        m_bloc->add(CreateLabelInitDataEvent{record});
        m_name->setText(record.name);
        m_width->setValue(sizeText(record.width));
        m_height->setValue(sizeText(record.height));
        m_columns->setValue(QString::number(record.column));
        m_rows->setValue(QString::number(record.row));
        m_columnSpace->setValue(threeDecimals(record.columnSpace));
        m_rowSpace->setValue(threeDecimals(record.rowSpace));
        m_unit->setUnit(m_bloc->state().templateUnit);
        m_preview->present(m_bloc->state().templateData);

        // One listener per axis: only texts that read as numbers above 0 become width or height
        // events, so "0", "-2" or "abc" send nothing.
        const auto sizeListener = [this](bool horizontal) {
            return [this, horizontal](const QString &text) {
                bool ok = false;
                if (text.toDouble(&ok) > 0 && ok) {
                    if (horizontal) {
                        m_bloc->add(CreateLabelWidthChangeEvent{text});
                    } else {
                        m_bloc->add(CreateLabelHeightChangeEvent{text});
                    }
                }
            };
        };
        // The context argument ties each listener to this view, so it is dropped when the view is
        // deleted.
        connect(m_width, &InputValueNotifier::valueChanged, this, sizeListener(true));
        connect(m_height, &InputValueNotifier::valueChanged, this, sizeListener(false));
        // Counts below 1 and non-integer texts such as "2.5" are ignored, so this path never sets
        // fewer than one column.
        connect(m_columns, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            bool ok = false;
            const qint64 value = text.toLongLong(&ok);
            if (ok && value >= 1) {
                m_bloc->add(CreateLabelColumnChangeEvent{value});
            }
        });
        connect(m_rows, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            bool ok = false;
            const qint64 value = text.toLongLong(&ok);
            if (ok && value >= 1) {
                m_bloc->add(CreateLabelRowChangeEvent{value});
            }
        });
        // Gaps accept any number, zero and negatives included; only texts that do not read as
        // numbers are dropped.
        connect(m_columnSpace, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (ok) {
                m_bloc->add(CreateLabelColumnSpaceChangeEvent{value});
            }
        });
        connect(m_rowSpace, &InputValueNotifier::valueChanged, this, [this](const QString &text) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (ok) {
                m_bloc->add(CreateLabelRowSpaceChangeEvent{value});
            }
        });
        // Listening starts only after every field is filled; onState receives both the previous
        // and the current state.
        m_bloc->listen(this, [this](const CreateState &previous, const CreateState &current) {
            onState(previous, current);
        });
    }

    void onState(const CreateState &previous, const CreateState &current)
    {
        // A state without a record leaves the view as it is.
        if (!current.templateData) {
            return;
        }
        const TemplateData &record = *current.templateData;
        // Only a unit change refills sizes and gaps, since the bloc converts them then; other
        // changes leave those fields as the user typed them.
        if (previous.templateUnit != current.templateUnit) {
            m_unit->setUnit(current.templateUnit);
            m_width->setValue(record.width);
            m_height->setValue(record.height);
            m_columnSpace->setValue(threeDecimals(record.columnSpace));
            m_rowSpace->setValue(threeDecimals(record.rowSpace));
        }
        // Counts are refilled on every state that has a record.
        m_columns->setValue(QString::number(record.column));
        m_rows->setValue(QString::number(record.row));
        // The preview repaints only when the record itself differs from the previous one.
        if (previous.templateData != current.templateData) {
            m_preview->present(current.templateData);
        }
    }

    void openUnits(QWidget *anchor)
    {
        // The callback holds its own share of the bloc rather than this view, so it never touches
        // the view.
        std::shared_ptr<CreateBloc> bloc = m_bloc;
        // The list starts from the state's current unit; a choice becomes a unit-change event on
        // the bloc.
        TemplateUnitDialog(OverlayDialog::newTag(), bloc->state().templateUnit, [bloc](TemplateUnit unit) {
            bloc->add(CreateLabelUnitChangeEvent{unit});
        }).show(anchor);
    }

    std::shared_ptr<CreateBloc> m_bloc;
    InputValueNotifier *m_width;
    InputValueNotifier *m_height;
    InputValueNotifier *m_columns;
    InputValueNotifier *m_columnSpace;
    InputValueNotifier *m_rows;
    InputValueNotifier *m_rowSpace;
    TextEditingController *m_name;
    UnitPicker *m_unit = nullptr;
    SheetPreview *m_preview = nullptr;
};

} // namespace

// Only stores its arguments; nothing is built until show.
CreatePage::CreatePage(QString tag,
                       std::optional<TemplateData> templateData,
                       std::function<void(const TemplateData &)> callback)
    : m_tag(std::move(tag))
    , m_templateData(std::move(templateData))
    , m_callback(std::move(callback))
{}

TemplateData CreatePage::defaultRecord()
{
    // Only the name, width and height are set, the sizes already in three-decimal form; the rest
    // keeps TemplateData's defaults.
    TemplateData record;
    record.name = S::current().home_create_label();
    record.width = QStringLiteral("100.000");
    record.height = QStringLiteral("80.000");
    return record;
}

CreatePage::PreviewGeometry CreatePage::previewGeometry(const TemplateData &record)
{
    // A width or height text that does not read as a number counts as 0.001.
    const auto number = [](const QString &text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? value : 0.001;
    };
    double w = number(record.width);
    double h = number(record.height);
    double rs = record.rowSpace;
    double cs = record.columnSpace;
    // Sizes and gaps are brought to millimetres so the ratios below compare values in one unit.
    if (record.templateUnit == TemplateUnit::Inch) {
        const auto mm = [](double value) { return StringUtil::inchToMm(QString::number(value)).toDouble(); };
        w = mm(w);
        h = mm(h);
        rs = mm(rs);
        cs = mm(cs);
    }
    // The label's own shape sets the first box: wider than 4:3 fills 460 wide, otherwise 340 tall;
    // the default 100 × 80 record gives e = 1.25 and a 425 × 340 box.
    const double e = w / h;
    double boxWidth = 0;
    double boxHeight = 0;
    if (e > 4.0 / 3.0) {
        boxWidth = 460;
        boxHeight = 460 / e;
    } else {
        boxHeight = 340;
        boxWidth = 340 * e;
    }
    // Counts below 1 count as one, as in the painting.
    const qint64 columns = std::max<qint64>(1, record.column);
    const qint64 rows = std::max<qint64>(1, record.row);
    // The sheet is all labels plus the gaps between them; for the default record it is 100 × 80,
    // and 100 > 80 sets boxHeight to 425 × 80 / 100 = 340.
    const double sheetWidth = w * double(columns) + cs * double(columns - 1);
    const double sheetHeight = h * double(rows) + rs * double(rows - 1);
    if (sheetWidth > sheetHeight) {
        boxHeight = boxWidth * sheetHeight / sheetWidth;
    } else {
        boxWidth = boxHeight * sheetWidth / sheetHeight;
    }
    // Centred in the 480 × 360 area, e.g. a 425 × 340 box lands at (27.5, 10).
    const QRectF box((kPreviewArea.width() - boxWidth) / 2, (kPreviewArea.height() - boxHeight) / 2, boxWidth,
                     boxHeight);
    // A cell is the box minus the gaps, split evenly and never negative; the default record gives
    // a single 425 × 340 cell.
    const QSizeF cell(std::max(0.0, (boxWidth - cs * double(columns - 1)) / double(columns)),
                      std::max(0.0, (boxHeight - rs * double(rows - 1)) / double(rows)));
    return {box, cell};
}

QFuture<void> CreatePage::show(QWidget *context)
{
    // The context is also copied into a QPointer below, so a confirm after the context is deleted
    // pushes no route.
    m_superContext = context;
    std::shared_ptr<CreateBloc> bloc = readShared<CreateBloc>(context);
    const QString tag = m_tag;
    auto *panel = new DialogPanel(kSize.width());
    panel->setObjectName(QStringLiteral("createPage"));
    // The content height of 446 plus the panel's shadow above and below.
    panel->setFixedHeight(kSize.height() + 2 * DialogPanel::kShadow);
    const bool labelSetting = m_templateData.has_value();
    auto callback = m_callback;
    QPointer<QWidget> superContext = m_superContext;
    // The handler copies the tag, mode, callback and context pointer, so it uses no member of this
    // page; it closes the dialog first, then hands the record to the callback or opens the editor
    // with it.
    auto onConfirm = [tag, labelSetting, callback, superContext](const TemplateData &record) {
        OverlayDialog::dismiss(tag);
        if (labelSetting) {
            if (callback) {
                callback(record);
            }
        } else if (superContext) {
            PortalPages::pushRoute(superContext, QStringLiteral("/editor"), record);
        }
    };
    panel->body()->addWidget(new CreateView(bloc, m_templateData.value_or(defaultRecord()), onConfirm,
                                            [tag] { OverlayDialog::dismiss(tag); }, panel));
    OverlayOptions options;
    // A click on the mask dismisses the dialog under the same tag that Cancel uses.
    options.clickMaskDismiss = true;
    // The dialog's result value is discarded; the returned future only reports that the dialog
    // closed.
    return OverlayDialog::show(m_tag, panel, options, context).then([](const std::any &) {});
}

} // namespace tessivane
