#pragma once

#include "common/bloc.h"
#include "feature/document/document_hooks.h"
#include "feature/document/split/document_pdf_split_event.h"
#include "feature/document/split/document_pdf_split_state.h"

#include <optional>

namespace tessivane::document {

/// The label split's state machine: keeps the pages, the page shown, the counts of rows and
/// columns and the choice of every page or one, and cuts the pages into equal tiles on confirm
/// (off the user-interface thread, under the loading overlay).
class TESSIVANE_EXPORT DocumentPdfSplitBloc final
    : public Bloc<DocumentPdfSplitBloc, DocumentPdfSplitEvent, DocumentPdfSplitState>
{
public:
    explicit DocumentPdfSplitBloc(DocumentHooks hooks = {});

    /// The most rows or columns a page is split into.
    static constexpr int kMaxCount = 10;
    /// A count field's text as a count: a decimal whole number from 1 to 10, else none.
    static std::optional<int> countOf(const QString &text);

    QCoro::Task<> on(const split_event::SaveImageListEvent &event);
    QCoro::Task<> on(const split_event::PageIndexChangeEvent &event);
    QCoro::Task<> on(const split_event::RowValueChangeEvent &event);
    QCoro::Task<> on(const split_event::ColumnValueChangeEvent &event);
    QCoro::Task<> on(const split_event::IsAllDocumentChangeEvent &event);
    QCoro::Task<> on(const split_event::ConfirmSplitEvent &event);

private:
    DocumentHooks m_hooks;
};

} // namespace tessivane::document
