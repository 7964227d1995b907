/*
 * Builds the label editor screen from the route's template record. startRecord normalises the
 * record to millimetres, initialDocument turns it into the starting document of a canvas
 * controller the page owns, and that controller is handed to the editor state machine before the
 * palette, bars, canvas and property column are laid out around it. Controller selection and
 * document signals go back to the state machine as the selected element list, and state changes
 * return through onState, which drives the image switcher, message overlays and confirmation
 * prompts. A stored design waits in m_storedDesign until the canvas has been shown or resized.
 * Callbacks that can outlive the page hold a QPointer and do nothing once it is gone.
 */
#include "feature/editor/view/editor_page.h"

#include "common/provider.h"
#include "feature/app/app_bloc.h"
#include "common/portal_pages.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "common/sql_data_dialog_opener.h"
#include "feature/editor/view/common/editor_mouse_right_dialog.h"
#include "feature/editor/view/editor_action_widget.h"
#include "feature/editor/view/editor_canvas_image_widget.h"
#include "feature/editor/view/editor_element_operate_widget.h"
#include "feature/editor/view/editor_hotkey_widget.h"
#include "feature/editor/view/editor_element_add_widget.h"
#include "feature/editor/view/editor_element_property_widget.h"
#include "feature/editor/view/editor_scale_widget.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "util/string_util.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/tip_dialog.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

using zuno::editor::LabelEditorConfig;
using zuno::editor::LabelEditorConfigController;
using zuno::editor::LabelEditorConfigPtr;

/// A gap in inches as millimetres (the number written as text, converted, read back).
double gapInMm(double inches)
{
    return StringUtil::inchToMm(QString::number(inches)).toDouble();
}

/// The canvas with the controls that float over its lower corners.
class CanvasArea final : public QWidget
{
public:
    explicit CanvasArea(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("canvasArea"));
    }

    void setCanvas(QWidget *canvas) { m_canvas = canvas; }
    void setLowerRight(QWidget *widget)
    {
        m_lowerRight = widget;
        // Filtering the corner control's own Resize and Show events lets place() re-anchor it when
        // only its size changes, which the area's resizeEvent alone would not catch.
        widget->installEventFilter(this);
    }
    void setLowerLeft(QWidget *widget)
    {
        m_lowerLeft = widget;
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A corner control that changes its size (the switcher opening) stays in its corner.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            place();
        }
        return QWidget::eventFilter(watched, event);
    }
    // The canvas fills the whole area, and the corner controls are placed over it by hand rather
    // than by a layout.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        // Worked example: in an 800×600 area the 220×36 scale bar goes to (800−220−20, 600−36−20)
        // = (560, 544), and a 100×40 left control goes to (20, 540).
        constexpr int margin = 20;
        if (m_canvas) {
            m_canvas->setGeometry(rect());
        }
        if (m_lowerRight) {
            m_lowerRight->move(width() - m_lowerRight->width() - margin, height() - m_lowerRight->height() - margin);
            // raise() keeps the corner control stacked above the canvas it overlaps, so it stays
            // visible and receives clicks.
            m_lowerRight->raise();
        }
        if (m_lowerLeft) {
            m_lowerLeft->move(margin, height() - m_lowerLeft->height() - margin);
            m_lowerLeft->raise();
        }
    }

    // The QPointers read null once their widget is deleted, so place() skips a control that no
    // longer exists.
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_lowerRight;
    QPointer<QWidget> m_lowerLeft;
};

} // namespace

TemplateData EditorPage::startRecord(const TemplateData &templateData)
{
    // A record in millimetres is taken as it says. The sizes of an inch record from the new-label
    // dialog are inches, those of one stored here millimetres; a record without a unit (a web
    // service item) may hold either: for these a width below 10 is taken for inches.
    if (templateData.hasUnit && templateData.templateUnit == TemplateUnit::Mm) {
        return templateData;
    }
    bool isNumber = false;
    const double width = templateData.width.toDouble(&isNumber);
    // Traced cases: an inch record with width "4" is converted, a unit-less record with width "50"
    // is returned as is, and a width that does not parse is returned unchanged.
    if (!isNumber || width >= 10) {
        return templateData;
    }
    TemplateData record = templateData;
    // The copy keeps the unit inch, although its numbers are now millimetres, and hasUnit is set
    // on it.
    record.templateUnit = TemplateUnit::Inch;
    record.hasUnit = true;
    record.width = StringUtil::inchToMm(templateData.width);
    record.height = StringUtil::inchToMm(templateData.height);
    // Row and column gaps are numbers rather than text, so they go through gapInMm instead of
    // inchToMm directly.
    record.rowSpace = gapInMm(templateData.rowSpace);
    record.columnSpace = gapInMm(templateData.columnSpace);
    return record;
}

bool EditorPage::opensStoredDesign(const TemplateData &record)
{
    // A record with templateId 0 and an empty local path is a new design and starts from the
    // record's own size and sheet layout.
    return record.templateId != 0 || !record.localTemplatePath.isEmpty();
}

LabelEditorConfigPtr EditorPage::initialDocument(const TemplateData &record)
{
    auto document = std::make_shared<LabelEditorConfig>();
    document->width = record.width.toDouble();
    document->height = record.height.toDouble();
    document->labelName = record.name;
    // A stored design brings its own sheet layout with its file.
    if (!opensStoredDesign(record)) {
        document->row = static_cast<int>(record.row);
        document->rowSpace = record.rowSpace;
        document->column = static_cast<int>(record.column);
        document->columnSpace = record.columnSpace;
    }
    // The zoom starts at 0.7 within 0.1 to 1. EditorScaleWidget reads this scale for its slider,
    // so the slider starts at 70.
    document->scale = 0.7;
    document->minScale = 0.1;
    document->maxScale = 1;
    document->padding = QMarginsF(20, 20, 20, 20);
    document->backgroundColor = 0xFFEDF2F7;
    document->borderSelectedColor = 0xFF003591;
    document->borderColor = 0x00000000;
    document->borderLockedColor = 0xFF9E9E9E;
    document->borderWidth = 1;
    document->recordCanvasImageList = record.canvasImg;
    document->opeTolerance = 5;
    return document;
}

EditorPage::EditorPage(const TemplateData &templateData, QWidget *parent)
    : QWidget(parent)
    , m_routeRecord(templateData)
    , m_progress(std::make_unique<ProgressDialog>(this))
    , m_tip(std::make_unique<TipDialog>(this))
{
    setObjectName(QStringLiteral("editorPage"));
    WidgetColors::fillBackground(*this, Qt::white);
    EditorBloc &bloc = read<EditorBloc>(this);

    bloc.add(EditorGetFontEvent{});
    AppBloc &app = read<AppBloc>(this);
    // A user already signed in is sent at once, because the listener below reports only later
    // changes of the user.
    if (app.state().currentUser) {
        bloc.add(ClientEntityChangeEvent{app.state().currentUser});
    }
    app.listen(this, [this](const app::AppState &previous, const app::AppState &current) {
        if (previous.currentUser != current.currentUser) {
            read<EditorBloc>(this).add(ClientEntityChangeEvent{current.currentUser});
        }
    });

    // The state machine and the initial document both get the millimetre record, never the raw
    // route record, which stays in m_routeRecord.
    const TemplateData record = startRecord(templateData);
    bloc.add(EditorTemplateDataChangeEvent{record});
    LabelEditorConfigController::Options options;
    options.canvasCanMove = false;
    options.onMouseRightClick = [this](const QPointF &position, const zuno::editor::ElementWidgetPtr &element) {
        rightClick(position, element);
    };
    // The choice-mode and selection callbacks are left empty because selection reaches the page
    // through the signals connected below.
    m_controller = std::make_unique<LabelEditorConfigController>(
        initialDocument(record), [](zuno::editor::ChoiceMode) {}, [](const QList<zuno::editor::ElementWidgetPtr> &) {},
        std::move(options));
    // The state machine gets a raw pointer, while the page keeps ownership through m_controller
    // until its destructor.
    bloc.add(EditorConfigControllerEvent{m_controller.get()});
    // A stored design is not loaded here. It waits for the canvas to have its size (see
    // eventFilter).
    if (opensStoredDesign(record)) {
        m_storedDesign = record;
    }
    // Publishing a selection is told on every drag step; the canvas signals come once per change
    // (a click into a table cell changes only the document).
    connect(m_controller.get(), &LabelEditorConfigController::selectionChanged, this, &EditorPage::selectionChanged);
    connect(m_controller.get(), &LabelEditorConfigController::documentChanged, this, &EditorPage::selectionChanged);

    // The layout is: palette | (action bar over (operation bar over canvas area) | property
    // column). The stretch factors of 1 give the free space to the canvas area.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_palette = new EditorElementAddWidget(*m_controller, this);
    outer->addWidget(m_palette);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_actionBar = new EditorActionWidget(*m_controller, m_routeRecord, this);
    right->addWidget(m_actionBar);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    m_operateBar = new EditorElementOperateWidget(*m_controller, this);
    m_operateBar->setDataSourceOpener([this] {
        // The data dialog's callback may arrive after the page is destroyed, and the QPointer
        // turns it into a no-op then.
        QPointer<EditorPage> self(this);
        SqlDataDialogOpener::openSqlDataDialog(this, read<EditorBloc>(this).state().sqlList,
                                               [self](const QList<zuno::editor::DataSource> &connections) {
                                                   if (self) {
                                                       read<EditorBloc>(self).add(UpdateAllSqlListEvent{connections});
                                                   }
                                               });
    });
    centre->addWidget(m_operateBar);
    auto *area = new CanvasArea(this);
    m_canvas = new zuno::editor::LabelEditorWidget(*m_controller, area);
    m_canvas->setObjectName(QStringLiteral("editorCanvas"));
    area->setCanvas(m_canvas);
    // The page watches the canvas's Show and Resize events to know when the stored design can be
    // sent.
    m_canvas->installEventFilter(this);
    m_scaleBar = new EditorScaleWidget(*m_controller, area);
    area->setLowerRight(m_scaleBar);
    m_canvasImages = new EditorCanvasImageWidget(area);
    // The image switcher shows only with two or more canvas images, and onState keeps this in step
    // with the state.
    m_canvasImages->setVisible(bloc.state().canvasImageList.size() > 1);
    area->setLowerLeft(m_canvasImages);
    centre->addWidget(area, 1);
    body->addLayout(centre, 1);
    m_propertyColumn = new EditorElementPropertyWidget(*m_controller, this);
    body->addWidget(m_propertyColumn);
    right->addLayout(body, 1);
    outer->addLayout(right, 1);

    bloc.listen(this, [this](const EditorState &previous, const EditorState &current) {
        onState(previous, current);
    });
    // The hotkey layer is parented to the page, so it is destroyed with it and then removes its
    // application-wide event filter.
    m_hotkeys = new EditorHotkeyWidget(*m_controller, this);
}

EditorPage::~EditorPage()
{
    if (m_controller) {
        // dispose() runs while the page and its child widgets still exist. The unique_ptr deletes
        // the controller only afterwards.
        m_controller->dispose();
    }
}

void EditorPage::selectionChanged()
{
    read<EditorBloc>(this).add(SelectElementChangeEvent{m_controller->selectElementList()});
}

bool EditorPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only while a stored design is pending: once it has been sent, m_storedDesign is empty and
    // later resizes queue nothing.
    if (watched == m_canvas && m_storedDesign
        && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        // The canvas fits itself while it handles the event: look after it has.
        QMetaObject::invokeMethod(this, &EditorPage::openStoredDesignWhenFitted, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void EditorPage::openStoredDesignWhenFitted()
{
    // If the controller has no canvas yet, the design stays pending for the next Show or Resize.
    // Resetting it means a second queued call, from both events arriving, finds nothing to send.
    if (m_storedDesign && m_controller->canvas() != nullptr) {
        read<EditorBloc>(this).add(EditorTemplateDataEvent{*m_storedDesign});
        m_storedDesign.reset();
    }
}

void EditorPage::rightClick(const QPointF &windowPosition, const zuno::editor::ElementWidgetPtr &element)
{
    const S &s = S::current();
    using T = EditorOperateType;
    // Controller actions are called directly through c, while state-machine events go through
    // send, which drops them once the page is gone.
    LabelEditorConfigController *c = m_controller.get();
    const bool hit = element != nullptr;
    const bool locked = hit && element->controller().value()->isLock;
    QPointer<EditorPage> self(this);
    // A generic lambda, so one helper sends any event type.
    auto send = [self](auto event) {
        if (self) {
            read<EditorBloc>(self).add(event);
        }
    };
    // Each entry holds a label, shortcut text, type, a flag and an action. The flag is true for
    // select-all and label setting; for the others it follows hit and locked. On empty canvas
    // every element entry gets false, and on a locked element align and layer order get false.
    const QList<EditorMouseRightTypeModel> entries{
        {s.editor_select_all(), QStringLiteral("Ctrl+A"), T::SelectAll, true, [c] { c->selectAllElement(); }},
        {s.editor_copy(), QStringLiteral("Ctrl+C"), T::CopyElement, hit, [c] { c->updateCopyElement(); }},
        {locked ? s.editor_unlock() : s.editor_lock(), {}, T::Lock, hit,
         [send, locked] { send(EditorElementLockEvent{!locked}); }},
        {s.editor_align(), {}, T::Align, hit && !locked, {}},
        {s.editor_layer_order(), {}, T::LayerOrder, hit && !locked, {}},
        {s.editor_label_setting(), {}, T::LabelSetting, true,
         [self] {
             if (self) {
                 // From the menu, the new size is applied to the canvas at once.
                 self->openLabelSetting(true);
             }
         }},
        {s.editor_delete(), QStringLiteral("Delete"), T::Delete, hit, [send] { send(EditorElementDeleteEvent{}); }},
    };
    const QList<EditorMouseRightTypeModel> align{
        {s.editor_align_left(), {}, T::LeftAlign, true, [c] { c->leftAlign(); }},
        {s.editor_align_center(), {}, T::VerticalCenterAlign, true, [c] { c->verticalCenterAlign(); }},
        {s.editor_align_right(), {}, T::RightAlign, true, [c] { c->rightAlign(); }},
        {s.editor_align_top(), {}, T::TopAlign, true, [c] { c->topAlign(); }},
        {s.editor_align_middle(), {}, T::HorizontalCenterAlign, true, [c] { c->horizontalCenterAlign(); }},
        {s.editor_align_bottom(), {}, T::BottomAlign, true, [c] { c->bottomAlign(); }},
        {s.editor_align_horizontal(), {}, T::HorizontalDistribution, true, [c] { c->horizontalDistribution(); }},
        {s.editor_align_vertical(), {}, T::VerticalDistribution, true, [c] { c->verticalDistribution(); }},
    };
    const QList<EditorMouseRightTypeModel> layer{
        {s.editor_element_top(), {}, T::LayerUp, true, [c] { c->layerUp(); }},
        {s.editor_element_bottom(), {}, T::LayerBottom, true, [c] { c->layerBottom(); }},
    };
    // Assigning a new menu destroys the one opened before.
    m_rightMenu = std::make_unique<EditorMouseRightDialog>(entries, align, layer);
    // The position is in the canvas window's coordinates, so it is mapped from that window to
    // screen coordinates.
    m_rightMenu->show(this, m_canvas->window()->mapToGlobal(windowPosition.toPoint()));
}

void EditorPage::openLabelSetting(bool applyAtOnce)
{
    QPointer<EditorPage> self(this);
    // Falls back to the normalised route record while the state holds no template data. The
    // callback receives the record and its millimetre copy.
    PortalPages::openLabelSetting(
        this, read<EditorBloc>(this).state().templateData.value_or(startRecord(m_routeRecord)),
               [self, applyAtOnce](const TemplateData &record, const TemplateData &mm) {
                   if (!self) {
                       return;
                   }
                   if (applyAtOnce) {
                       // The canvas takes the size at once (its own undo step); the state machine
                       // then applies the whole setting and keeps the record.
                       bool wide = false;
                       bool high = false;
                       const double width = mm.width.toDouble(&wide);
                       const double height = mm.height.toDouble(&high);
                       // Both sizes must parse before the canvas is resized. The setting is still
                       // sent to the state machine below either way.
                       if (wide && high) {
                           self->m_controller->changeEditorConfig(width, height, int(mm.row), int(mm.column),
                                                                  mm.rowSpace, mm.columnSpace);
                       }
                   }
                   read<EditorBloc>(self).add(EditorSettingEvent{record});
               });
}

void EditorPage::onState(const EditorState &previous, const EditorState &current)
{
    if (previous.canvasImageList != current.canvasImageList) {
        // The switcher's visibility is touched only when the image list actually changes.
        m_canvasImages->setVisible(current.canvasImageList.size() > 1);
    }
    if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
        showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
    }
    QPointer<EditorPage> self(this);
    // Only the change from false to true opens the prompt, so further state updates while the flag
    // stays set do not stack a second prompt.
    if (current.isShowCoverDialog && !previous.isShowCoverDialog) {
        HintConfirmDialog(
            OverlayDialog::newTag(), S::current().template_cover_confirm(), std::nullopt,
            [self] {
                if (self) {
                    read<EditorBloc>(self).add(TemplateCoverDialogEvent{false});
                }
            },
            [self] {
                if (!self) {
                    return;
                }
                EditorBloc &bloc = read<EditorBloc>(self);
                bloc.add(TemplateCoverDialogEvent{false});
                // The save type stored in the state picks the path: an overwrite-confirmed local
                // save, or a cover upload for any other type.
                if (bloc.state().saveTemplateType == SaveTemplateType::Local) {
                    bloc.add(SaveLocalTemplateEvent{.overwriteConfirmed = true});
                } else {
                    bloc.add(UploadTemplateCoverEvent{});
                }
            })
            .show(this);
    }
    if (current.isShowDeleteElement && !previous.isShowDeleteElement) {
        HintConfirmDialog(
            OverlayDialog::newTag(), S::current().editor_element_value_delete(), std::nullopt,
            [self] {
                if (self) {
                    read<EditorBloc>(self).add(ChangeDeleteElementEvent{false});
                }
            },
            [self] {
                if (!self) {
                    return;
                }
                EditorBloc &bloc = read<EditorBloc>(self);
                bloc.add(ChangeDeleteElementEvent{false});
                // The controller is taken from the state and checked for null before the selection
                // is removed.
                if (LabelEditorConfigController *controller = bloc.state().editorConfigController) {
                    controller->removeSelected();
                }
            })
            .show(this);
    }
}

} // namespace tessivane::editor
