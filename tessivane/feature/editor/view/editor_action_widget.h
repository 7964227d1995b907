#pragma once

#include "model/entity/template_data.h"
#include "tessivane_export.h"

#include <zuno_editor/editor/label_editor_config.h>

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace zuno::editor {
class LabelEditorConfigController;
}

namespace tessivane {
class TextEditingController;
}

namespace tessivane::editor {

struct EditorState;

/// The strip across the top of the editor: leaving, the design's name and size (a tap renames),
/// the label setting, save, print, save to the cloud and save locally. Leaving asks whether to
/// save when the design on the canvas is not the one last saved (or, before any save, the one
/// opened or started with); undo records are compared by identity, never counted.
class TESSIVANE_EXPORT EditorActionWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 60;

    EditorActionWidget(zuno::editor::LabelEditorConfigController &controller,
                       TemplateData routeRecord,
                       QWidget *parent);
    ~EditorActionWidget() override;

    /// Whether leaving now asks to save.
    bool needsSavePrompt() const;
    /// A save starts: the design as it stands becomes the saved one once the save succeeds.
    void noteSaveStarted();

    void exit();
    void save();
    void print();
    void saveToCloud();
    void saveLocally();
    void rename();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onState(const EditorState &previous, const EditorState &current);
    void showDesign(const EditorState &state);
    void followOpening();
    void close();
    void askForName(const QString &title, std::function<void(const QString &)> onSave);
    bool signedIn() const;

    zuno::editor::LabelEditorConfigController &m_controller;
    TemplateData m_routeRecord;
    std::unique_ptr<TextEditingController> m_nameController;
    QLabel *m_name = nullptr;
    QLabel *m_size = nullptr;
    /// The record of the design as last saved (or as opened), by identity.
    zuno::editor::LabelEditorConfigPtr m_cleanRecord;
    /// The record noted when the running save started.
    std::optional<zuno::editor::LabelEditorConfigPtr> m_savingRecord;
    /// A stored design is still being opened: its loaded records count as unchanged until the
    /// user first presses a key or a button.
    bool m_followingOpening = false;
};

} // namespace tessivane::editor
