#pragma once

#include "tessivane_export.h"

#include <QPixmap>
#include <QWidget>

namespace tessivane {

/// A picture of the application's asset folder ("assets/mac/<name>") drawn at a fixed logical
/// size. It is drawn from the vector source at the screen's pixel ratio, so it stays sharp on
/// high-density screens.
class TESSIVANE_EXPORT SvgIcon : public QWidget
{
    Q_OBJECT

public:
    SvgIcon(const QString &name, QSize size, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);

    /// The named picture rendered at `size` logical pixels for `devicePixelRatio`; a null pixmap
    /// when the asset is missing.
    static QPixmap pixmap(const QString &name, QSize size, qreal devicePixelRatio);
    /// The named picture's own size (its view box), or an empty size when it is missing.
    static QSize naturalSize(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace tessivane
