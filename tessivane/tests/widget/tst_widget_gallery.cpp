// Renders every widget family of the kit, in Chinese and in English, to PNG files under
// <build>/tessivane/tests/gallery/ for looking at. Scenes are also checked for the fault a
// picture shows at once: a one-line caption that wraps or is cut.

#include "generated/l10n.h"
#include "widget/action_dialog.h"
#include "widget/button_icon_text_primary_widget.h"
#include "widget/button_icon_text_widget.h"
#include "widget/button_line_widget.h"
#include "widget/button_primary_widget.h"
#include "widget/button_text_widget.h"
#include "widget/hint_confirm_dialog.h"
#include "widget/input_count_widget.h"
#include "widget/input_form_widget.h"
#include "widget/input_text_dialog.h"
#include "widget/input_text_form_widget.h"
#include "widget/input_text_widget.h"
#include "widget/input_value_notifier.h"
#include "widget/label_delete_dialog.h"
#include "widget/list_view_empty_widget.h"
#include "widget/move_file_dialog.h"
#include "widget/operation_dialog.h"
#include "widget/overlay_dialog.h"
#include "widget/progress_dialog.h"
#include "widget/rice_text_widget.h"
#include "widget/search_input_widget.h"
#include "widget/sort_dialog.h"
#include "widget/table_pager_indicator.h"
#include "widget/template_empty_widget.h"
#include "widget/template_list_widget.h"
#include "widget/template_unit_dialog.h"
#include "widget/text_editing_controller.h"
#include "widget/tip_dialog.h"
#include "widget/toast_holder.h"

#include <caption_fit.h>
#include <overlay_capture.h>
#include "widget/widget_colors.h"
#include "widget/formatted_line_edit.h"
#include "widget_test_util.h"

#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tessivane;
using namespace widget_test;

namespace {

// Element type for the MoveFileDialog<GalleryFolder> in questionDialogs, which is built from brace
// lists that each set only the name.
struct GalleryFolder
{
    QString name;
};

// TEST_BUILD_DIR is a string literal that is joined to "/gallery" at compile time. mkpath() also
// creates missing parents and succeeds when the folder already exists. Its result is not checked,
// so a missing folder only shows up when a later image.save() fails.
QString galleryDir()
{
    const QString dir = QStringLiteral(TEST_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    return dir;
}


/// A plain application-like backdrop for the dialogs.
QWidget *backdrop()
{
    // Sizes the host at 760 x 520 so that every dialog scene is captured at the same size.
    auto *host = makeHostWindow(QSize(760, 520));
    host->setObjectName(QStringLiteral("backdrop"));
    // The object-name selector limits the background to the host itself. Without it, every child
    // widget would inherit the fill.
    host->setStyleSheet(QStringLiteral("QWidget#backdrop { background: #F4F6FA; }"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 20, 24, 20);
    auto *title = new QLabel(S::current().portal_local_template(), host);
    TextStyleBuilder::instance().build(18, {.color = WidgetColors::text(), .fontWeight = QFont::Bold}).applyTo(title);
    column->addWidget(title);
    // Gives the backdrop a real input, so dialog captures show how overlays sit above the kit's
    // own widgets.
    auto *search = new SearchInputWidget(QSize(260, 30), S::current().search(), {}, {}, host);
    column->addWidget(search);
    column->addStretch();
    QApplication::processEvents(); // children added to a shown window appear on the next pass
    // The caller owns the returned window, and every caller wraps it in a unique_ptr.
    return host;
}

// Draws a fake label preview: a border, an "ITEM n" caption, a row of bars and a digit line. The
// seed varies the bar widths and the last digit so each template card looks different.
QImage labelPicture(int seed)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(10, 10, 380, 280);
    painter.setFont(QFont(QStringLiteral("Sans"), 28, QFont::Bold));
    painter.drawText(QRect(20, 24, 360, 60), Qt::AlignCenter, QStringLiteral("ITEM %1").arg(seed));
    for (int i = 0, x = 60; x < 340; ++i) {
        // The width is always one of 2, 4, 6 or 8. With seed 0, i = 0..3 gives 2, 8, 6, 4, since
        // (0, 7, 14, 21) % 4 gives (0, 3, 2, 1). Only even i is painted, so bars alternate with
        // gaps.
        const int w = 2 + ((i * 7 + seed) % 4) * 2;
        if (i % 2 == 0) {
            painter.fillRect(x, 110, w, 120, Qt::black);
        }
        // The loop ends once x reaches 340. The last bar can start at 339 and be 8 wide, ending at
        // 347, which is still inside the border at 390.
        x += w;
    }
    painter.setFont(QFont(QStringLiteral("Sans"), 16));
    // seed % 10 keeps the appended part to a single digit.
    painter.drawText(QRect(20, 236, 360, 40), Qt::AlignCenter, QStringLiteral("6 901234 56789%1").arg(seed % 10));
    return image;
}

// Writes the image as <scene>_<language>.png, for example inputs_zh.png. A failing QVERIFY here
// returns only from this helper, and the calling test goes on.
void save(const QImage &image, const QString &language, const QString &scene)
{
    QVERIFY(!image.isNull());
    QVERIFY(image.save(galleryDir() + QStringLiteral("/%1_%2.png").arg(scene, language)));
}

} // namespace

class WidgetGalleryTest : public QObject
{
    Q_OBJECT

private:
    // Holds the preview images written in templates(). QTemporaryDir removes the folder when it is
    // destroyed, by default.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Global data, so every test function runs once with "zh" and once with "en".
    void initTestCase_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }

    // Runs before each test function for the current global row, so the S::current() strings that
    // test reads are in that language. "zh" selects Chinese in the Hans script; any other value
    // selects English.
    void init()
    {
        QFETCH_GLOBAL(QString, language);
        S::load(language == QLatin1String("zh") ? intl::Locale(QStringLiteral("zh"), QStringLiteral("Hans"))
                                                : intl::Locale(QStringLiteral("en")));
    }

    // Closes overlays after each function so dialogs from one scene cannot show up in the next
    // capture.
    void cleanup() { closeAllOverlays(); }

    void inputs()
    {
        QFETCH_GLOBAL(QString, language);
        QWidget page;
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
        page.setObjectName(QStringLiteral("page"));
        page.resize(620, 470);
        auto *form = new QFormLayout(&page);
        form->setContentsMargins(24, 20, 24, 20);
        form->setHorizontalSpacing(16);
        form->setVerticalSpacing(12);
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Every caption is a grey 12-point label parented to the page, so the page deletes it.
        auto label = [&page](const QString &text) {
            auto *l = new QLabel(text, &page);
            TextStyleBuilder::instance().build(12, {.color = WidgetColors::grey()}).applyTo(l);
            return l;
        };
        // The notifiers hold the starting values of the count fields. The width value keeps three
        // decimals, and the empty notifier leaves the print-count field showing its hint.
        auto *fontSize = new InputValueNotifier(QStringLiteral("12.0"), &page);
        auto *lineWidth = new InputValueNotifier(QStringLiteral("0.2"), &page);
        auto *count = new InputValueNotifier(QStringLiteral("1"), &page);
        auto *width = new InputValueNotifier(QStringLiteral("50.000"), &page);
        auto *empty = new InputValueNotifier(QString(), &page);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new InputCountWidget(QSize(80, 25), {}, false, InputType::FontSize, fontSize, {}, true, &page));
        row->addWidget(new InputCountWidget(QSize(80, 25), {}, false, InputType::LineWidth, lineWidth, {}, true, &page));
        row->addWidget(new InputCountWidget(QSize(80, 25), {}, true, InputType::LabelSize, width, {}, true, &page));
        row->addStretch();
        form->addRow(label(S::current().font_size()), row);
        // Wide enough for the English hint.
        auto *printCount = new InputCountWidget(QSize(200, 28), S::current().print_count_hint(), false,
                                                InputType::PrintCount, empty, {}, true, &page);
        form->addRow(label(S::current().print_count()), printCount);
        form->addRow(label(S::current().editor_text_count()),
                     new InputCountWidget(QSize(120, 28), {}, false, InputType::Quantity, count, {}, false, &page));

        auto *name = new TextEditingController({}, &page);
        auto *nameInput = new InputTextWidget(false, S::current().label_input_hint(), KeyboardType::text(), 12, false,
                                              {}, QSize(300, 28), name, {}, &page);
        form->addRow(label(S::current().label_name()), nameInput);
        auto *filled = new TextEditingController(QStringLiteral("Shelf 40 x 30"), &page);
        form->addRow(label(S::current().item_action_rename()),
                     new InputTextWidget(false, {}, KeyboardType::text(), 12, false, {}, QSize(300, 28), filled, {}, &page));
        auto *contact = new InputValueNotifier(QStringLiteral("138 0000 0000"), &page);
        form->addRow(label(S::current().feedback_contact()),
                     new InputTextFormWidget(QSize(300, 28), 1, true, contact, false, {}, {}, &page));
        auto *description = new InputValueNotifier(QString(), &page);
        form->addRow(label(S::current().feedback_description()),
                     new InputTextFormWidget(QSize(300, 64), 3, false, description, false, {},
                                             S::current().feedback_description_hint(), &page));
        // Two lines of text, so the multi-line form field shows more than one row.
        auto *remark = new TextEditingController(QStringLiteral("Line one\nLine two"), &page);
        form->addRow(label(S::current().feedback()), new InputFormWidget(QSize(300, 64), remark, {}, &page));
        auto *searches = new QHBoxLayout;
        searches->setSpacing(10);
        searches->addWidget(new SearchInputWidget(QSize(200, 30), S::current().search(), {}, {}, &page));
        // Kept in a variable so text can be typed into it once the page is shown.
        auto *typed = new SearchInputWidget(QSize(200, 30), S::current().search(), {}, {}, &page);
        searches->addWidget(typed);
        searches->addStretch();
        form->addRow(label(S::current().search()), searches);

        // keyClicks goes to the focused widget of the active window. Waiting for activation keeps
        // the typed text from being lost before the window takes focus.
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        typed->editor()->setFocus();
        QTest::keyClicks(typed->editor(), QStringLiteral("shelf"));
        // The name field is filled last, so it holds the focus in the picture.
        nameInput->editor()->setFocus();
        QTest::keyClicks(nameInput->editor(), QStringLiteral("Cable tag"));
        VERIFY_CAPTIONS_ON_ONE_LINE(&page);
        save(page.grab().toImage(), language, QStringLiteral("inputs"));
    }

    void buttons()
    {
        QFETCH_GLOBAL(QString, language);
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
        page.resize(560, 250);
        auto *grid = new QGridLayout(&page);
        grid->setContentsMargins(24, 20, 24, 20);
        grid->setSpacing(14);
        // Row 0 holds the plain buttons, row 1 the icon-and-text buttons, row 2 the primary icon
        // button, and rows 3 and 4 the rich-text lines spanning all five columns.
        grid->addWidget(new ButtonPrimaryWidget(S::current().confirm(), [] {}, 80, 28, 12), 0, 0);
        grid->addWidget(new ButtonPrimaryWidget(S::current().save(), [] {}, 80, 28, 12, false), 0, 1);
        grid->addWidget(new ButtonLineWidget(S::current().cancel(), [] {}, 80, 28, 12), 0, 2);
        // The same line button as Cancel, but drawn in the danger colour.
        grid->addWidget(new ButtonLineWidget(S::current().delete_(), [] {}, 80, 28, 12, WidgetColors::danger()), 0, 3);
        grid->addWidget(new ButtonTextWidget(S::current().register_now(),
                                             TextStyleBuilder::instance().build(12, {.color = WidgetColors::primary()}),
                                             [] {}),
                        0, 4);
        auto *create = new ButtonIconTextWidget(QStringLiteral("add.svg"), S::current().folder_create(), Qt::white, [] {});
        auto *hovered = new ButtonIconTextWidget(QStringLiteral("add.svg"), S::current().home_create_label(), Qt::white, [] {});
        grid->addWidget(create, 1, 0, 1, 2, Qt::AlignLeft);
        grid->addWidget(hovered, 1, 2, 1, 2, Qt::AlignLeft);
        grid->addWidget(new ButtonIconTextWidget(QStringLiteral("upload.svg"), S::current().upload(), Qt::transparent, [] {}),
                        1, 4, Qt::AlignLeft);
        grid->addWidget(new ButtonIconTextPrimaryWidget(QStringLiteral("folder_white.svg"), S::current().folder_create(),
                                                        QSize(14, 14), 9, [] {}),
                        2, 0, 1, 2, Qt::AlignLeft);
        const TextStyleBuilder &styles = TextStyleBuilder::instance();
        const QString service = S::current().policy_service_agreement();
        const QString privacy = S::current().policy_privacy_agreement();
        // The same service and privacy strings are placed into the sentence and also given to the
        // two ContentLinks. Link text gets the primary style and the rest of the sentence gets
        // grey.
        auto *policy = new RiceTextWidget(
            Qt::AlignLeft,
            S::current().policy_agreement_confirm_content(service, privacy),
            styles.build(12, {.color = WidgetColors::grey()}),
            styles.build(12, {.color = WidgetColors::primary()}),
            {std::make_shared<ContentLink>(service, [] {}), std::make_shared<ContentLink>(privacy, [] {})});
        grid->addWidget(policy, 3, 0, 1, 5);
        auto *signUp = new RiceTextWidget(
            Qt::AlignHCenter,
            S::current().no_account_register_now(S::current().register_now()),
            styles.build(12, {.color = WidgetColors::grey()}),
            styles.build(12, {.color = WidgetColors::primary(), .fontWeight = QFont::DemiBold}),
            {std::make_shared<ContentLink>(S::current().register_now(), [] {})});
        grid->addWidget(signUp, 4, 0, 1, 5);
        page.show();
        // Sends an enter event straight to one button so it draws its hover look without moving
        // the real cursor. (5, 5) lies inside the button, and sendEvent() delivers the event
        // before it returns.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(hovered, &enter);
        VERIFY_CAPTIONS_ON_ONE_LINE(&page);
        save(page.grab().toImage(), language, QStringLiteral("buttons"));
    }

    void templates()
    {
        QFETCH_GLOBAL(QString, language);
        QVERIFY(m_dir.isValid());
        QList<TemplateData> list;
        // The second name is far too long for a card, so the picture shows how an overlong name is
        // handled.
        const QStringList names{"Shelf label", "Cable tag with a rather long name that does not fit", "Price 40x30",
                                "Asset", "Food date", "Shipping", "Sample 7"};
        for (int i = 0; i < names.size(); ++i) {
            TemplateData data;
            data.name = names.at(i);
            // Sizes vary by index: i = 0 gives 40 x 30, i = 1 gives 50 x 40, i = 2 gives 60 x 50,
            // and i = 3 wraps back to 70 x 30.
            data.width = QString::number(40 + i * 10);
            data.height = QString::number(30 + (i % 3) * 10);
            data.localImagePath = m_dir.filePath(QStringLiteral("t%1.png").arg(i));
            // Each preview file is written before the list widget is built, at the path given in
            // localImagePath.
            QVERIFY(labelPicture(i).save(data.localImagePath));
            list.append(data);
        }
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setStyleSheet(QStringLiteral("QWidget#page { background: #F4F6FA; }"));
        page.resize(900, 640);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 16, 20, 16);
        auto *grid = new TemplateListWidget(list, {}, {}, &page);
        column->addWidget(grid, 1);
        auto *pager = new TablePagerIndicator(118, 10, {});
        column->addWidget(pager, 0, Qt::AlignHCenter);
        page.show();
        // The previews appear only after some time, so the test polls for up to 20 s instead of
        // grabbing at once.
        QTRY_VERIFY_WITH_TIMEOUT(widget_test::previewsShown(grid), 20000);
        // Hovers card 1, the one with the long name, so its hover look is in the picture.
        widget_test::hoverCard(grid, 1);
        // Selects number 5 on the pager, then processes events so the change is painted before the
        // grab.
        pager->pageItem({PagerItemTypes::Number, 5, false});
        QApplication::processEvents();
        save(page.grab().toImage(), language, QStringLiteral("templates"));
    }

    // Places two empty-state widgets side by side: the template one with its callback, and a
    // generic one with an icon and the empty-search text.
    void emptyViews()
    {
        QFETCH_GLOBAL(QString, language);
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
        page.resize(640, 300);
        auto *row = new QHBoxLayout(&page);
        row->addWidget(new TemplateEmptyWidget([] {}));
        row->addWidget(new ListViewEmptyWidget(QStringLiteral("no_data.svg"), S::current().empty_search_template()));
        page.show();
        VERIFY_CAPTIONS_ON_ONE_LINE(&page);
        save(page.grab().toImage(), language, QStringLiteral("empty"));
    }

    void pagers()
    {
        QFETCH_GLOBAL(QString, language);
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 16, 20, 16);
        // Four pagers with growing counts. A target of 0 leaves a pager in its starting state, and
        // the other two select 5 and 17.
        for (const auto &[count, target] : {std::pair{15, 0}, std::pair{100, 0}, std::pair{120, 5}, std::pair{200, 17}}) {
            auto *bar = new TablePagerIndicator(count, 10, {});
            if (target > 0) {
                bar->pageItem({PagerItemTypes::Number, target, false});
            }
            column->addWidget(bar, 0, Qt::AlignLeft);
        }
        // The page is never resized, so Qt sizes it from the layout's size hint when it is first
        // shown.
        page.show();
        QApplication::processEvents();
        save(page.grab().toImage(), language, QStringLiteral("pagers"));
    }

    // Each holder dialog is shown on one backdrop, captured together with its overlays, then
    // dismissed, so every picture holds a single dialog. The last one, the operation dialog, is
    // closed by cleanup().
    void holderDialogs()
    {
        QFETCH_GLOBAL(QString, language);
        std::unique_ptr<QWidget> host(backdrop());
        TipDialog tip(host.get());
        tip.setText(S::current().error_net_connection_timeout());
        tip.setOperation(S::current().i_got_it());
        tip.show();
        // Checks only the captions inside the tip's own view, which is looked up by its tag.
        VERIFY_CAPTIONS_ON_ONE_LINE(OverlayDialog::view(tip.tag()));
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("tip_dialog"));
        tip.dismiss();

        ProgressDialog progress(host.get());
        progress.setText(S::current().uploading());
        progress.show();
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("progress_dialog"));
        progress.dismiss();

        ProgressDialog rendering(host.get());
        // Large page numbers are put into the text so the picture shows the widest form of the
        // message.
        rendering.setText(S::current().pdf_rendering_pages(120, 2000));
        rendering.setCancel([] {});
        rendering.show();
        // Apart from its text, this capture differs from the previous one only by the cancel
        // callback set above.
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("progress_dialog_cancel"));
        rendering.dismiss();

        OperationDialog operation(host.get());
        operation.setText(S::current().error_net_unreachable());
        operation.setOperationL(S::current().exit(), {});
        operation.setOperationR(S::current().retry(), {});
        operation.show();
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("operation_dialog"));
    }

    // The dialogs are temporaries whose show() is called inside the same statement.
    // closeAllOverlays() between scenes keeps one dialog per picture.
    void questionDialogs()
    {
        QFETCH_GLOBAL(QString, language);
        std::unique_ptr<QWidget> host(backdrop());
        HintConfirmDialog(OverlayDialog::newTag(), S::current().template_cover_confirm(), std::nullopt, {}, {})
            .show(host.get());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("hint_confirm_dialog"));
        closeAllOverlays();

        LabelDeleteDialog(OverlayDialog::newTag(), S::current().label_delete_confirm(), {}).show(host.get());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("label_delete_dialog"));
        closeAllOverlays();

        // The two text dialogs differ in whether the controller starts filled or empty, so both
        // the edit look and the hint look are captured.
        TextEditingController name(QStringLiteral("Shelf label"));
        InputTextDialog(&name, S::current().label_input_hint(), {}, S::current().label_rename_edit_save(),
                        S::current().item_action_rename())
            .show(host.get());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("input_text_dialog"));
        closeAllOverlays();

        TextEditingController folder;
        InputTextDialog(&folder, S::current().folder_input_hint(), {}, S::current().folder_name(),
                        S::current().folder_create())
            .show(host.get());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("input_text_dialog_empty"));
        closeAllOverlays();

        // Four folders, each given only a name, fill the dialog's list.
        MoveFileDialog<GalleryFolder>({{QStringLiteral("Labels 2024")}, {QStringLiteral("Warehouse")}, {QStringLiteral("Kitchen")},
                                {QStringLiteral("Archive")}},
                               {}, OverlayDialog::newTag())
            .show(host.get());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("move_file_dialog"));
    }

    void popups()
    {
        QFETCH_GLOBAL(QString, language);
        std::unique_ptr<QWidget> host(backdrop());
        const QString menuTag = OverlayDialog::newTag();
        // show() takes a global point, so the host-local point (120, 140) is mapped to global
        // coordinates first.
        ActionDialog(true,
                     {{S::current().item_action_print(), {}},
                      {S::current().item_action_edit_label(), {}},
                      {S::current().item_action_copy_label(), {}},
                      {S::current().item_action_rename(), {}},
                      {S::current().item_action_delete(), {}}},
                     menuTag)
            .show(host->mapToGlobal(QPoint(120, 140)), host.get());
        auto *menu = OverlayDialog::view(menuTag);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // Sends an enter event to the child named row1 so one menu row is captured in its hover
        // look.
        QApplication::sendEvent(menu->findChild<QWidget *>(QStringLiteral("row1")), &enter);
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("action_dialog"));
        closeAllOverlays();

        // Parented to the host, so it is deleted with it. It is placed and shown by hand because
        // the backdrop's layout does not manage it.
        auto *anchor = new ButtonIconTextWidget(QStringLiteral("add.svg"), S::current().sort_default(), Qt::white, [] {},
                                                host.get());
        anchor->move(400, 80);
        anchor->show();
        // The sort dialog opens from the anchor with the template type, and SizeDesc is given as
        // the current order.
        SortDialog(OverlayDialog::newTag(), SortDialogType::Template, SortType::SizeDesc, {}).show(anchor);
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("sort_dialog"));
        closeAllOverlays();

        // Opened from the same anchor after the sort dialog was closed, with Inch given as the
        // current unit.
        TemplateUnitDialog(OverlayDialog::newTag(), TemplateUnit::Inch, {}).show(anchor);
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("template_unit_dialog"));
    }

    void notices()
    {
        QFETCH_GLOBAL(QString, language);
        std::unique_ptr<QWidget> host(backdrop());
        // Captures a single success notice on its own first, then three more kinds stacked
        // together.
        ToastHolder::success(S::current().save_success());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("notice_success"));
        ToastHolder::warn(S::current().label_input_hint());
        ToastHolder::error(S::current().upload_fail());
        OverlayDialog::showToast(S::current().mine_set_no_new_version());
        save(tessivane::test::captureWithOverlays(host.get()), language, QStringLiteral("notices"));
        // The notices are hidden so they do not stay on screen until their own timers close them.
        for (QWidget *window : OverlayDialog::floatingWindows()) {
            window->hide();
        }
    }
};

// Runs every test slot for both global rows.
QTEST_MAIN(WidgetGalleryTest)
#include "tst_widget_gallery.moc"
