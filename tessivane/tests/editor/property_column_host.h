#pragma once

#include "editor_fixture.h"

#include <common/provider.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <widget/input_count_widget.h>
#include <widget/overlay_dialog.h>
#include <widget/widget_colors.h>

#include <zuno_editor/editor/label_editor_config_controller.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

/// The editor's property column in a window of its own, over the editor state machine of an
/// `EditorFixture` (signed in, against the fake service) whose 50 x 30 mm label is drawn at
/// `ratio` canvas pixels per millimetre. Elements are added to `controller()` and selected with
/// `select`; the column then shows the primary element's panel.
class PropertyColumnHost
{
public:
    explicit PropertyColumnHost(double ratio)
    {
        auto label = std::make_shared<zuno::editor::LabelEditorConfig>();
        label->width = 50;
        label->height = 30;
        zuno::editor::LabelEditorConfigController::Options options;
        options.printPxPoint = ratio;
        EditorFixture *owner = &fixture;
        fixture.controller = std::make_unique<zuno::editor::LabelEditorConfigController>(
            label, nullptr,
            [owner](const QList<zuno::editor::ElementWidgetPtr> &selection) {
                if (owner->bloc) {
                    owner->bloc->add(tessivane::editor::SelectElementChangeEvent{selection});
                }
            },
            options);
        fixture.start(EditorFixture::record(QStringLiteral("panels")));
        window.resize(tessivane::editor::EditorElementPropertyWidget::kWidth + 40, 860);
        tessivane::WidgetColors::fillBackground(window, tessivane::WidgetColors::pageBackground());
        tessivane::ProviderScope::attach(&window)->provideValue(fixture.bloc);
        column = new tessivane::editor::EditorElementPropertyWidget(*fixture.controller, &window);
        column->setGeometry(20, 0, tessivane::editor::EditorElementPropertyWidget::kWidth, 860);
        window.show();
        tessivane::OverlayDialog::setHostWindow(&window);
    }

    ~PropertyColumnHost()
    {
        for (const QString &tag : tessivane::OverlayDialog::openTags()) {
            tessivane::OverlayDialog::dismiss(tag);
        }
        tessivane::OverlayDialog::setHostWindow(nullptr);
    }

    zuno::editor::LabelEditorConfigController &controller() { return *fixture.controller; }

    /// Selects `views` (the last is the primary) and waits for its panel of type `Panel`.
    template<typename Panel>
    Panel *select(const QList<zuno::editor::ElementWidgetPtr> &views)
    {
        fixture.select(views);
        const auto shown = [&] {
            return fixture.state().selectElement() == views.last() && column->shownElement() == views.last()
                   && qobject_cast<Panel *>(column->panel()) != nullptr;
        };
        if (!QTest::qWaitFor(shown, 5000)) {
            return nullptr;
        }
        QApplication::processEvents();
        return qobject_cast<Panel *>(column->panel());
    }

    /// Presses the up (or down) arrow of a number field.
    static void step(tessivane::InputCountWidget *field, bool up)
    {
        QList<QWidget *> arrows;
        for (QWidget *child : field->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->size() == QSize(20, 8)) {
                arrows << child;
            }
        }
        QTest::mouseClick(arrows.value(up ? 0 : 1), Qt::LeftButton);
    }

    /// The texts of the notices on screen now.
    static QStringList notices()
    {
        QStringList texts;
        for (QWidget *notice : tessivane::OverlayDialog::floatingWindows()) {
            for (const QLabel *label : notice->findChildren<QLabel *>()) {
                texts << label->text();
            }
        }
        return texts;
    }

    EditorFixture fixture;
    QWidget window;
    tessivane::editor::EditorElementPropertyWidget *column = nullptr;
};
