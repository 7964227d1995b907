/*
 * Builds the feedback form and shows it either over the window as a dialog or as a route page.
 * Both are filled by the same builder, working on a feedback state machine read from the widget
 * tree. The builder resets the state machine and wires each control to an event through a weak
 * reference. It draws the type chips, character counter, screenshot row and contact text from the
 * state: once at first, then only for the parts that a state change touches. Loading and error
 * messages go to the panel, and the form closes when the dialog flag turns from shown to hidden.
 */
#include "feature/account/feedback/feedback_page.h"

#include "common/provider.h"
#include "common/text_style_builder.h"
#include "feature/account/widget/account_dialog_kit.h"
#include "feature/account/feedback/feedback_bloc.h"
#include "generated/l10n.h"
#include "common/router_extension.h"
#include "widget/button_base.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/field_box.h"
#include "widget/input_text_widget.h"
#include "widget/overlay_dialog.h"
#include "widget/svg_icon.h"
#include "widget/tap_filter.h"
#include "widget/text_editing_controller.h"
#include "widget/widget_colors.h"

#include <QHBoxLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <zuno_editor/public/picture_reader.h>
#include <zuno_editor/utils/work_pool.h>

namespace tessivane {

namespace {

// Dialog size in pixels; `kContent` is the width of the description, counter and contact fields,
// and `kThumb` is the side of a screenshot square.
constexpr int kWidth = 375;
constexpr int kHeight = 440;
constexpr int kContent = 335;
constexpr int kThumb = 60;

/// One problem type: its title in a box, blue when chosen.
class FeedbackTypeChip final : public ButtonBase
{
public:
    FeedbackTypeChip(const QString &title, std::function<void()> onPressed, QWidget *parent)
        : ButtonBase(std::move(onPressed), parent)
    {
        setText(title);
        setFixedSize(100, 25);
        TextStyleBuilder::instance().build(10).applyTo(this);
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
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the one-pixel antialiased border lies on pixel centres and
        // is not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(m_selected ? WidgetColors::primary() : WidgetColors::border());
        painter.setBrush(m_selected ? WidgetColors::selected() : QColor(Qt::white));
        painter.drawRoundedRect(box, 2, 2);
        painter.setPen(m_selected ? WidgetColors::primary() : WidgetColors::text());
        // The title keeps 4 pixels from each side and is elided when it is too long for the
        // 100-pixel chip.
        drawElidedText(painter, QRectF(rect()).adjusted(4, 0, -4, 0), text());
    }

private:
    bool m_selected = false;
};

/// A screenshot: the picked file cropped to fill the square, the delete mark on its corner.
class FeedbackThumbnail final : public QWidget
{
public:
    FeedbackThumbnail(const QString &file, std::function<void()> onDelete, QWidget *parent)
        : QWidget(parent)
    {
        // The 5 extra pixels hold the delete mark, which overhangs the picture. The picture fills
        // x 0–60 and y 5–65, and the 10-pixel mark at (55, 0) reaches x 65 and y 10.
        setFixedSize(kThumb + 5, kThumb + 5);
        // Decoded off the window's thread through the one picture reader, at the size it is drawn
        // at: a screenshot can be any size. The square stays grey until it arrives.
        auto *decoding = new QFutureWatcher<QImage>(this);
        // The watcher is a child of the thumbnail, so it goes with it when a re-render removes the
        // thumbnail. Its result is taken on the widget's thread.
        connect(decoding, &QFutureWatcher<QImage>::finished, this, [this, decoding] {
            m_picture = decoding->result();
            decoding->deleteLater();
            update();
        });
        decoding->setFuture(QtConcurrent::run(zuno::editor::workPool(), [file] {
            zuno::editor::PictureReader::Request request;
            // The picture is asked for at 120×120, twice the drawn side, and expanded so that it
            // covers that box whole; the painter then scales it down.
            request.box = QSize(kThumb, kThumb) * 2;
            request.aspect = Qt::KeepAspectRatioByExpanding;
            return zuno::editor::PictureReader::read(file, request).image;
        }));
        auto *remove = new SvgIcon(QStringLiteral("feedback_image_delete.svg"), QSize(10, 10), this);
        remove->setObjectName(QStringLiteral("delete_image"));
        remove->move(kThumb - 5, 0);
        onTap(remove, std::move(onDelete));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(0, 5, kThumb, kThumb);
        QPainterPath clip;
        clip.addRoundedRect(box, 3, 3);
        painter.setClipPath(clip);
        painter.fillRect(box, WidgetColors::readOnlyFill());
        if (!m_picture.isNull()) {
            // The picture is centred over the box and overhangs it on one axis. Example: a 120×80
            // picture becomes 90×60, and the box centre (30, 35) places it at (−15, 5). The
            // rounded clip trims the 15 pixels on each side.
            const QSizeF shown = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2,
                                shown.width(), shown.height());
            painter.drawImage(target, m_picture);
        }
    }

private:
    QImage m_picture;
};

/// The add tile: light grey with the add-picture mark.
QWidget *addTile(std::function<void()> onTapped, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("add_image"));
    tile->setFixedSize(kThumb, kThumb);
    WidgetColors::fillBackground(*tile, WidgetColors::readOnlyFill());
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SvgIcon(QStringLiteral("feedback_image_add.svg"), QSize(24, 24), tile), 0, Qt::AlignCenter);
    onTap(tile, std::move(onTapped));
    return tile;
}

QLabel *plainLabel(const QString &text, double fontSize, QColor color, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps the localized strings from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    TextStyleBuilder::instance().build(fontSize, {.color = color, .fontWeight = weight}).applyTo(label);
    return label;
}

/// A field label followed by the red mark of a required field.
QHBoxLayout *requiredLabel(const QString &text, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(plainLabel(text, 11, WidgetColors::text(), parent));
    row->addWidget(plainLabel(QStringLiteral(" * "), 11, WidgetColors::danger(), parent));
    row->addStretch(1);
    return row;
}

/// The description box: at most 4 lines in view, never more than the counter's limit.
class DescriptionField final : public QWidget
{
public:
    DescriptionField(std::function<void(const QString &)> onChanged, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("description"));
        setFixedSize(kContent, 63);
        FieldBox *box = FieldBox::fill(this);
        m_edit = new QPlainTextEdit(box);
        m_edit->setPlaceholderText(S::current().feedback_description_hint());
        m_edit->setTabChangesFocus(true);
        FieldBox::styleEditor(m_edit, TextStyleBuilder::instance().build(10, {.color = WidgetColors::text()}));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 2, 2, 2);
        layout->addWidget(m_edit);
        // The text is cut to the bloc's own limit, so the box, the counter and the state agree.
        // The blocker keeps the `setPlainText` from firing this handler again, so `onChanged` gets
        // the kept text once.
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this, onChanged = std::move(onChanged)] {
            const QString text = m_edit->toPlainText();
            const QString kept = FeedbackBloc::limitedContent(text);
            if (kept != text) {
                // Typing or pasting past the limit keeps what fits.
                const QSignalBlocker blocker(m_edit);
                m_edit->setPlainText(kept);
                m_edit->moveCursor(QTextCursor::End);
            }
            onChanged(kept);
        });
    }
    QPlainTextEdit *editor() const { return m_edit; }

private:
    QPlainTextEdit *m_edit;
};

/// Fills `view`'s column with the feedback form on `bloc`; `close` closes the dialog or leaves
/// the page.
void buildFeedbackForm(AccountDialogPanel *view, const std::shared_ptr<FeedbackBloc> &bloc, std::function<void()> close)
{
    const S &s = S::current();
    // The controls hold the state machine weakly: events sent after it is gone are dropped and do
    // not keep it alive.
    std::weak_ptr<FeedbackBloc> weak = bloc;
    auto send = [weak](FeedbackEvent event) {
        if (auto b = weak.lock()) {
            b->add(std::move(event));
        }
    };
    // The form starts again; the contact field takes what the reset leaves.
    bloc->add(FeedbackEvent::stateInit());
    // Setting the flag to shown is what lets the later change to hidden close the form.
    bloc->add(FeedbackEvent::changeDialogState(true));

    auto *column = view->column();
    column->setSpacing(0);
    auto *header = accountTitleRow(s.feedback(), view);
    header->addStretch(1);
    column->addLayout(header);

    column->addSpacing(10);
    column->addWidget(plainLabel(s.feedback_type(), 11, WidgetColors::text(), view));
    column->addSpacing(10);
    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(10);
    const std::pair<QString, FeedbackType> types[] = {
        {s.feedback_abnormal_function(), FeedbackType::FunctionAbnormal},
        {s.feedback_product_suggestion(), FeedbackType::ProductSuggestion},
    };
    QList<std::pair<FeedbackTypeChip *, FeedbackType>> chipList;
    for (const auto &[title, type] : types) {
        // Each chip only sends its type; it becomes blue when the listener sees the state's type
        // change.
        auto *chip = new FeedbackTypeChip(title, [send, type = type] { send(FeedbackEvent::selectFeedbackType(type)); }, view);
        chip->setObjectName(type == FeedbackType::FunctionAbnormal ? QStringLiteral("type_abnormal")
                                                                   : QStringLiteral("type_suggestion"));
        chips->addWidget(chip);
        chipList.append({chip, type});
    }
    chips->addStretch(1);
    column->addLayout(chips);

    column->addSpacing(10);
    column->addLayout(requiredLabel(s.feedback_description(), view));
    column->addSpacing(10);
    auto *description = new DescriptionField([send](const QString &text) { send(FeedbackEvent::inputContent(text)); }, view);
    column->addWidget(description);
    column->addSpacing(5);
    auto *counter = plainLabel(QString(), 10, WidgetColors::hint(), view);
    counter->setObjectName(QStringLiteral("counter"));
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counter->setFixedWidth(kContent);
    column->addWidget(counter);

    column->addSpacing(10);
    column->addLayout(requiredLabel(s.feedback_contact(), view));
    column->addSpacing(10);
    // The contact field is seeded with the contact as it stands right after the reset was queued;
    // later changes reach it through the listener.
    auto *contactText = new TextEditingController(bloc->state().contact, view);
    auto *contact = new InputTextWidget(false, s.feedback_contact_hint(), KeyboardType::text(), 10, false,
                                        [send](const QString &text) { send(FeedbackEvent::inputContact(text)); },
                                        QSize(kContent, 25), contactText, {}, view);
    contact->setObjectName(QStringLiteral("contact"));
    column->addWidget(contact);

    column->addSpacing(10);
    auto *shotsTitle = plainLabel(QString(), 11, WidgetColors::text(), view);
    shotsTitle->setObjectName(QStringLiteral("screenshot_title"));
    column->addWidget(shotsTitle);
    column->addSpacing(10);
    auto *shots = new QWidget(view);
    shots->setObjectName(QStringLiteral("screenshots"));
    shots->setFixedHeight(kThumb + 5);
    auto *shotsRow = new QHBoxLayout(shots);
    shotsRow->setContentsMargins(0, 0, 0, 0);
    shotsRow->setSpacing(5);
    column->addWidget(shots);

    column->addSpacing(15);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // Cancelling closes directly, without an event to the state machine.
    auto *cancel = new ButtonLineWidget(s.cancel(), close, 60, 25, 10);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(cancel);
    auto *submit = new ButtonPrimaryWidget(s.feedback_submit(), [send] { send(FeedbackEvent::submit()); }, 60, 25, 10);
    submit->setObjectName(QStringLiteral("submit"));
    buttons->addWidget(submit);
    column->addLayout(buttons);

    const auto renderType = [chipList](const FeedbackState &state) {
        for (const auto &[chip, type] : chipList) {
            chip->setSelected(state.feedbackType == type);
        }
    };
    const auto renderCounter = [counter](const FeedbackState &state) {
        // The count is in UTF-16 units, the same measure `limitedContent` cuts by.
        counter->setText(QStringLiteral("%1/%2").arg(state.content.size()).arg(FeedbackState::maxContent));
    };
    const auto renderShots = [shots, shotsRow, shotsTitle, send](const FeedbackState &state) {
        // An ASCII opening bracket and a full-width closing one, as the Chinese text has them.
        shotsTitle->setText(S::current().feedback_screenshot()
                            + QStringLiteral("(%1/%2").arg(state.imageList.size()).arg(FeedbackState::maxImages)
                            + QChar(0xFF09));
        // The row is rebuilt from scratch on each list change. Its widgets are hidden and deleted
        // later, which keeps a thumbnail alive until control returns to the event loop in case the
        // call began from its own delete mark. Stretch items have no widget and are freed with the
        // item.
        while (QLayoutItem *item = shotsRow->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        for (int i = 0; i < state.imageList.size(); ++i) {
            // Each delete mark sends the index it had at this render. Deleting index 1 of three
            // leaves two, redrawn as `image_0` and `image_1`, so the indices stay in step with the
            // list.
            auto *thumb = new FeedbackThumbnail(state.imageList.at(i).file, [send, i] { send(FeedbackEvent::deleteImage(i)); }, shots);
            thumb->setObjectName(QStringLiteral("image_%1").arg(i));
            shotsRow->addWidget(thumb);
        }
        // The add tile shows only while there is room. It is aligned to the bottom so that its 60
        // pixels line up with pictures drawn 5 pixels down in their 65-pixel squares.
        if (state.imageList.size() < FeedbackState::maxImages) {
            shotsRow->addWidget(addTile([send] { send(FeedbackEvent::selectImage()); }, shots), 0, Qt::AlignBottom);
        }
        shotsRow->addStretch(1);
    };
    // The listener reacts only to changes, so the state as it stands is drawn once here.
    renderType(bloc->state());
    renderCounter(bloc->state());
    renderShots(bloc->state());
    QPointer<AccountDialogPanel> self(view);
    // `self` turns the listener into a no-op once the panel is destroyed.
    bloc->listen(view, [self, renderType, renderCounter, renderShots, contactText, close](const FeedbackState &previous,
                                                                                         const FeedbackState &current) {
        if (!self) {
            return;
        }
        if (previous.feedbackType != current.feedbackType) {
            renderType(current);
        }
        if (previous.content != current.content) {
            renderCounter(current);
        }
        if (previous.imageList != current.imageList) {
            renderShots(current);
        }
        // The second test skips the echo of the user's own typing, so the field is only rewritten
        // when the state brings a different contact, and the cursor is not moved while typing.
        if (previous.contact != current.contact && contactText->text() != current.contact) {
            // The reset at opening gives the user's contact.
            contactText->setText(current.contact);
        }
        // The loading and error messages are applied again together, but only when one of them or
        // the dialog flag changed.
        if (previous.loadMsg == current.loadMsg && previous.errorMsg == current.errorMsg
            && previous.isShowDialog == current.isShowDialog) {
            return;
        }
        self->showLoading(current.loadMsg);
        self->showError(current.errorMsg);
        // Only the shown-to-hidden transition closes the form, as the successful submission
        // causes.
        if (previous.isShowDialog && !current.isShowDialog) {
            close();
        }
    });
}

} // namespace

FeedbackPage::FeedbackPage(QString tag)
    : m_tag(std::move(tag))
{}

void FeedbackPage::show(QWidget *context) const
{
    // The tag is copied so that the close action does not depend on this page object.
    const QString tag = m_tag;
    auto close = [tag] { OverlayDialog::dismiss(tag); };
    auto *view = new AccountDialogPanel(kWidth, kHeight, QMargins(20, 20, 20, 20), close);
    view->setObjectName(QStringLiteral("feedback_dialog"));
    // The state machine comes from the providers above `context`; the dialog and the window share
    // it.
    const auto bloc = readShared<FeedbackBloc>(context);
    // Laid over the window first, so that the state machine's answers find the dialog there.
    OverlayDialog::show(m_tag, view, OverlayOptions{}, context);
    buildFeedbackForm(view, bloc, close);
}

FeedbackRoutePage::FeedbackRoutePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedback_route_page"));
    WidgetColors::fillBackground(*this, WidgetColors::pageBackground());
}

void FeedbackRoutePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // `showEvent` runs each time the page is shown; the form is built only the first time.
    if (m_built) {
        return;
    }
    // Built once it sits in its route, whose state machine it uses.
    m_built = true;
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    QPointer<QWidget> self(this);
    // Leaving pops the route only while this page still exists.
    auto leave = [self] {
        if (self) {
            RouterHolder::pop(self);
        }
    };
    auto *form = new AccountDialogPanel(kWidth, kHeight, QMargins(20, 20, 20, 20), leave);
    form->setObjectName(QStringLiteral("feedback_form"));
    buildFeedbackForm(form, readShared<FeedbackBloc>(this), leave);
    outer->addWidget(form, 0, Qt::AlignCenter);
}

} // namespace tessivane
