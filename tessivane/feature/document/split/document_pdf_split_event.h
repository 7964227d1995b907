/*
 * Defines the split state machine's events as plain structs, gathered in one variant.
 * `DocumentPdfSplitBloc` has one `on` overload for each alternative, and the factories below are
 * the way callers build them.
 */
#pragma once

#include "common/base_bloc_event.h"
#include "feature/document/page_folder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace tessivane::document {

class DocumentPdfSplitBloc;

/// The events of `DocumentPdfSplitBloc`, made by the factories of `DocumentPdfSplitEvent`.
namespace split_event {

struct SaveImageListEvent
{
    QList<QByteArray> imageList;
    /// The pages that are empty in `imageList`, kept on disk.
    std::shared_ptr<PageFolder> folder;
};
struct PageIndexChangeEvent
{
    // An index into the saved list; neither this event nor the bloc's handler checks its range.
    int pageIndex = 0;
};
/// The row field's text.
struct RowValueChangeEvent
{
    // Raw text, possibly empty or not a number; the bloc keeps the last count when `countOf`
    // refuses it.
    QString text;
};
/// The column field's text.
struct ColumnValueChangeEvent
{
    QString text;
};
struct IsAllDocumentChangeEvent
{
    // True cuts every page on confirm; false cuts only the page shown.
    bool isAllDocument = true;
};
// Carries nothing: the bloc cuts with its state as it stands.
struct ConfirmSplitEvent
{};

} // namespace split_event

// The inherited variant constructors let each struct convert to the event, which the factories'
// return statements rely on.
struct DocumentPdfSplitEvent
    : std::variant<split_event::SaveImageListEvent,
                   split_event::PageIndexChangeEvent,
                   split_event::RowValueChangeEvent,
                   split_event::ColumnValueChangeEvent,
                   split_event::IsAllDocumentChangeEvent,
                   split_event::ConfirmSplitEvent>
    , BaseBlocEvent<DocumentPdfSplitBloc, DocumentPdfSplitEvent>
{
    using variant::variant;

    // The folder defaults to none.
    static DocumentPdfSplitEvent saveImageList(QList<QByteArray> imageList,
                                               std::shared_ptr<PageFolder> folder = {})
    {
        return split_event::SaveImageListEvent{std::move(imageList), std::move(folder)};
    }
    static DocumentPdfSplitEvent pageIndexChange(int pageIndex)
    {
        return split_event::PageIndexChangeEvent{pageIndex};
    }
    static DocumentPdfSplitEvent rowValueChange(QString text)
    {
        return split_event::RowValueChangeEvent{std::move(text)};
    }
    static DocumentPdfSplitEvent columnValueChange(QString text)
    {
        return split_event::ColumnValueChangeEvent{std::move(text)};
    }
    static DocumentPdfSplitEvent isAllDocumentChange(bool isAllDocument)
    {
        return split_event::IsAllDocumentChangeEvent{isAllDocument};
    }
    static DocumentPdfSplitEvent confirmSplit() { return split_event::ConfirmSplitEvent{}; }
};

} // namespace tessivane::document
