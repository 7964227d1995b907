/*
 * Builds the copy dialog: a panel with a title row, a name field over a folder list, and Cancel
 * and Save buttons, shown as an overlay under the page's tag. The inner view reads the CopyBloc
 * taken from the opener's context and listens to it. It redraws the list when the folders change
 * and shows the progress or tip overlay when the texts change. show() builds the panel, opens the
 * overlay, then sends the app's current user to the bloc, which starts the folder load. Save
 * checks the name, closes the dialog and only then calls the callback with the selected folder.
 */
#include "feature/copy/copy_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "feature/copy/copy_bloc.h"
#include "widget/state_messages.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/folder_list.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using namespace copy_dialog;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Plain text, so a caption is never read as rich text.
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
    return label;
}

/// The dialog's content over the route's state machine.
class CopyView final : public QWidget
{
public:
    CopyView(std::shared_ptr<CopyBloc> bloc,
             const QString &name,
             std::function<void(const QString &, const FolderData &)> onSave,
             std::function<void()> dismiss,
             QWidget *parent)
        : QWidget(parent)
        , m_bloc(std::move(bloc))
        , m_name(new TextEditingController(name, this))
        , m_progress(std::make_unique<ProgressDialog>(this))
        , m_tip(std::make_unique<TipDialog>(this))
        , m_onSave(std::move(onSave))
        , m_dismiss(std::move(dismiss))
    {
        setObjectName(QStringLiteral("copyView"));
        const S &s = S::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(caption(s.label_name(), this));
        auto *field = new InputTextWidget(false,
                                          s.label_input_hint(),
                                          KeyboardType::text(),
                                          12,
                                          false,
                                          {},
                                          QSize(333, 25),
                                          m_name,
                                          {},
                                          this);
        field->setObjectName(QStringLiteral("name"));
        column->addWidget(field);
        column->addSpacing(6);
        column->addWidget(caption(s.label_save_to(), this));

        m_folders = new FolderList(QSize(25, 25), 10, this);
        column->addWidget(m_folders);
        column->addStretch(1);

        // Draws the folders the route's bloc already holds, since the listener below only reports
        // later changes.
        showFolders(m_bloc->state().folderDataList);
        // Each part is redrawn only when its own fields changed, so a folder load does not reopen
        // the tip and a text change does not rebuild the list.
        m_bloc->listen(this, [this](const CopyState &previous, const CopyState &current) {
            if (previous.folderDataList != current.folderDataList) {
                showFolders(current.folderDataList);
            }
            if (previous.loadMsg != current.loadMsg || previous.errorMsg != current.errorMsg) {
                showStateMessages(*m_progress, *m_tip, current.loadMsg, current.errorMsg);
            }
        });
    }

    void save()
    {
        const QString name = m_name->text();
        if (name.isEmpty()) {
            ToastHolder::warn(S::current().label_input_hint());
            return;
        }
        // The folder of the selected row of the list shown now.
        const QList<FolderData> folders = m_bloc->state().folderDataList;
        const int row = m_folders->selected();
        // The callback and the folder list are copied before m_dismiss runs, so the call after it
        // uses nothing of this view.
        const auto onSave = m_onSave;
        m_dismiss();
        // A row outside the list closes the dialog without calling back, e.g. -1 when nothing is
        // selected or an index past a list that has since shrunk.
        if (onSave && row >= 0 && row < folders.size()) {
            onSave(name, folders.at(row));
        }
    }

    void start(const std::shared_ptr<const ClientEntity> &user)
    {
        // Storing the user queues the folder load in CopyBloc; with no signed-in user nothing
        // loads and the list stays as it is.
        m_bloc->add(CopyEvent::clientEntityChange(user));
    }

private:
    void showFolders(const QList<FolderData> &folders)
    {
        // FolderList takes only the names; the row index is what maps back to folderDataList in
        // save().
        QStringList names;
        for (const FolderData &folder : folders) {
            names.append(folder.name);
        }
        m_folders->setFolders(names);
    }

    std::shared_ptr<CopyBloc> m_bloc;
    TextEditingController *m_name;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    std::function<void(const QString &, const FolderData &)> m_onSave;
    std::function<void()> m_dismiss;
    FolderList *m_folders = nullptr;
};

} // namespace

CopyPage::CopyPage(QString name,
                   std::function<void(const QString &, const FolderData &)> callback,
                   QString tag)
    : m_name(std::move(name))
    , m_callback(std::move(callback))
    , m_tag(std::move(tag))
{}

QFuture<void> CopyPage::show(QWidget *context)
{
    // The bloc belongs to the opener's route, so it is shared rather than made for each opening.
    std::shared_ptr<CopyBloc> bloc = readShared<CopyBloc>(context);
    const QString tag = m_tag;
    // The tag is captured by value so the close handlers outlive this CopyPage.
    auto dismiss = [tag] { OverlayDialog::dismiss(tag); };
    auto *panel = new DialogPanel(kSize.width());
    panel->setObjectName(QStringLiteral("copyPage"));
    // The shadow is added on both sides, so the panel is 346 + 2 * kShadow pixels high.
    panel->setFixedHeight(kSize.height() + 2 * DialogPanel::kShadow);
    panel->addTitleRow(S::current().item_action_copy_label(), dismiss);
    auto *view = new CopyView(bloc, m_name, m_callback, dismiss, panel);
    panel->body()->addWidget(view, 1);
    panel->addCancelAndAction(
        S::current().cancel(),
        dismiss,
        S::current().save(),
        [view] { view->save(); },
        QStringLiteral("save"));
    OverlayOptions options;
    options.clickMaskDismiss = true;
    QFuture<void> shown
        = OverlayDialog::show(m_tag, panel, options, context).then([](const std::any &) {});
    // Sent after the view is built and listening, so the loading and folder states this triggers
    // reach it.
    view->start(read<AppBloc>(context).state().currentUser);
    return shown;
}

} // namespace tessivane
