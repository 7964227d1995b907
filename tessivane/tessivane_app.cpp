#include "tessivane_app.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/editor/label_editor_widget.h>
#include <zuno_editor/element/barcode/barcode_config_controller.h>
#include <zuno_editor/element/table/table_element_config.h>
#include <zuno_editor/element/table/table_element_controller.h>
#include <zuno_editor/element/text/text_element_controller.h>

#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tessivane {

namespace {

using namespace zuno::editor;

/// The label canvas with a small example label, shown until the editor screen takes its place.
/// It owns the document controller; the canvas goes first, as it listens to the controller.
class ExampleLabelEditor final : public QWidget
{
public:
    explicit ExampleLabelEditor(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto document = std::make_shared<LabelEditorConfig>();
        document->width = 60;
        document->height = 40;
        document->labelName = QStringLiteral("Example");
        document->scale = 0.7;
        m_controller = std::make_unique<LabelEditorConfigController>(
            document,
            [](ChoiceMode) {},
            [](const QList<ElementWidgetPtr> &) {},
            LabelEditorConfigController::Options{.canvasCanMove = false});
        m_canvas = new LabelEditorWidget(*m_controller, this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_canvas);
        // The elements are laid out on the label box, whose size is known once the canvas has
        // been fitted into the shown window.
        QTimer::singleShot(0, this, [this] { addExampleElements(); });
    }

    ~ExampleLabelEditor() override
    {
        delete m_canvas;
        m_controller->dispose();
    }

private:
    ElementWidgetPtr lastAdded() const { return m_controller->getElementList().last(); }

    void addExampleElements()
    {
        QSizeF box = m_canvas->canvasBoxSize();
        if (box.isEmpty()) {
            box = QSizeF(600, 400);
        }
        const double w = box.width();
        const double h = box.height();
        LabelEditorConfigController &c = *m_controller;

        c.addTextElement();
        if (auto *text = dynamic_cast<TextElementController *>(&lastAdded()->controller())) {
            text->updateFontSize(h * 0.07);
            text->updateContent(QStringLiteral("Tessivane"));
            text->updateWidth(w * 0.4);
            text->updateXY(w * 0.05, h * 0.05);
        }

        c.addBarCodeElement();
        lastAdded()->controller().updateXY(w * 0.05, h * 0.22);
        lastAdded()->controller().updateSize(w * 0.5, h * 0.3);

        c.addQRCodeElement();
        lastAdded()->controller().updateXY(w * 0.66, h * 0.08);
        lastAdded()->controller().updateSize(h * 0.42, h * 0.42);

        c.addTableElement();
        auto &table = static_cast<TableElementController &>(lastAdded()->controller());
        table.updateXY(w * 0.05, h * 0.6);
        table.updateSize(w * 0.9, h * 0.32);
        const QStringList cells = {QStringLiteral("Batch"), QStringLiteral("A-0042"),
                                   QStringLiteral("Packed"), QStringLiteral("2026-12-14")};
        const auto model = table.config();
        for (int i = 0; i < cells.size() && i < model->textList.size(); ++i) {
            // A cell text also goes to the selected cells: write each with none selected.
            c.cleanTableTextSelected();
            table.updateDataSourceContent(*table.config()->textList.at(i), cells.at(i));
        }
        c.cleanTableTextSelected();
        c.cancelSelectAllElement();
        c.addRecords();
    }

    std::unique_ptr<LabelEditorConfigController> m_controller;
    LabelEditorWidget *m_canvas = nullptr;
};

} // namespace

QWidget *createMainWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Tessivane"));
    window->setCentralWidget(new ExampleLabelEditor(window));
    window->resize(1100, 720);
    return window;
}

} // namespace tessivane
