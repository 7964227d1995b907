#pragma once

#include "tessivane_export.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace tessivane::editor {

struct EditorState;

/// The background switcher in the lower left corner of the canvas: closed it shows the
/// background in use with its place ("2/3"), open it lists every background with its number,
/// the one in use framed. The arrow on top opens and closes the list; a tapped thumbnail
/// becomes the background and closes the list. The state machine holds the list, the index and
/// the open flag; the switcher draws them and sends events. Pictures are fetched through the
/// engine's picture loader (web addresses only, with its time-out and size cap); one that cannot
/// be had is drawn as a grey box.
class TESSIVANE_EXPORT EditorCanvasImageWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 84;
    static constexpr int kThumb = 60;

    explicit EditorCanvasImageWidget(QWidget *parent);

    /// The text under the closed switcher's picture, position + 1 "/" count.
    QString placeText() const;
    /// The area of the arrow, of the closed picture and its text, and of the open list's items.
    QRect arrowRect() const;
    QRect closedRect() const;
    QRect itemRect(int index) const;
    /// Whether the picture at `address` has arrived (a failed one counts, as a grey box).
    bool isLoaded(const QString &address) const { return m_pictures.contains(address); }
    QImage picture(const QString &address) const { return m_pictures.value(address); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void follow(const EditorState &state);
    void fetch(const QString &address);
    void drawPicture(QPainter &painter, const QRect &box, const QString &address) const;

    QStringList m_list;
    int m_index = 0;
    bool m_open = false;
    /// Pictures by address; a null image marks one that could not be had.
    QHash<QString, QImage> m_pictures;
    QStringList m_pending;
};

} // namespace tessivane::editor
