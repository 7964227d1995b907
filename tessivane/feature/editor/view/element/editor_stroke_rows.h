#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>
#include <zuno_editor/public/line_type.h>

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessivane {
class EditorElementComboBoxWidget;
class InputCountWidget;
class InputValueNotifier;
} // namespace tessivane

namespace tessivane::editor {

/// The line type and line width rows of the line and shape panels. The width is shown in
/// millimetres with one decimal; a typed width that differs from the shown one is written in
/// canvas pixels. The owner says how to read and write its kind.
class TESSIVANE_EXPORT EditorStrokeRows final : public QWidget
{
    Q_OBJECT

public:
    struct Stroke
    {
        double lineWidth = 1;
        zuno::editor::LineType lineType;
    };
    struct Access
    {
        /// The panel's element's stroke, none when it is gone.
        std::function<std::optional<Stroke>()> current;
        /// Both setters leave the elements alone once the panel's element is no longer the
        /// primary one.
        std::function<void(double pixels)> setWidth;
        std::function<void(const zuno::editor::LineType &)> setType;
    };

    /// The access of a panel whose `element` keeps its stroke in a `Config` (with `lineWidth`
    /// and `lineType`); the setters are called only while `isCurrent` holds.
    template<typename Config>
    static Access accessOf(zuno::editor::ElementWidgetPtr element,
                           std::function<bool()> isCurrent,
                           std::function<void(double pixels)> setWidth,
                           std::function<void(const zuno::editor::LineType &)> setType)
    {
        Access access;
        access.current = [element]() -> std::optional<Stroke> {
            const auto model = element ? element->controller().template valueAs<Config>() : nullptr;
            if (!model) {
                return std::nullopt;
            }
            return Stroke{model->lineWidth, model->lineType};
        };
        access.setWidth = [isCurrent, setWidth = std::move(setWidth)](double pixels) {
            if (isCurrent()) {
                setWidth(pixels);
            }
        };
        access.setType = [isCurrent, setType = std::move(setType)](const zuno::editor::LineType &type) {
            if (isCurrent()) {
                setType(type);
            }
        };
        return access;
    }

    EditorStrokeRows(double canvasRatio, const PanelLoadGuard &guard, Access access, QWidget *parent = nullptr);

    /// Fills the width holder (under the panel's guard); a field being typed into keeps its text
    /// unless `all`.
    void load(bool all);
    void setResetKey(const QString &key);
    /// Redraws the line type's name.
    void refresh();

    EditorElementComboBoxWidget *typeField() const { return m_typeField; }
    InputCountWidget *widthField() const { return m_widthField; }
    const QList<LineTypeComboBoxModel> &options() const { return m_options; }
    /// The position of `type` among the options, -1 when it is none of them.
    int indexOf(const zuno::editor::LineType &type) const;

private:
    void openTypes();
    void onWidth(const QString &text);
    QString widthText(double pixels) const;

    double m_ratio;
    Access m_access;
    QList<LineTypeComboBoxModel> m_options;
    InputValueNotifier *m_width = nullptr;
    std::optional<PanelFieldSync> m_widthSync;
    EditorElementComboBoxWidget *m_typeField = nullptr;
    InputCountWidget *m_widthField = nullptr;
};

} // namespace tessivane::editor
