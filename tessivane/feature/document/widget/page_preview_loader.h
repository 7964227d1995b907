#pragma once

#include "tessivane_export.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace tessivane {
class BusyArc;
}

namespace tessivane::document {

class PageFolder;

/// A page of a document as a dialog shows it, decoded on the work pool at most at the size the
/// screen can show it (a picture document is the picture's own bytes at full size, which would
/// hold the window for seconds). While it decodes, a turning mark shows in the middle of the
/// widget it is shown in. Only the page last asked for is handed over: a page asked for since,
/// `cancel`, or the loader gone with its dialog drops the page still decoding, and a page whose
/// decoding has not started yet is not decoded at all.
class TESSIVANE_EXPORT PagePreviewLoader final : public QObject
{
public:
    /// A page as shown: `image` (null when the page cannot be read) and the page's own pixel
    /// size (empty when unknown).
    struct Shown
    {
        QImage image;
        QSize pageSize;
    };

    /// `host`: the widget the mark turns in, which owns the loader; `onShown` gets each page
    /// asked for once it is decoded.
    PagePreviewLoader(QWidget *host, std::function<void(const Shown &shown)> onShown);
    ~PagePreviewLoader() override;

    /// Decodes page `index` of `pages` (a page empty there is read from `folder`).
    void load(const QList<QByteArray> &pages, std::shared_ptr<PageFolder> folder, int index);
    /// Drops the page being decoded, if any.
    void cancel();
    /// Whether a page asked for is still being decoded.
    bool isLoading() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBusy();

    QWidget *m_host;
    BusyArc *m_busy;
    std::function<void(const Shown &)> m_onShown;
    /// The number of the page last asked for; a decode of any other one is no longer wanted.
    std::shared_ptr<std::atomic<quint64>> m_wanted = std::make_shared<std::atomic<quint64>>(0);
    QObject *m_waiting = nullptr;
};

} // namespace tessivane::document
