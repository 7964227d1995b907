/*
 * Builds the folder-choosing dialog behind the templated MoveFileDialog. It is a DialogPanel with
 * a title row, a caption, a FolderList of the given names and Cancel and Save buttons, shown
 * through OverlayDialog under the tag. Save reads the selected row, closes the dialog and passes
 * the row to onSave. The close mark and Cancel only close it, and clickMaskDismiss lets a click
 * outside close it too.
 */
#include "widget/move_file_dialog.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "widget/folder_list.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/widget_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessivane {

namespace {

constexpr int kWidth = 373;
constexpr int kHeight = 276;

} // namespace

QFuture<void> detail::showMoveFileDialog(const QString &tag,
                                         const QStringList &names,
                                         std::function<void(int)> onSave,
                                         QWidget *context)
{
    auto *panel = new DialogPanel(kWidth);
    panel->setObjectName(QStringLiteral("move_file_dialog"));
    // The fixed height adds the panel's shadow above and below. The result is the 276 content
    // pixels plus 2 × DialogPanel::kShadow.
    panel->setFixedHeight(kHeight + 2 * DialogPanel::kShadow);
    auto dismiss = [tag] { OverlayDialog::dismiss(tag); };
    panel->addTitleRow(S::current().file_move(), dismiss);

    auto *label = new QLabel(S::current().file_move_to(), panel);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()}).applyTo(label);
    panel->body()->addWidget(label);

    // The first row is selected when the dialog opens.
    auto *list = new FolderList(QSize(18, 18), 12, panel);
    list->setFolders(names);
    panel->body()->addWidget(list);
    panel->body()->addStretch();

    panel->addCancelAndAction(
        S::current().cancel(),
        dismiss,
        S::current().save(),
        [tag, list, count = int(names.size()), onSave = std::move(onSave)] {
            // Read before the dismissal deletes the list.
            const int selected = list->selected();
            OverlayDialog::dismiss(tag);
            // With zero names there is no row to hand back, so Save only closes the dialog.
            if (onSave && count > 0) {
                onSave(selected);
            }
        },
        QStringLiteral("save"));

    OverlayOptions options;
    options.clickMaskDismiss = true;
    // Options that are not set keep their defaults, and the std::any result is discarded so the
    // caller gets a QFuture<void>.
    return OverlayDialog::show(tag, panel, options, context).then([](const std::any &) {});
}

} // namespace tessivane
