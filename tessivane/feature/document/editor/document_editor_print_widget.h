#pragma once

#include "feature/document/editor/document_editor_state.h"
#include "tessivane_export.h"

#include <QList>
#include <QWidget>

class QSlider;
class QLabel;

namespace tessivane {
class InputCountWidget;
class InputTextWidget;
class InputValueNotifier;
class PrinterManageWidget;
class SvgIcon;
} // namespace tessivane

namespace tessivane::document {

/// The print settings panel of document printing, a scrolling column: paper size (three fixed
/// sizes or custom sides), print effect and the threshold of document mode, arrangement, page
/// choice with the range field, the printer panel, and the print and back buttons. Every choice
/// goes to `DocumentEditorBloc`; the panel shows the state it holds.
class TESSIVANE_EXPORT DocumentEditorPrintWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEditorPrintWidget(QWidget *parent = nullptr);
    ~DocumentEditorPrintWidget() override;

    static constexpr int kWidth = 225;
    static constexpr int kColumnWidth = 185;
    /// Slider positions: 100 steps of 2.5 from 0 to 250.
    static constexpr int kSliderSteps = 100;
    static constexpr double kSliderStep = 2.5;

    /// The option rows by name: "paper0".."paper3", "docMode", "imageMode", "stretch", "fill",
    /// "aspectRatio", "pageAll", "pageCurrent", "pageRange" (tests tap them).
    QWidget *option(const QString &name) const;
    InputCountWidget *widthField() const { return m_widthField; }
    InputCountWidget *heightField() const { return m_heightField; }
    InputValueNotifier *widthValue() const { return m_width; }
    InputValueNotifier *heightValue() const { return m_height; }
    QWidget *customSize() const { return m_custom; }
    QWidget *threshold() const { return m_threshold; }
    QSlider *slider() const { return m_slider; }
    InputTextWidget *rangeField() const { return m_range; }
    PrinterManageWidget *printerPanel() const { return m_printer; }
    QWidget *printButton() const { return m_print; }
    QWidget *backButton() const { return m_back; }

private:
    struct Option
    {
        QString name;
        QWidget *row;
        SvgIcon *mark;
        QLabel *label;
    };
    QWidget *addOption(QWidget *parent, const QString &name, const QString &text, std::function<void()> onTap);
    void render(const DocumentEditorState &state);
    void mark(const QString &name, bool chosen);

    QList<Option> m_options;
    InputValueNotifier *m_width = nullptr;
    InputValueNotifier *m_height = nullptr;
    QWidget *m_custom = nullptr;
    InputCountWidget *m_widthField = nullptr;
    InputCountWidget *m_heightField = nullptr;
    QWidget *m_threshold = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_sliderValue = nullptr;
    InputTextWidget *m_range = nullptr;
    PrinterManageWidget *m_printer = nullptr;
    QWidget *m_print = nullptr;
    QWidget *m_back = nullptr;
};

} // namespace tessivane::document
