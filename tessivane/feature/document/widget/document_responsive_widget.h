#pragma once

#include "tessivane_export.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace tessivane::document {

/// The frame of every document printing screen: on a window at least as wide as a desktop it
/// shows the screen; on a narrower one only the centred word for the width the window has,
/// "平板" (tablet) or "手机" (phone), as the layout breakpoints of the shell decide.
class TESSIVANE_EXPORT DocumentResponsiveWidget final : public QWidget
{
    Q_OBJECT

public:
    /// Takes `content` as its child.
    explicit DocumentResponsiveWidget(QWidget *content, QWidget *parent = nullptr);

    /// Whether the narrow-window word shows instead of the screen.
    bool isNarrow() const;
    /// The word shown on a narrow window ("" while the screen shows).
    QString narrowText() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QStackedLayout *m_stack;
    QWidget *m_content;
    QLabel *m_narrow;
    QPointer<QWidget> m_watched;
};

} // namespace tessivane::document
