/*
 * Handles the label split's events: each handler builds a new state from the current one with
 * `copyWith` and emits it. Saving a page list resets the counts and the all-pages choice, then
 * reads the first page's size as page work. The count fields pass through `countOf`. Confirming
 * cuts the pages as page work into the tiles kept in `cropImageList` and `cropFolder`. Both the
 * size reading and the cut are awaited, so the state may change in between; the size is applied
 * only while the same list and folder are still held.
 */
#include "feature/document/split/document_pdf_split_bloc.h"

#include "feature/document/page_work.h"
#include "feature/document/pdf/document_pdf_state.h"
#include "generated/l10n.h"

#include <QRegularExpression>

namespace tessivane::document {

DocumentPdfSplitBloc::DocumentPdfSplitBloc(DocumentHooks hooks)
    : Bloc(DocumentPdfSplitState{})
    , m_hooks(hooks.withDefaults())
{}

std::optional<int> DocumentPdfSplitBloc::countOf(const QString &text)
{
    // An optional sign and at most nine digits, so `toInt` can never overflow an int; the text is
    // trimmed first, so " 3 " reads as 3 while "1.5", "" and "3a" read as none.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!whole.match(text.trimmed()).hasMatch()) {
        return std::nullopt;
    }
    const int count = text.trimmed().toInt();
    // The sign passes the pattern but not this range check: "-4" and "0" give none, "+2" gives 2,
    // "11" gives none.
    if (count < 1 || count > kMaxCount) {
        return std::nullopt;
    }
    return count;
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::SaveImageListEvent &event)
{
    // The page shown is kept only if it is a valid index into the new list; for example, index 5
    // with 3 pages gives 0, and an empty list gives 0 as well.
    const int index = state().pageIndex >= 0 && state().pageIndex < event.imageList.size()
                          ? state().pageIndex
                          : 0;
    // The first page's size follows once it is read: that page may be on disk, and large.
    emitState(state().copyWith({.imageList = event.imageList,
                                .pdfWidth = 0,
                                .pdfHeight = 0,
                                .pageIndex = index,
                                .row = 1,
                                .column = 1,
                                .isAllDocument = true,
                                .folder = event.folder}));
    // With no pages there is no first page to measure, so width and height stay 0.
    if (event.imageList.isEmpty()) {
        co_return;
    }
    QSize first;
    try {
        // The lambda copies the list and the folder's shared pointer, so the work holds its own
        // pages however the state changes while it runs.
        auto reading = runPageWork<QSize>([pages = event.imageList, folder = event.folder] {
            return PageImageUtil::sizeOf(PageFolder::pageOf(pages, folder.get(), 0));
        });
        first = co_await reading;
    } catch (...) {
        // The preview keeps no proportions; the split itself reports the page.
        co_return;
    }
    // Pages handed over since have their own size.
    if (isSameList(state().imageList, event.imageList) && state().folder == event.folder) {
        // An invalid `QSize` is −1 × −1; `std::max` turns that into 0 × 0 rather than a negative
        // size.
        emitState(state().copyWith({.pdfWidth = std::max(first.width(), 0), .pdfHeight = std::max(first.height(), 0)}));
    }
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::PageIndexChangeEvent &event)
{
    // The index is taken as given; no range check is made here.
    emitState(state().copyWith({.pageIndex = event.pageIndex}));
    co_return;
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::RowValueChangeEvent &event)
{
    // Text that is no count leaves the last valid count in place, for example while the field is
    // empty during editing.
    if (const std::optional<int> rows = countOf(event.text)) {
        emitState(state().copyWith({.row = *rows}));
    }
    co_return;
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::ColumnValueChangeEvent &event)
{
    if (const std::optional<int> columns = countOf(event.text)) {
        emitState(state().copyWith({.column = *columns}));
    }
    co_return;
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::IsAllDocumentChangeEvent &event)
{
    emitState(state().copyWith({.isAllDocument = event.isAllDocument}));
    co_return;
}

QCoro::Task<> DocumentPdfSplitBloc::on(const split_event::ConfirmSplitEvent &)
{
    // A copy taken at confirm: the cut uses these pages and counts even if later events change the
    // state while it runs.
    const DocumentPdfSplitState at = state();
    m_hooks.showLoading(S::current().pdf_cutting());
    try {
        auto cutting = runPageWork<KeptPages>([at] {
            KeptPages tiles;
            // `remake` builds the new list, with its own folder in `tiles.folder`, from each page
            // in turn. For example, with 3 pages, `isAllDocument` false, `pageIndex` 1 and 2 × 2,
            // the result is page 0, the four tiles of page 1, then page 2.
            tiles.pages = PageFolder::remake(at.imageList, at.folder, &tiles.folder, [&at](int i, const QByteArray &page) {
                // A page not split stays as it was.
                return at.isAllDocument || i == at.pageIndex ? PageImageUtil::splitPage(page, at.row, at.column)
                                                             : QList<QByteArray>{page};
            });
            return tiles;
        });
        KeptPages tiles = co_await cutting;
        m_hooks.dismissLoading();
        // The new non-empty `cropImageList` is what the dialog body watches for before it hands
        // the tiles over.
        emitState(state().copyWith({.cropImageList = std::move(tiles.pages), .cropFolder = tiles.folder}));
    } catch (...) {
        // `cropImageList` is left as it was, so nothing is handed over.
        m_hooks.reportFailure();
    }
}

} // namespace tessivane::document
