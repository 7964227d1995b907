#pragma once

#include "model/data/print_set_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace tessivane {

class InputCountWidget;
class InputValueNotifier;
class PrintPreViewSetWidget;
class SvgIcon;
namespace print {
struct PrinterManageState;
}

/// The print options of the printer panel, all kept by the print dispatcher: the copies field
/// (1 to 1000, back to 1 whenever the panel is made), the paper type and paper position for a
/// Bluetooth printer, the print direction, and for a system printer whether the system print
/// dialog is used. A typed number of copies reaches the dispatcher at once, limited to 1..1000
/// (an emptied field counts 1), so a print started while the field still has the keyboard prints
/// what the field shows.
class TESSIVANE_EXPORT PrinterSetWidget final : public QWidget
{
    Q_OBJECT

public:
    /// `width` is the panel's width; the captions take the room their texts need, beside their
    /// controls, or above them when the room left beside would be too narrow for a picker.
    explicit PrinterSetWidget(int width, QWidget *parent = nullptr);

    /// Called with a direction the user picked while the panel sits in a label preview, which
    /// shows the page turned at once.
    void setOnPreviewDirection(std::function<void(const PrintDirectionTypeModel &)> callback);

    InputCountWidget *copiesField() const { return m_copies; }
    PrintPreViewSetWidget *paperTypePicker() const { return m_paperType; }
    PrintPreViewSetWidget *directionPicker() const { return m_direction; }
    PrintPreViewSetWidget *positionPicker() const { return m_position; }
    QWidget *systemPrintBox() const { return m_systemPrint; }

    /// The width the captions get.
    static int captionWidth();

    static constexpr int kRowHeight = 30;

    /// Whether the captions sit above their controls (a narrow panel).
    bool stacked() const { return m_stacked; }

private:
    QWidget *addRow(const QString &title, QWidget *control, const QString &name);
    void render(const print::PrinterManageState &state);
    void copiesTyped(const QString &text);

    bool m_stacked = false;
    QList<PrintPaperTypeModel> m_paperTypes;
    QList<PrintDirectionTypeModel> m_directions;
    QList<PaperLocationTypeModel> m_positions;
    InputValueNotifier *m_copiesValue = nullptr;
    InputCountWidget *m_copies = nullptr;
    PrintPreViewSetWidget *m_paperType = nullptr;
    PrintPreViewSetWidget *m_direction = nullptr;
    PrintPreViewSetWidget *m_position = nullptr;
    QWidget *m_paperTypeRow = nullptr;
    QWidget *m_positionRow = nullptr;
    QWidget *m_systemPrint = nullptr;
    SvgIcon *m_systemPrintMark = nullptr;
    std::function<void(const PrintDirectionTypeModel &)> m_onPreviewDirection;
};

} // namespace tessivane
