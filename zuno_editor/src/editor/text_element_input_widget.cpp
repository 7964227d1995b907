/*
 * Edits a text element in place with a borderless QPlainTextEdit laid over it. The constructor
 * reads the element's current text and style from its controller, styles the field scaled by the
 * zoom, and registers a controller listener, which the destructor removes. Typing is written back
 * through the document or the controller, depending on the element's first data source. Controller
 * notifications reapply the font only when a formatting field differs from the snapshot kept in
 * m_oldConfig. The widget itself paints a one-pixel outline and optional handles around the field.
 */
#include "zuno_editor/editor/text_element_input_widget.h"

#include "zuno_editor/editor/label_editor_config_controller.h"
#include "zuno_editor/element/text/text_element_config.h"
#include "zuno_editor/element/text/text_element_controller.h"

#include <QPainter>
#include <QPlainTextEdit>

namespace zuno::editor {

namespace {

// Shared by the outline, the handles and, at 20% opacity, the selection highlight.
constexpr QRgb inputColor = 0xFF003591;
// The placeholder content of a new text element: the field starts empty instead.
const QString placeholderContent = QStringLiteral("Zavur Ivuraruz");

std::shared_ptr<const TextElementConfig> textOf(const ElementWidgetPtr &view)
{
    return view->controller().valueAs<TextElementConfig>();
}

// Only formatting and size fields are compared, never the text, so edits typed into the field
// don't make modelChanged restyle it.
bool styleDiffers(const TextElementConfig &a, const TextElementConfig &b)
{
    return a.isUnderline != b.isUnderline || a.isStrikethrough != b.isStrikethrough
           || a.fontSize != b.fontSize || a.fontFamily != b.fontFamily || a.isBold != b.isBold
           || a.isItalic != b.isItalic || a.wordSpace != b.wordSpace || a.width != b.width
           || a.height != b.height;
}

} // namespace

TextElementInputWidget::TextElementInputWidget(LabelEditorConfigController &document,
                                               ElementWidgetPtr view, QWidget *parent)
    : QWidget(parent)
    , m_document(&document)
    , m_view(std::move(view))
{
    const auto model = textOf(m_view);
    // Snapshot that modelChanged compares incoming configs against.
    m_oldConfig = model;

    m_field = new QPlainTextEdit(this);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->document()->setDocumentMargin(0);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setAutoFillBackground(false);
    QPalette palette = m_field->palette();
    // A transparent base lets the fill drawn in paintEvent show through. The highlighted-text
    // colour is kept equal to the text colour, so a selection only tints the background.
    palette.setColor(QPalette::Base, Qt::transparent);
    QColor highlight = QColor::fromRgba(inputColor);
    highlight.setAlphaF(0.2);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    m_field->setPalette(palette);

    QString value;
    // With no data sources the text lives in content, and a first source of the Normal type holds
    // it in textValue; any other first source leaves the field empty.
    if (model->dataSourceList.isEmpty()) {
        value = model->content;
    } else if (model->dataSourceList.first().type == TextDataSourceType::Normal) {
        value = model->dataSourceList.first().textValue;
    }
    if (value == placeholderContent) {
        value.clear();
    }
    applyStyle(*model);
    // The text is set before textChanged is connected, so filling the field doesn't call
    // fieldEdited and write back.
    m_field->setPlainText(value);
    m_field->moveCursor(QTextCursor::End);
    connect(m_field, &QPlainTextEdit::textChanged, this, &TextElementInputWidget::fieldEdited);
    // The listener id is kept so the destructor can detach the callback, which captures this.
    m_listenerId = m_view->controller().addListener([this] { modelChanged(); });
    m_field->setFocus();
}

TextElementInputWidget::~TextElementInputWidget()
{
    m_view->controller().removeListener(m_listenerId);
}

void TextElementInputWidget::setZoom(double zoom)
{
    // Restyles from the controller's current config, not from the snapshot.
    if (zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    applyStyle(*textOf(m_view));
}

void TextElementInputWidget::applyStyle(const TextElementConfig &model)
{
    QFont font(model.fontFamily.isEmpty() ? defaultFontFamily() : model.fontFamily);
    // Pixel size is the rounded scaled font size, at least 1: fontSize 12 at zoom 1.5 gives 18,
    // while fontSize 0.3 at zoom 1 rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(model.fontSize * m_zoom))));
    font.setWeight(model.isBold ? QFont::Bold : QFont::Normal);
    font.setItalic(model.isItalic);
    font.setUnderline(model.isUnderline);
    font.setStrikeOut(model.isStrikethrough);
    // wordSpace is applied as absolute spacing between letters, scaled by the zoom, while word
    // spacing is set to zero.
    font.setLetterSpacing(QFont::AbsoluteSpacing, model.wordSpace * m_zoom);
    font.setWordSpacing(0);
    m_field->setFont(font);
}

void TextElementInputWidget::modelChanged()
{
    const auto model = textOf(m_view);
    // The snapshot moves forward only on a formatting change, so later comparisons are made
    // against the last applied style.
    if (!model || !m_oldConfig) {
        return;
    }
    if (styleDiffers(*model, *m_oldConfig)) {
        // A change made from a property panel gives the focus back to the field.
        applyStyle(*model);
        m_oldConfig = model;
        m_field->setFocus();
    }
}

void TextElementInputWidget::fieldEdited()
{
    // Writes need the concrete TextElementController; without it, a config or the document, the
    // edit is dropped.
    auto *controller = dynamic_cast<TextElementController *>(&m_view->controller());
    const auto model = textOf(m_view);
    if (!controller || !model || !m_document) {
        return;
    }
    const QString text = m_field->toPlainText();
    // Uses the same choice of target as the constructor, so text loaded from a source goes back to
    // it; other source types aren't written.
    if (model->dataSourceList.isEmpty()) {
        m_document->textElementUpdateContent(*controller, text);
    } else if (model->dataSourceList.first().type == TextDataSourceType::Normal) {
        controller->updateDataSourceContent(text, 0);
    }
    m_field->setFocus();
}

void TextElementInputWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The field is inset by one pixel on each side, leaving the outline from paintEvent visible: a
    // 100x40 widget gives a 98x38 field at (1, 1).
    m_field->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void TextElementInputWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(inputColor);
    // Outline in the selection colour, the field on the theme's surface inside it.
    painter.fillRect(rect(), color);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
    const auto model = textOf(m_view);
    if (!model) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The handle radius follows the zoom. Each handle is centred on an edge midpoint (right for
    // showROpe, bottom for showBOpe), so only its inner half falls inside the widget.
    const double r = model->handleRadius * m_zoom;
    if (model->showROpe) {
        painter.drawEllipse(QPointF(width(), height() / 2.0), r, r);
    }
    if (model->showBOpe) {
        painter.drawEllipse(QPointF(width() / 2.0, height()), r, r);
    }
}

} // namespace zuno::editor
