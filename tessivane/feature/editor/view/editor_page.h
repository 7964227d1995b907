#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <zuno_editor/editor/label_editor_config.h>
#include <zuno_editor/element/base/base_element_widget.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zuno::editor {
class LabelEditorConfigController;
class LabelEditorWidget;
} // namespace zuno::editor

namespace tessivane {
class ProgressDialog;
class TipDialog;
} // namespace tessivane

namespace tessivane::editor {

class EditorActionWidget;
class EditorCanvasImageWidget;
class EditorElementAddWidget;
class EditorElementOperateWidget;
class EditorHotkeyWidget;
class EditorMouseRightDialog;
class EditorElementPropertyWidget;
class EditorScaleWidget;
struct EditorState;

/// The label editor screen ("/editor"): it turns the route's template record into the canvas
/// controller it owns for its whole life, hands that controller to the editor's state machine and
/// lays the palette, the action bar, the operation bar, the property column and the canvas around
/// it. The state machine's loading text shows in a progress overlay, its error text in a tip
/// dialog, and its overwrite and delete questions as prompts.
class TESSIVANE_EXPORT EditorPage final : public QWidget
{
    Q_OBJECT

public:
    EditorPage(const TemplateData &templateData, QWidget *parent);
    ~EditorPage() override;

    /// The record the page works with: a record in millimetres as it is; an inch record or one
    /// without a unit whose width reads below 10 holds inches, and its copy in millimetres (unit
    /// inch, sizes and gaps times 25.4) stands for it.
    static TemplateData startRecord(const TemplateData &templateData);
    /// The document a design starts with (before its file is loaded).
    static zuno::editor::LabelEditorConfigPtr initialDocument(const TemplateData &record);
    /// Whether the record names a stored design (a cloud id or a local file) to open.
    static bool opensStoredDesign(const TemplateData &record);

    zuno::editor::LabelEditorConfigController *controller() const { return m_controller.get(); }
    zuno::editor::LabelEditorWidget *canvas() const { return m_canvas; }
    EditorActionWidget *actionBar() const { return m_actionBar; }
    EditorElementAddWidget *palette() const { return m_palette; }
    EditorScaleWidget *scaleBar() const { return m_scaleBar; }
    EditorElementOperateWidget *operateBar() const { return m_operateBar; }
    EditorCanvasImageWidget *canvasImages() const { return m_canvasImages; }
    EditorHotkeyWidget *hotkeys() const { return m_hotkeys; }
    /// The right-click menu last opened (its tag names its overlay), or nullptr.
    const EditorMouseRightDialog *rightMenu() const { return m_rightMenu.get(); }
    EditorElementPropertyWidget *propertyColumn() const { return m_propertyColumn; }
    /// The record the route was opened with.
    const TemplateData &routeRecord() const { return m_routeRecord; }

    /// Opens the label-setting dialog on the state's record; a confirmed record goes to the
    /// state machine. With `applyAtOnce` the size is also given to the canvas straight away.
    void openLabelSetting(bool applyAtOnce = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onState(const EditorState &previous, const EditorState &current);
    /// Sends the stored design to the state machine once the canvas has its size: the design is
    /// read in the canvas's pixels, and a canvas fitted only afterwards would show it (and save
    /// it) at another size.
    void openStoredDesignWhenFitted();
    void selectionChanged();
    /// Opens the right-click menu for a press at `windowPosition` (the canvas window's
    /// coordinates) over `element`, or over empty canvas when it is null.
    void rightClick(const QPointF &windowPosition, const zuno::editor::ElementWidgetPtr &element);

    TemplateData m_routeRecord;
    std::unique_ptr<zuno::editor::LabelEditorConfigController> m_controller;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    zuno::editor::LabelEditorWidget *m_canvas = nullptr;
    EditorActionWidget *m_actionBar = nullptr;
    EditorElementAddWidget *m_palette = nullptr;
    EditorScaleWidget *m_scaleBar = nullptr;
    EditorElementOperateWidget *m_operateBar = nullptr;
    EditorCanvasImageWidget *m_canvasImages = nullptr;
    EditorHotkeyWidget *m_hotkeys = nullptr;
    std::unique_ptr<EditorMouseRightDialog> m_rightMenu;
    std::optional<TemplateData> m_storedDesign;
    EditorElementPropertyWidget *m_propertyColumn = nullptr;
};

} // namespace tessivane::editor
