/*
 * Collects the one-line captions under a widget tree that are too big for their room or cut, and
 * returns each as a message. `captionsNotOnOneLine` first compares the application's font family
 * with the interface font. It then paints the root once and walks its labels, the placeholders of
 * its empty line edits, its `RiceTextWidget` sentences and its `ButtonBase` buttons, and finally
 * the captions the caller painted itself. Labels, placeholders and painted captions are measured
 * here by `fitProblem` against their room. Sentences and buttons report their own elision and line
 * count. `name` gives each finding a short path.
 */
#include "caption_fit.h"

#include <common/interface_font.h>
#include <widget/button_base.h>
#include <widget/rice_text_widget.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QtMath>

namespace tessivane::test {

namespace {

// The single ellipsis character that elided text carries; any label text containing it counts as
// cut.
const QChar kEllipsis(0x2026);

QString name(const QWidget *widget)
{
    QString path = widget->objectName();
    // Prepends named ancestors until the path holds two slashes; unnamed ancestors are skipped and
    // do not count. Example: label "title" in "header" in "page" in "window" gives
    // "page/header/title", and the walk stops before "window".
    for (const QWidget *w = widget->parentWidget(); w != nullptr && path.count(QLatin1Char('/')) < 2; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            path.prepend(w->objectName() + QLatin1Char('/'));
        }
    }
    // The class name is used only when neither the widget nor any ancestor visited has a name.
    return path.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : path;
}

/// What is wrong with a text of `lines` drawn in `font` in `room`, or nothing.
QString fitProblem(const QStringList &lines, qreal width, const QFont &font, QSize room)
{
    // Width gets 1 px of slack and height 2 px. Example: width 101.3 in a 100 px room is more than
    // 101, so the result is "needs 102 px, has 100".
    const QFontMetricsF metrics(font);
    if (width > room.width() + 1) {
        return QStringLiteral("needs %1 px, has %2").arg(qCeil(width)).arg(room.width());
    }
    // n lines take n ascents and n descents plus n-1 leadings. Example: 2 lines with ascent 12,
    // descent 4 and leading 1 need 33 px, which fails a 30 px room because 33 > 32.
    const qreal height = lines.size() * metrics.ascent() + lines.size() * metrics.descent()
                         + (lines.size() - 1) * metrics.leading();
    if (height > room.height() + 2) {
        return QStringLiteral("needs %1 px high, has %2").arg(qCeil(height)).arg(room.height());
    }
    return {};
}

QString labelProblem(const QLabel &label)
{
    const QString text = label.text();
    if (text.contains(kEllipsis)) {
        return QStringLiteral("cut");
    }
    const int margin = label.margin();
    // The label's margin is taken off every side of its contents rect.
    const QSize room = label.contentsRect().adjusted(margin, margin, -margin, -margin).size();
    // AutoText counts as rich only when Qt guesses markup, which follows QLabel's own rule.
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        // Rich text is laid out without a document margin, and its ideal width is used. The whole
        // plain text is passed as one line, so the height check counts a single line.
        return fitProblem({document.toPlainText()}, document.idealWidth(), label.font(), room);
    }
    // Plain text is measured one line per newline, and the widest line sets the width.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(label.font());
    qreal width = 0;
    for (const QString &line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    return fitProblem(lines, width, label.font(), room);
}

} // namespace

QStringList captionsNotOnOneLine(QWidget *root, const QList<PaintedCaption> &painted)
{
    QStringList problems;
    const QString used = QFontInfo(QApplication::font()).family();
    if (used != InterfaceFont::family()) {
        problems.append(QStringLiteral("the interface font %1 is not in use (%2 is)").arg(InterfaceFont::family(), used));
    }
    // Painted once, so that every widget has laid out and drawn what it shows.
    (void) root->grab();
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // Word-wrapping labels may take several lines, so they are skipped, as are hidden and
        // empty labels.
        if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        if (const QString problem = labelProblem(*label); !problem.isEmpty()) {
            problems.append(QStringLiteral("%1: %2: %3").arg(name(label), problem, label->text()));
        }
    }
    for (const QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // A hint that does not fit its empty field.
        if (!edit->isVisibleTo(root) || !edit->text().isEmpty() || edit->placeholderText().isEmpty()) {
            continue;
        }
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        // Rebuilds the rect the style gives the edit's text, less the edit's own text margins.
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        // Takes 2 px more off each side horizontally; the height is left as it is.
        const QSize room(contents.width() - 2 * 2, contents.height());
        const qreal width = QFontMetricsF(edit->font()).horizontalAdvance(edit->placeholderText());
        if (const QString problem = fitProblem({edit->placeholderText()}, width, edit->font(), room); !problem.isEmpty()) {
            problems.append(QStringLiteral("%1: hint %2: %3").arg(name(edit), problem, edit->placeholderText()));
        }
    }
    for (const RiceTextWidget *sentence : root->findChildren<RiceTextWidget *>()) {
        if (!sentence->isVisibleTo(root)) {
            continue;
        }
        QString text;
        // The parts are joined only to quote the sentence in the message.
        for (const auto &part : sentence->parts()) {
            text += part->text;
        }
        // A cut sentence is reported as cut, not as wrapping, even when it also spans lines.
        if (sentence->isElided()) {
            problems.append(QStringLiteral("%1: cut: %2").arg(name(sentence), text));
        } else if (sentence->maxLines() == 1 && sentence->lineCount() > 1) {
            problems.append(QStringLiteral("%1: wraps: %2").arg(name(sentence), text));
        }
    }
    for (const ButtonBase *button : root->findChildren<ButtonBase *>()) {
        if (button->isVisibleTo(root) && button->isTextElided()) {
            problems.append(QStringLiteral("%1: cut: %2").arg(name(button), button->text()));
        }
    }
    for (const PaintedCaption &caption : painted) {
        // Painted captions are measured as a single line in their own font.
        const qreal width = QFontMetricsF(caption.font).horizontalAdvance(caption.text);
        if (const QString problem = fitProblem({caption.text}, width, caption.font, caption.room); !problem.isEmpty()) {
            problems.append(QStringLiteral("%1: %2: %3").arg(caption.where, problem, caption.text));
        }
    }
    return problems;
}

} // namespace tessivane::test
