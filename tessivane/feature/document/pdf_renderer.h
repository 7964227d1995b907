#pragma once

#include "feature/document/page_image_util.h"
#include "tessivane_export.h"
#include "zuno_editor/public/ordinary_file.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <map>
#include <optional>
#include <vector>

class QProcess;
class QTimer;

namespace tessivane::document {

/// A PDF opened and rendered in a process of its own (`tessivane-pdf-render`): the window never
/// waits on the PDF renderer, and a document that makes the renderer spin or swell costs the
/// helper process, not the application. Opening is bounded by a time for the document's
/// structure; each page by a time and a memory budget (the helper's resident memory, watched
/// from here, and in builds without the address sanitizer an address-space limit in the helper
/// itself). Past a bound the helper is ended and what waited on it fails with `PageImageError`
/// (its reason tells a page that took too long, a helper ended from outside, a missing helper
/// program and an encrypted document apart); a later page starts a new helper on the same file.
/// A page that takes its helper down fails alone: the pages queued behind it go to a new helper
/// on the same file, a few times per document (`kMaxRestarts`), and the page that failed is
/// never sent again unasked. A new helper starts only once the one before has ended.
/// The helper ends with the application however that ends, and bounds its own steps too.
/// A helper that breaks the exchange (says "loading" twice, writes while no page is asked for,
/// or answers for another page than the one asked for) is ended as one past a bound: nothing it
/// says unasked is kept here. The document is opened here once, judged by what was opened: a
/// path that is no ordinary file is refused before any helper starts
/// (`PageImageError::Reason::NotAFile`), and every helper reads the file opened here, handed to
/// it open, never the path again: a link or a rename after the opening reaches no helper.
///
/// One renderer serves one document: the state machine, the viewer and printing share it, and
/// its requests are answered one at a time; two requests for one page wait on one rendering.
///
/// Lives on the user-interface thread. Whoever awaits `open` or `render` keeps the object alive
/// until the call ends (hold it in a `std::shared_ptr`).
class TESSIVANE_EXPORT PdfRenderer final : public QObject
{
    Q_OBJECT

public:
    /// How many times a document's helper is started again for the pages queued behind a page
    /// that took it down; past that they fail as interrupted (a later request starts a new one).
    static constexpr int kMaxRestarts = 3;

    struct Limits
    {
        /// How long the helper may take to read the document's structure, once it has started.
        int openMs = 5000;
        /// How long one page may take to render.
        int pageMs = 30000;
        /// The most resident memory the helper may hold.
        qint64 memoryBytes = qint64(1) << 30;
    };

    explicit PdfRenderer(QObject *parent = nullptr);
    PdfRenderer(Limits limits, QObject *parent = nullptr);
    ~PdfRenderer() override;

    /// The helper program: the one installed beside the running program when there is one
    /// (even when it cannot be run: it is never traded for another), else the one this build
    /// made.
    static QString program();

    /// Opens the PDF at `path` (here, at once) and reads it in a new helper; the number of
    /// pages. Raises `PageImageError` when the file is no ordinary file, cannot be opened or is
    /// no PDF the renderer reads within the bound.
    QCoro::Task<int> open(QString path);
    /// Waits for the opening under way (or done) to end: the number of pages, or the opening's
    /// `PageImageError`.
    QCoro::Task<int> opened();
    /// Page `index` as the helper rendered it (see `PageImageUtil::renderPageImage`): marked,
    /// grey when the page is; with a valid `fit`, as large as fits that box (a page shown on the
    /// screen), never larger than its printing resolution. Raises `PageImageError` when the page
    /// renders to no image, passes a bound, or the renderer was cancelled.
    QCoro::Task<QImage> renderImage(int index, QSize fit = QSize());
    /// Page `index` as a marked PNG (`renderImage`, encoded off this thread), as the document's
    /// pages are kept for printing and cutting. Raises as `renderImage` does.
    QCoro::Task<QByteArray> render(int index);
    /// Ends the helper: what waits fails at once, and later calls fail too.
    void cancel();
    /// Ends the helper: what waits fails at once; a later page starts a new one.
    void interrupt();

    /// The number of pages of the open document; 0 before it opened.
    int pageCount() const { return m_pageCount; }
    /// The most resident memory the helper was seen to hold, in bytes.
    qint64 peakMemory() const { return m_peakMemory; }
    /// Whether a helper was ended for passing its memory budget.
    bool overBudget() const { return m_overBudget; }
    /// How many pages the helpers rendered and handed over.
    int pagesRendered() const { return m_pagesRendered; }
    /// How many times a helper was started again for the pages queued behind a page that took
    /// the one before down.
    int restarts() const { return m_restarts; }
    /// The most bytes of a helper's output seen waiting here to be read: what a helper says
    /// unasked ends it, so this stays near one read of its pipe.
    qint64 peakPending() const { return m_peakPending; }

Q_SIGNALS:
    /// A request ended (answered or failed).
    void replied();

private:
    enum class Phase { Idle, Opening, Ready, Dead };
    using Reason = PageImageError::Reason;
    struct Request
    {
        /// The waiters of this page.
        std::vector<quint64> ids;
        int index;
        /// The box the page is to fit; invalid for the page's own resolution.
        QSize fit;
    };
    /// A page as the helper answered it, or why it did not.
    struct Answer
    {
        QImage image;
        Reason reason = Reason::Unreadable;
    };
    /// The page now arriving, once its header line was read: its rows fill `image`.
    struct Incoming
    {
        QImage image;
        qint64 received = 0;
    };

    void start();
    /// Ends at the next `replied`.
    QCoro::Task<> nextReply();
    void onOutput();
    /// Reads the rows of the page arriving; true once they are all here.
    bool readRows();
    /// Takes a header line of a page: false when it is no page this side accepts.
    bool takePageHeader(const QList<QByteArray> &words);
    void watchMemory();
    void sendNext();
    /// Ends the helper and fails everything that waits on it for `reason`.
    void stop(Reason reason);
    /// The helper went down, or is taken down, over the page in flight: that page (and any
    /// request for it queued behind) fails for `reason`; the other pages queued go to a new
    /// helper while the document has restarts left, else they fail as `stop` fails them.
    void lose(Reason reason);
    void finishOpening(bool opened);
    void answer(const Request &request, Answer answer);

    Limits m_limits;
    /// The document, open; the helpers inherit it.
    zuno::editor::OrdinaryFile m_file;
    QProcess *m_process = nullptr;
    /// The helper last ended, while it has not yet exited: the next one waits for it.
    QPointer<QProcess> m_ending;
    QTimer *m_deadline;
    QTimer *m_watch;
    Phase m_phase = Phase::Idle;
    bool m_cancelled = false;
    bool m_overBudget = false;
    int m_pageCount = 0;
    int m_pagesRendered = 0;
    int m_restarts = 0;
    qint64 m_peakMemory = 0;
    qint64 m_peakPending = 0;
    /// Whether the helper said "loading": it says so once.
    bool m_loadingSeen = false;
    std::optional<Incoming> m_incoming;
    std::deque<Request> m_queue;
    std::optional<Request> m_inFlight;
    std::map<quint64, Answer> m_answers;
    quint64 m_nextId = 0;
    std::optional<bool> m_openResult;
    /// Why the last opening failed.
    Reason m_openFailure = Reason::Unreadable;
};

} // namespace tessivane::document
