#include "feature/copy/copy_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/app/app_bloc.h"
#include "feature/copy/copy_bloc.h"
#include "feature/portal/state_messages.h"
#include "generated/l10n.h"
#include "widget/dialog_panel.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/svg_icon.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/toast_holder.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessivane {

namespace {

using namespace copy_dialog;

constexpr int kListHeight = 125;
constexpr int kRowHeight = 35;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
    return label;
}

/// One folder: its icon and name; the selected row is tinted.
class CopyFolderRow final : public QWidget
{
public:
    CopyFolderRow(const QString &name, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(8);
        row->addWidget(new SvgIcon(QStringLiteral("folder.svg"), QSize(25, 25), this));
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
        label->setText(name);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        setAccessibleName(name);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_selected ? WidgetColors::selected() : QColor(Qt::white));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
    bool m_selected = false;
};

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

        auto *list = new QScrollArea(this);
        list->setObjectName(QStringLiteral("folders"));
        list->setFixedHeight(kListHeight);
        list->setWidgetResizable(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(
            QStringLiteral("QScrollArea#folders { border: 1px solid #DCDFE6; border-radius: 3px;"
                           " background: white; }")
            + DialogPanel::thinScrollBarStyle());
        m_rows = new QWidget;
        m_rows->setObjectName(QStringLiteral("rows"));
        m_rows->setStyleSheet(QStringLiteral("QWidget#rows { background: white; }"));
        auto *rows = new QVBoxLayout(m_rows);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        list->setWidget(m_rows);
        column->addWidget(list);
        column->addStretch(1);

        showFolders(m_bloc->state().folderDataList);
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
        const int row = m_selected;
        const auto onSave = m_onSave;
        m_dismiss();
        if (onSave && row >= 0 && row < folders.size()) {
            onSave(name, folders.at(row));
        }
    }

    void start(const std::shared_ptr<const ClientEntity> &user)
    {
        m_bloc->add(CopyEvent::clientEntityChange(user));
    }

private:
    void showFolders(const QList<FolderData> &folders)
    {
        auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        m_folderRows.clear();
        for (int i = 0; i < folders.size(); ++i) {
            auto *row = new CopyFolderRow(
                folders.at(i).name, [this, i] { select(i); }, m_rows);
            row->setObjectName(QStringLiteral("folder%1").arg(i));
            layout->addWidget(row);
            m_folderRows.append(row);
        }
        layout->addStretch(1);
        select(std::clamp(m_selected, 0, std::max(0, int(folders.size()) - 1)));
    }

    void select(int row)
    {
        m_selected = row;
        for (int i = 0; i < m_folderRows.size(); ++i) {
            m_folderRows.at(i)->setSelected(i == row);
        }
    }

    std::shared_ptr<CopyBloc> m_bloc;
    TextEditingController *m_name;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    std::function<void(const QString &, const FolderData &)> m_onSave;
    std::function<void()> m_dismiss;
    QWidget *m_rows = nullptr;
    QList<CopyFolderRow *> m_folderRows;
    int m_selected = 0;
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
    std::shared_ptr<CopyBloc> bloc = readShared<CopyBloc>(context);
    const QString tag = m_tag;
    auto dismiss = [tag] { OverlayDialog::dismiss(tag); };
    auto *panel = new DialogPanel(kSize.width());
    panel->setObjectName(QStringLiteral("copyPage"));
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
    view->start(read<AppBloc>(context).state().currentUser);
    return shown;
}

} // namespace tessivane
