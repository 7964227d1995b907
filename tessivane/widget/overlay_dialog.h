#pragma once

#include "tessivane_export.h"

#include <QColor>
#include <QFuture>
#include <QPoint>
#include <QRect>
#include <QString>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace tessivane {

/// How an overlay entry opens and closes.
struct OverlayOptions
{
    /// A click on the mask around the view closes the entry.
    bool clickMaskDismiss = false;
    /// The back request (Escape) closes the entry.
    bool backDismiss = false;
    /// Colour of the mask laid over the window behind the view.
    QColor maskColor = QColor(0, 0, 0, 89);
    /// Runs whenever the entry closes, whatever closed it.
    std::function<void()> onDismiss;
    /// Set for a pop-up attached to a place of the window (global coordinates): the view hangs
    /// below the target, centred under it (`Qt::AlignHCenter`) or opening to the right of it
    /// (`Qt::AlignRight`). Unset, the view is centred in the window.
    std::optional<QRect> attachTarget;
    Qt::Alignment attachAlignment = Qt::AlignHCenter;
};

/// The overlay service of the window: dialogs, pop-ups and the busy overlay are views laid over
/// the window's content, each under a tag that closes it again. An entry is a layer inside the
/// window (a child widget covering it, with the mask), so it dims, moves and closes with the
/// window and needs no compositor. An entry is modal: the window behind it takes no clicks,
/// keys or shortcuts until it closes. Notices and toasts float above everything in the window
/// and take no input.
///
/// Lookups from an entry continue at the view that opened it (`setLookupParent`), so the opened
/// view finds the opener's state machines with `read<T>(...)`; the entry closes when that view
/// goes.
class TESSIVANE_EXPORT OverlayDialog
{
public:
    /// A new random version-4 UUID text, the tag of one dialog.
    static QString newTag();

    /// Shows `view` under `tag` over the window of `context` (or the application's window when
    /// none is given, or `context`'s window is not on screen) and takes ownership of it. An entry already open under `tag` is closed
    /// first. The future completes when the entry closes, with the result given to `dismiss`
    /// (an empty value when there was none).
    static QFuture<std::any> show(const QString &tag,
                                  QWidget *view,
                                  OverlayOptions options = {},
                                  QWidget *context = nullptr);
    /// Closes the entry under `tag` with `result`; nothing happens when no entry is open there.
    static void dismiss(const QString &tag, std::any result = {});
    static bool isShowing(const QString &tag);
    /// The view shown under `tag`, or nullptr.
    static QWidget *view(const QString &tag);
    /// The tags of the open entries, the top-most last.
    static QStringList openTags();

    /// Shows `card` at the centre of the window, above every entry, for `msecs`; it fades in
    /// and out over 200 ms. Notices do not replace each other.
    static void showNotice(QWidget *card, int msecs, QWidget *context = nullptr);
    /// Shows a bare text at the bottom centre of the window for 2 seconds; toasts asked for
    /// while one shows wait for their turn.
    static void showToast(const QString &text, QWidget *context = nullptr);
    /// The notices and toasts currently on screen, oldest first.
    static QList<QWidget *> floatingWindows();

    /// The window dialogs open over when no opener is given; the active window when unset.
    static void setHostWindow(QWidget *window);
    static QWidget *hostWindow(const QWidget *context = nullptr);
};

} // namespace tessivane
