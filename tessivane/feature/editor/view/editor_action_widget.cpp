/*
 * Builds the editor's top bar and decides whether leaving needs a save prompt by comparing the
 * controller's newest undo record with m_cleanRecord by pointer. m_cleanRecord starts as the
 * record present at construction, or the first one to appear after it. While a stored design is
 * opening, it follows each new record until the user's first press or key in this window, which an
 * application-wide event filter catches. Every save path calls noteSaveStarted to remember the
 * record being saved, and onState makes that record the clean one when the bloc reports a save
 * success; a successful save during a back action closes the page.
 */
#include "feature/editor/view/editor_action_widget.h"

#include "common/navigator.h"
#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "feature/editor/bloc/editor_bloc.h"
#include "feature/editor/view/editor_page.h"
#include "common/login_gate.h"
#include "generated/l10n.h"
#include "widget/button_exit_widget.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_text_dialog.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivane::editor {

namespace {

/// The design's size as the bar shows it; nothing for a record without a readable size.
QString sizeText(const std::optional<TemplateData> &record)
{
    if (!record) {
        return {};
    }
    // getTemplateSize may throw; any std::exception becomes an empty text so the bar can still be
    // built.
    try {
        return record->getTemplateSize();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

EditorActionWidget::EditorActionWidget(zuno::editor::LabelEditorConfigController &controller,
                                       TemplateData routeRecord,
                                       QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_routeRecord(std::move(routeRecord))
    , m_nameController(std::make_unique<TextEditingController>())
{
    setObjectName(QStringLiteral("editorActionBar"));
    setFixedHeight(kHeight);
    const S &s = S::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);

    // Leaving goes through exit, which may ask to save first.
    auto *exitButton = new ButtonExitWidget([this] { exit(); }, this);
    row->addWidget(exitButton);
    row->addStretch();

    auto *design = new QWidget(this);
    design->setObjectName(QStringLiteral("designName"));
    auto *designColumn = new QVBoxLayout(design);
    designColumn->setContentsMargins(0, 0, 0, 0);
    designColumn->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = new QLabel(design);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance()
        .build(14, {.color = WidgetColors::text(), .fontWeight = QFont::Medium})
        .applyTo(m_name);
    nameRow->addStretch();
    nameRow->addWidget(m_name);
    auto *pen = new SvgIcon(QStringLiteral("edit_rename.svg"), QSize(14, 14), design);
    pen->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameRow->addWidget(pen);
    nameRow->addStretch();
    designColumn->addLayout(nameRow);
    m_size = new QLabel(design);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setTextFormat(Qt::PlainText);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()}).applyTo(m_size);
    designColumn->addWidget(m_size);
    // A tap anywhere on the name, the pen or the size opens the rename dialog; the children are
    // transparent to the mouse so the press reaches this block.
    tessivane::onTap(design, [this] { rename(); });
    // The name and size block keeps its own height, centred in the bar.
    design->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(design, 0, Qt::AlignVCenter);
    row->addStretch();

    const auto addButton = [this, row](const char *name, const QString &icon, const QString &text,
                                       std::function<void()> onTap) {
        auto *button = new ButtonIconTextWidget(icon, text, Qt::white, std::move(onTap), this);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
    };
    addButton("labelSetting", QStringLiteral("editor_setting.svg"), s.editor_label_setting(), [this] {
        // The label setting is opened by the page this bar sits in; under any other parent the
        // button does nothing.
        if (auto *page = qobject_cast<EditorPage *>(parentWidget())) {
            page->openLabelSetting();
        }
    });
    addButton("save", QStringLiteral("editor_save.svg"), s.save(), [this] { save(); });
    // Print is the only primary-styled button, with its own 14-pixel icon; the other buttons share
    // addButton's white style.
    auto *printButton = new ButtonIconTextPrimaryWidget(QStringLiteral("editor_printed.svg"), s.print(),
                                                        QSize(14, 14), 9, [this] { print(); }, this);
    printButton->setObjectName(QStringLiteral("print"));
    row->addWidget(printButton);
    addButton("saveCloud", QStringLiteral("editor_save.svg"), s.editor_save_cloud(), [this] { saveToCloud(); });
    addButton("saveLocal", QStringLiteral("editor_save.svg"), s.editor_save_local(), [this] { saveLocally(); });

    // The newest record at construction is the design as opened; with no records yet, the clean
    // record stays null until noteStart fills it.
    m_cleanRecord = m_controller.recordList().isEmpty() ? nullptr : m_controller.recordList().last();
    // A design whose start is recorded only once the canvas shows it: that first record is the
    // design as started.
    const auto noteStart = [this] {
        if (!m_cleanRecord && !m_controller.recordList().isEmpty()) {
            m_cleanRecord = m_controller.recordList().first();
        }
    };
    // Either signal may bring the first record; noteStart acts only while m_cleanRecord is still
    // null, so it takes effect once.
    connect(&m_controller, &zuno::editor::LabelEditorConfigController::undoRedoChanged, this, noteStart);
    connect(&m_controller, &zuno::editor::LabelEditorConfigController::documentChanged, this, noteStart);
    // For a stored design, the loading itself adds records, so followOpening keeps moving the
    // clean mark to the newest one until the user acts.
    if (EditorPage::opensStoredDesign(m_routeRecord)) {
        m_followingOpening = true;
        connect(&m_controller, &zuno::editor::LabelEditorConfigController::undoRedoChanged, this,
                &EditorActionWidget::followOpening);
        connect(&m_controller, &zuno::editor::LabelEditorConfigController::documentChanged, this,
                &EditorActionWidget::followOpening);
        qApp->installEventFilter(this);
    }

    // Name and size are shown from the bloc's current state at once and then refreshed through
    // onState on each change; the bloc must be reachable from the parent.
    EditorBloc &bloc = read<EditorBloc>(parent);
    showDesign(bloc.state());
    bloc.listen(this, [this](const EditorState &previous, const EditorState &current) {
        onState(previous, current);
    });
}

EditorActionWidget::~EditorActionWidget() = default;

void EditorActionWidget::followOpening()
{
    // Nothing happens once the opening has ended or while no record exists.
    if (m_followingOpening && !m_controller.recordList().isEmpty()) {
        m_cleanRecord = m_controller.recordList().last();
    }
}

bool EditorActionWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The first press of the user ends the opening: records after it are the user's edits.
    const QEvent::Type type = event->type();
    // Only mouse presses, double clicks and key presses aimed at a widget in this bar's window end
    // the opening; events for other windows or non-widget objects are ignored. The last loaded
    // record is taken as clean, and then the filter removes itself on that first qualifying event.
    if (m_followingOpening
        && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::MouseButtonDblClick)) {
        auto *target = qobject_cast<QWidget *>(watched);
        if (target != nullptr && window() != nullptr && target->window() == window()) {
            followOpening();
            m_followingOpening = false;
            qApp->removeEventFilter(this);
        }
    }
    // The event is never consumed; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

bool EditorActionWidget::needsSavePrompt() const
{
    const auto &records = m_controller.recordList();
    // An empty undo list never prompts. Otherwise any newest record other than the clean one
    // prompts, because pointers are compared, not counts.
    return !records.isEmpty() && records.last() != m_cleanRecord;
}

void EditorActionWidget::noteSaveStarted()
{
    const auto &records = m_controller.recordList();
    // With no records the noted record is a null pointer, which still counts as a value, so a
    // later success makes null the clean record.
    m_savingRecord = records.isEmpty() ? nullptr : records.last();
}

bool EditorActionWidget::signedIn() const
{
    return read<AppBloc>(this).state().currentUser != nullptr;
}

void EditorActionWidget::close()
{
    if (Navigator *navigator = navigatorOf(this)) {
        navigator->pop();
    }
}

void EditorActionWidget::exit()
{
    if (!needsSavePrompt()) {
        close();
        return;
    }
    // The dialog's callbacks may run after this bar is gone; the guarded pointer makes them do
    // nothing then.
    QPointer<EditorActionWidget> self(this);
    HintConfirmDialog(
        OverlayDialog::newTag(), S::current().editor_exit_save(), S::current().abandon(),
        [self] {
            if (self) {
                self->close();
            }
        },
        [self] {
            if (!self) {
                return;
            }
            EditorBloc &bloc = read<EditorBloc>(self);
            const std::optional<TemplateData> &record = bloc.state().templateData;
            // A design that has a local file is saved there. Otherwise a cloud save needs a
            // signed-in user; without one the login dialog opens and nothing is saved. The cloud
            // save is flagged as a back action so that onState closes the page when it succeeds.
            if (record && !record->localTemplatePath.isEmpty()) {
                self->noteSaveStarted();
                bloc.add(SaveLocalTemplateEvent{});
            } else if (!self->signedIn()) {
                LoginGate::openLoginDialog(self);
            } else {
                self->noteSaveStarted();
                bloc.add(EditorSaveTemplateEvent{.isBackAction = true});
            }
        })
        .show(this);
}

void EditorActionWidget::save()
{
    EditorBloc &bloc = read<EditorBloc>(this);
    // Unlike exit, save picks the local path by the opening route's local id, not by the current
    // state's local path.
    if (m_routeRecord.localTemplateId != 0) {
        noteSaveStarted();
        bloc.add(SaveLocalTemplateEvent{});
    } else if (!signedIn()) {
        LoginGate::openLoginDialog(this);
    } else {
        noteSaveStarted();
        bloc.add(EditorSaveTemplateEvent{.isBackAction = false});
    }
}

void EditorActionWidget::print()
{
    read<EditorBloc>(this).add(EditorPrintPreviewEvent{this});
}

void EditorActionWidget::askForName(const QString &title, std::function<void(const QString &)> onSave)
{
    const std::optional<TemplateData> &record = read<EditorBloc>(this).state().templateData;
    // The dialog starts from the current name, or from empty text with no design; the same text
    // controller is reused across the rename and save dialogs.
    m_nameController->setText(record ? record->name : QString());
    InputTextDialog(m_nameController.get(), S::current().label_input_hint(), std::move(onSave),
                    S::current().label_rename_edit_save(), title)
        .show(this);
}

void EditorActionWidget::rename()
{
    QPointer<EditorActionWidget> self(this);
    // The new name goes to the bloc only if the bar still exists when the dialog saves.
    askForName(S::current().item_action_rename(), [self](const QString &name) {
        if (self) {
            read<EditorBloc>(self).add(EditorRenameSaveEvent{name});
        }
    });
}

void EditorActionWidget::saveToCloud()
{
    QPointer<EditorActionWidget> self(this);
    askForName(S::current().label_name(), [self](const QString &name) {
        if (!self) {
            return;
        }
        // Sign-in is checked after the name is entered, so a signed-out user types a name, then
        // gets the login dialog, and that name is not sent.
        if (!self->signedIn()) {
            LoginGate::openLoginDialog(self);
            return;
        }
        self->noteSaveStarted();
        read<EditorBloc>(self).add(SaveCloudTemplateEvent{name});
    });
}

void EditorActionWidget::saveLocally()
{
    QPointer<EditorActionWidget> self(this);
    askForName(S::current().label_name(), [self](const QString &name) {
        if (!self) {
            return;
        }
        // The record is noted before the event is sent, so a success the bloc reports straight
        // away still finds it.
        self->noteSaveStarted();
        read<EditorBloc>(self).add(SaveLocalTemplateCheckExistEvent{name});
    });
}

void EditorActionWidget::onState(const EditorState &previous, const EditorState &current)
{
    if (previous.templateData != current.templateData) {
        showDesign(current);
    }
    // Only a change of isSaveSuccess from false to true makes the noted record clean, and only
    // when a save was started here. The note is then cleared, so a later success with no new save
    // changes nothing.
    if (current.isSaveSuccess && !previous.isSaveSuccess && m_savingRecord) {
        m_cleanRecord = *m_savingRecord;
        m_savingRecord.reset();
    }
    // Closing needs both flags set and at least one of them just changed, so a state that stays
    // back-and-succeeded closes the page only once.
    if ((previous.isBackAction != current.isBackAction || previous.isSaveSuccess != current.isSaveSuccess)
        && current.isBackAction && current.isSaveSuccess) {
        close();
    }
}

void EditorActionWidget::showDesign(const EditorState &state)
{
    m_name->setText(state.templateData ? state.templateData->name : QString());
    m_size->setText(sizeText(state.templateData));
}

void EditorActionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A one-pixel border line along the bottom edge.
    painter.fillRect(QRect(0, height() - 1, width(), 1), WidgetColors::border());
}

} // namespace tessivane::editor
