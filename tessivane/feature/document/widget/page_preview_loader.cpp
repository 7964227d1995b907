/*
 * Decodes one page at a time on the work pool, shows a busy arc centred over the host while it
 * waits, and hands the result to onShown when the watcher's finished signal arrives. A shared
 * counter numbers the requests: load and cancel both bump it. A worker that starts after the
 * counter has moved returns an empty result without decoding. cancel deletes the watcher, so a
 * dropped request never reaches onShown.
 */
#include "feature/document/widget/page_preview_loader.h"

#include "feature/document/page_folder.h"
#include "feature/document/page_image_util.h"
#include "widget/busy_arc.h"
#include "widget/widget_colors.h"
#include "zuno_editor/utils/work_pool.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QScreen>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace tessivane::document {

namespace {

/// The largest page a dialog over `host` can show: its screen, in device pixels.
QSize showBox(const QWidget *host)
{
    const QScreen *screen = host->screen();
    // Without a screen, or with a screen of no size, the decode is capped at the preview side in
    // both directions.
    if (screen == nullptr || screen->size().isEmpty()) {
        return QSize(PageImageUtil::kPreviewSide, PageImageUtil::kPreviewSide);
    }
    // A 1920×1080 screen at ratio 2 gives a 3840×2160 cap.
    return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
}

} // namespace

PagePreviewLoader::PagePreviewLoader(QWidget *host, std::function<void(const Shown &)> onShown)
    : QObject(host)
    , m_host(host)
    , m_busy(new BusyArc(32, WidgetColors::primary(), QColor(0xFFE5E9F0u), 3, host))
    , m_onShown(std::move(onShown))
{
    m_busy->setObjectName(QStringLiteral("pageBusy"));
    m_busy->hide();
    host->installEventFilter(this);
}

PagePreviewLoader::~PagePreviewLoader()
{
    // A page still waiting for a thread is not decoded for nobody.
    ++*m_wanted;
}

void PagePreviewLoader::load(const QList<QByteArray> &pages, std::shared_ptr<PageFolder> folder, int index)
{
    // Cancelling first drops any earlier request. The counter value read next is the one this
    // request must still match when its worker starts.
    cancel();
    const quint64 wanted = *m_wanted;
    auto *watcher = new QFutureWatcher<Shown>(this);
    m_waiting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_waiting = nullptr;
        watcher->deleteLater();
        m_busy->hide();
        m_onShown(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        zuno::editor::workPool(),
        [pages, folder = std::move(folder), index, box = showBox(m_host), wanted, current = m_wanted] {
            Shown shown;
            // The counter is checked once, before decoding. A request dropped mid-decode still
            // runs to the end, but its watcher is already gone.
            if (*current != wanted) {
                return shown;
            }
            try {
                const QByteArray bytes = PageFolder::pageOf(pages, folder.get(), index);
                shown.pageSize = PageImageUtil::sizeOf(bytes);
                shown.image = PageImageUtil::decodeToFit(bytes, box);
            } catch (...) {
                // An unreadable page shows nothing; a cut of it reports it.
                shown.image = QImage();
            }
            return shown;
        }));
    placeBusy();
    m_busy->raise();
    m_busy->show();
}

void PagePreviewLoader::cancel()
{
    ++*m_wanted;
    // Its page is dropped unseen; the thread still decoding it ends on its own.
    delete m_waiting;
    m_waiting = nullptr;
    m_busy->hide();
}

bool PagePreviewLoader::isLoading() const
{
    return m_waiting != nullptr;
}

bool PagePreviewLoader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        placeBusy();
    }
    return false;
}

void PagePreviewLoader::placeBusy()
{
    m_busy->move((m_host->width() - m_busy->width()) / 2, (m_host->height() - m_busy->height()) / 2);
}

} // namespace tessivane::document
