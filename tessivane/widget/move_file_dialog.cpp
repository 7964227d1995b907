#include "widget/move_file_dialog.h"

#include "common/text_style_builder.h"
#include "widget/dialog_panel.h"
#include "generated/l10n.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace tessivane {

namespace {

constexpr int kWidth = 373;
constexpr int kHeight = 276;
constexpr int kListHeight = 125;
constexpr int kRowHeight = 35;

/// One folder row: the folder icon and the name; the selected row is tinted.
class FolderRow final : public QWidget
{
public:
    FolderRow(const QString &name, std::function<bool()> isSelected, std::function<void()> onTap)
        : m_isSelected(std::move(isSelected))
        , m_onTap(std::move(onTap))
    {
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        row->addWidget(new SvgIcon(QStringLiteral("folder.svg"), QSize(18, 18), this));
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        TextStyleBuilder::instance().build(12, {.color = WidgetColors::text()}).applyTo(label);
        label->setText(name);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_isSelected() ? WidgetColors::selected() : QColor(Qt::white));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<bool()> m_isSelected;
    std::function<void()> m_onTap;
};

} // namespace

QFuture<void> detail::showMoveFileDialog(const QString &tag,
                                         const QStringList &names,
                                         std::function<void(int)> onSave,
                                         QWidget *context)
{
    auto *panel = new DialogPanel(kWidth);
    panel->setObjectName(QStringLiteral("move_file_dialog"));
    panel->setFixedHeight(kHeight + 2 * DialogPanel::kShadow);
    auto dismiss = [tag] { OverlayDialog::dismiss(tag); };
    panel->addTitleRow(S::current().file_move(), dismiss);

    auto *label = new QLabel(S::current().file_move_to(), panel);
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()}).applyTo(label);
    panel->body()->addWidget(label);

    auto *list = new QScrollArea(panel);
    list->setObjectName(QStringLiteral("folders"));
    list->setFixedHeight(kListHeight);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QScrollArea#folders { border: 1px solid #DCDFE6; border-radius: 3px;"
                                       " background: white; }")
                        + DialogPanel::thinScrollBarStyle());
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("rows"));
    rows->setStyleSheet(QStringLiteral("QWidget#rows { background: white; }"));
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The selected row; the first when the dialog opens.
    auto selected = std::make_shared<int>(0);
    for (int i = 0; i < names.size(); ++i) {
        auto *row = new FolderRow(
            names.at(i), [selected, i] { return *selected == i; }, [selected, i, rows] {
                *selected = i;
                rows->update();
                for (QWidget *child : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                    child->update();
                }
            });
        row->setObjectName(QStringLiteral("folder%1").arg(i));
        column->addWidget(row);
    }
    column->addStretch();
    list->setWidget(rows);
    panel->body()->addWidget(list);
    panel->body()->addStretch();

    panel->addCancelAndAction(
        S::current().cancel(),
        dismiss,
        S::current().save(),
        [tag, selected, count = int(names.size()), onSave = std::move(onSave)] {
            OverlayDialog::dismiss(tag);
            if (onSave && count > 0) {
                onSave(*selected);
            }
        },
        QStringLiteral("save"));

    OverlayOptions options;
    options.clickMaskDismiss = true;
    return OverlayDialog::show(tag, panel, options, context).then([](const std::any &) {});
}

} // namespace tessivane
