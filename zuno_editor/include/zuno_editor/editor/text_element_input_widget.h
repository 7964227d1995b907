#pragma once

#include "zuno_editor/element/base/base_element_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QPlainTextEdit;

namespace zuno::editor {

class LabelEditorConfigController;
class TextElementConfig;

/// The in-place text input of a text element: an editable field laid over the element's box,
/// 1.3 times as high as the element and styled like it. Every change of the field goes straight
/// into the element (its content, or the value of its one plain source); nothing is committed at
/// the end. The field shows the element's value without its prefix and suffix, which the element
/// keeps on its own.
class TextElementInputWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double heightFactor = 1.3;

    TextElementInputWidget(LabelEditorConfigController &document, ElementWidgetPtr view,
                           QWidget *parent = nullptr);
    ~TextElementInputWidget() override;

    const ElementWidgetPtr &elementView() const { return m_view; }
    QPlainTextEdit *field() const { return m_field; }
    /// The canvas zoom: the field's text is drawn at the element's font size times it.
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void modelChanged();
    void fieldEdited();
    void applyStyle(const TextElementConfig &model);

    QPointer<LabelEditorConfigController> m_document;
    ElementWidgetPtr m_view;
    int m_listenerId = 0;
    std::shared_ptr<const TextElementConfig> m_oldConfig;
    QPlainTextEdit *m_field = nullptr;
    double m_zoom = 1;
};

} // namespace zuno::editor
