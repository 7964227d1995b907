#pragma once

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

namespace tessivane::test {

/// A text a screen paints itself on one line (a navigation title, a menu row): the text, the
/// font it is drawn in and the room it has, with a name for the failure message.
struct PaintedCaption
{
    QString where;
    QString text;
    QFont font;
    QSize room;
};

/// The gallery check of every screen: the one-line captions of a scene that wrap or are cut,
/// each as "<where>: <problem>: <text>". It paints `root` first, then looks at
/// - every visible label without word wrap: its text wider or taller than the label, or cut
///   with an ellipsis;
/// - every sentence with links (`RiceTextWidget`) that had to be cut, or that spills onto a
///   second line where it was made for one (`setMaxLines(1)`);
/// - every button whose caption had to be cut (`ButtonBase::isTextElided`);
/// - each of `painted`, wider or taller than its room;
/// and it reports when the interface font is not the one the application draws with (a
/// missing font makes every other finding meaningless).
/// Use it on each scene in both languages, after the scene is on screen (dialogs and notices
/// included: they lie inside the window): VERIFY_CAPTIONS_ON_ONE_LINE(window, painted).
QStringList captionsNotOnOneLine(QWidget *root, const QList<PaintedCaption> &painted = {});

} // namespace tessivane::test

/// Fails the running test, listing them, when a one-line caption under `root` wraps or is cut.
#define VERIFY_CAPTIONS_ON_ONE_LINE(root, ...)                                                      \
    do {                                                                                           \
        const QStringList captionProblems_ = tessivane::test::captionsNotOnOneLine(root, ##__VA_ARGS__); \
        QVERIFY2(captionProblems_.isEmpty(), qPrintable(captionProblems_.join(QLatin1Char('\n'))));  \
    } while (false)
