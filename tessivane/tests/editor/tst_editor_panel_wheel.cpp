// The mouse wheel over the editor's property panels scrolls them: a slider, spin box or
// drop-down in a panel takes the wheel only while it has the keyboard focus, in every panel kind
// of the running editor page.

#include "../portal/portal_app_fixture.h"
#include "editor_page_opener.h"
#include "../widget/wheel_test_util.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <await_task.h>
#include <common/provider.h>
#include <feature/editor/bloc/editor_bloc.h>
#include <feature/editor/view/editor_element_property_widget.h>
#include <feature/editor/view/editor_page.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/element/image/image_element_config.h>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

constexpr int kWheelWaitMs = 10000;

/// A slider, a spin box and a drop-down put at the top of a panel's column, over a filler that
/// makes every panel taller than its place.
struct WheelControls
{
    QSlider *slider = nullptr;
    QSpinBox *spin = nullptr;
    QComboBox *combo = nullptr;

    QList<QWidget *> all() const { return {slider, spin, combo}; }
    QList<int> values() const { return {slider->value(), spin->value(), combo->currentIndex()}; }
};

WheelControls addControls(QScrollArea *scroll)
{
    WheelControls controls;
    auto *column = qobject_cast<QVBoxLayout *>(scroll->widget()->layout());
    auto *row = new QWidget(scroll->widget());
    auto *rows = new QVBoxLayout(row);
    controls.slider = new QSlider(Qt::Horizontal, row);
    controls.slider->setRange(0, 100);
    controls.slider->setValue(50);
    controls.spin = new QSpinBox(row);
    controls.spin->setRange(0, 100);
    controls.spin->setValue(50);
    controls.combo = new QComboBox(row);
    controls.combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    controls.combo->setCurrentIndex(1);
    for (QWidget *control : controls.all()) {
        rows->addWidget(control);
    }
    column->insertWidget(0, row);
    auto *filler = new QWidget(scroll->widget());
    filler->setFixedHeight(1500);
    column->addWidget(filler);
    row->show();
    filler->show();
    return controls;
}

} // namespace

class EditorPanelWheelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalAppFixture> m_fixture;

    EditorPage *page() const
    {
        return qobject_cast<EditorPage *>(m_fixture->app->navigator()->currentRoute()->page());
    }
    LabelEditorConfigController &controller() const { return *page()->controller(); }

    void openEditor()
    {
        QVERIFY(openActiveEditorPage(*m_fixture, QStringLiteral("Seed tray"), QStringLiteral("60"),
                                     QStringLiteral("40"), QSize(1400, 800)));
    }

    /// Adds an element of `kind` and waits for its panel; gives the panel's scrolling column.
    QScrollArea *panelOf(const QString &kind)
    {
        LabelEditorConfigController &c = controller();
        if (kind == u"text") {
            c.addTextElement();
        } else if (kind == u"date") {
            c.addDateElement();
        } else if (kind == u"barcode") {
            c.addBarCodeElement();
        } else if (kind == u"2-D code") {
            test::await(c.addQRCodeElement());
        } else if (kind == u"shape") {
            c.addShapeElement(ShapeType::Rect);
        } else if (kind == u"line") {
            c.addLineElement(LineDirection::Horizontal);
        } else if (kind == u"table") {
            c.addTableElement();
        } else {
            auto picture = std::make_shared<ImageElementConfig>();
            picture->elementId = QStringLiteral("picture-1");
            picture->isIcon = kind == u"icon";
            picture->width = 40;
            picture->height = 40;
            c.addConfigList({picture});
            c.hotKeySelectElement(c.getElementList().first());
        }
        EditorElementPropertyWidget *column = page()->propertyColumn();
        if (!QTest::qWaitFor([&] { return column->panel() != nullptr && !c.selectElementList().isEmpty()
                                          && column->shownElement() == c.selectElementList().last(); },
                             kWheelWaitMs)) {
            return nullptr;
        }
        QApplication::processEvents();
        return column->panel()->findChild<QScrollArea *>(QStringLiteral("panelScroll"));
    }

private Q_SLOTS:
    void initTestCase() { Navigator::setAnimationsEnabled(false); }
    void init() { m_fixture = std::make_unique<PortalAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void unfocusedControlsScroll_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"text", "date", "barcode", "2-D code", "picture", "shape", "icon", "line", "table"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    /// A wheel over each control without the focus moves the panel and leaves every value and the
    /// focus as they were. Once a control has the focus, the wheel is its own.
    void unfocusedControlsScroll()
    {
        QFETCH(QString, kind);
        openEditor();
        QScrollArea *scroll = panelOf(kind);
        QVERIFY(scroll != nullptr);
        const WheelControls controls = addControls(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWheelWaitMs);
        const QList<int> values = controls.values();
        for (QWidget *control : controls.all()) {
            bar->setValue(0);
            QApplication::processEvents();
            widget_test::wheel(control);
            QVERIFY2(bar->value() > 0, control->metaObject()->className());
            QCOMPARE(controls.values(), values);
            QVERIFY(!control->hasFocus());
        }

        // Once the spin box has the focus, the wheel turns it and the panel stays.
        bar->setValue(0);
        QApplication::processEvents();
        controls.spin->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(controls.spin->hasFocus());
        widget_test::wheel(controls.spin);
        QCOMPARE(controls.spin->value(), 49);
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(EditorPanelWheelTest)
#include "tst_editor_panel_wheel.moc"
