#pragma once

#include "feature/editor/view/element/element_panel_kit.h"
#include "model/data/combo_box_models.h"
#include "tessivane_export.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace tessivane {
class EditorElementComboBoxWidget;
class EditorElementPositionBlock;
class InputTextFormWidget;
} // namespace tessivane

namespace tessivane::editor {

class EditorTextStyleBlock;

/// The property panel of a date element: its text as last loaded, where its time comes from
/// (the current time or a fixed moment picked in the date dialog), the date and time pattern,
/// shifts in days and minutes, then the font and layout rows it shares with text and its
/// position. Time settings go to every selected date element, text settings to every selected
/// text and date element, each in one undo step.
class TESSIVANE_EXPORT EditorTimeElementWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorTimeElementWidget(zuno::editor::LabelEditorConfigController &controller, QWidget *parent);
    ~EditorTimeElementWidget() override;

    InputTextFormWidget *contentField() const { return m_contentField; }
    EditorElementComboBoxWidget *timeTypeField() const { return m_timeTypeField; }
    EditorElementComboBoxWidget *formatField() const { return m_formatField; }
    /// The fixed-moment row, shown while the element has a fixed moment.
    QWidget *momentRow() const { return m_momentRow; }
    EditorElementComboBoxWidget *momentField() const { return m_momentField; }
    InputCountWidget *dayField() const { return m_dayField; }
    InputCountWidget *minuteField() const { return m_minuteField; }
    EditorTextStyleBlock *styleBlock() const { return m_style; }
    EditorElementPositionBlock *positionBlock() const { return m_position; }
    const QList<TimeTypeComboBoxModel> &timeTypes() const { return m_timeTypes; }

    /// Applies a time type, a pattern as the pattern picker hands it back.
    void chooseTimeType(int row);
    void choosePattern(const QString &pattern);

private:
    bool isCurrent() const;
    void load(bool all);
    void refresh();
    /// Shows the element's text now in the content box, after a change made here.
    void showContent();
    void onShift(bool days, const QString &text);
    void openTimeTypes();
    void openPatterns();
    void openDateDialog();

    zuno::editor::LabelEditorConfigController &m_controller;
    EditorBloc &m_bloc;
    zuno::editor::ElementWidgetPtr m_element;
    double m_ratio = 1;
    PanelLoadGuard m_guard;
    QList<TimeTypeComboBoxModel> m_timeTypes;
    InputValueNotifier *m_content = nullptr;
    InputValueNotifier *m_days = nullptr;
    InputValueNotifier *m_minutes = nullptr;
    std::optional<PanelFieldSync> m_daySync;
    std::optional<PanelFieldSync> m_minuteSync;
    InputTextFormWidget *m_contentField = nullptr;
    EditorElementComboBoxWidget *m_timeTypeField = nullptr;
    EditorElementComboBoxWidget *m_formatField = nullptr;
    QWidget *m_momentRow = nullptr;
    EditorElementComboBoxWidget *m_momentField = nullptr;
    InputCountWidget *m_dayField = nullptr;
    InputCountWidget *m_minuteField = nullptr;
    EditorTextStyleBlock *m_style = nullptr;
    EditorElementPositionBlock *m_position = nullptr;
};

} // namespace tessivane::editor
