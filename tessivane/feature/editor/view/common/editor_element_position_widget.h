#pragma once

#include "tessivane_export.h"

#include <zuno_editor/element/base/base_element_widget.h>

#include <QSize>
#include <QString>
#include <QWidget>

namespace tessivane {

class FormattedLineEdit;

/// The small numeric field of a panel's position block: a one-line field for a number with at
/// most two decimals and its label ("X", "Y", "Width", "Height") at the right end. A read-only
/// field is greyed and takes no focus. The field keeps nothing: the panel fills it and reads it.
class TESSIVANE_EXPORT EditorElementPositionWidget final : public QWidget
{
    Q_OBJECT

public:
    EditorElementPositionWidget(QSize size, const QString &label, bool readOnly, QWidget *parent = nullptr);

    FormattedLineEdit *field() const { return m_field; }
    QString text() const;
    /// Shows `text` as given (no input filter runs).
    void setText(const QString &text);
    bool isReadOnly() const { return m_readOnly; }

    static constexpr QSize kSize{85, 30};

Q_SIGNALS:
    /// The user is done with the field: Enter was pressed in it or it lost the keyboard focus,
    /// with the text it holds then.
    void committed(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FormattedLineEdit *m_field = nullptr;
    bool m_readOnly;
};

/// The position block every element panel carries: the title "Position", an X and a Y field,
/// then the read-only width and height with the lock mark between them, all in canvas pixels
/// with two decimals. The fields follow the element while it moves or resizes. X and Y are
/// written on Enter or when their field loses the focus, holding a number that differs from the
/// element's: only this element moves, a locked one stays, and no undo step is taken.
class TESSIVANE_EXPORT EditorElementPositionBlock final : public QWidget
{
    Q_OBJECT

public:
    EditorElementPositionBlock(zuno::editor::ElementWidgetPtr element, QWidget *parent = nullptr);
    ~EditorElementPositionBlock() override;

    EditorElementPositionWidget *xField() const { return m_x; }
    EditorElementPositionWidget *yField() const { return m_y; }
    EditorElementPositionWidget *widthField() const { return m_width; }
    EditorElementPositionWidget *heightField() const { return m_height; }

    /// The text a field shows for `value`.
    static QString fieldText(double value);

private:
    void load();
    void commit(bool horizontal, const QString &text);

    zuno::editor::ElementWidgetPtr m_element;
    zuno::editor::BaseElementController::ListenerId m_listener{};
    EditorElementPositionWidget *m_x = nullptr;
    EditorElementPositionWidget *m_y = nullptr;
    EditorElementPositionWidget *m_width = nullptr;
    EditorElementPositionWidget *m_height = nullptr;
};

} // namespace tessivane
