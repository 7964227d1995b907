#pragma once

#include "common/base_bloc_event.h"
#include "feature/document/editor/document_editor_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <variant>

namespace tessivane::document {

class DocumentEditorBloc;
class PageFolder;
class PdfRenderer;

/// What "/pdfEditor" may be given besides the bare page list: the pages with the document's name,
/// the renderer of a PDF whose pages are rendered as they are needed (an empty page is one
/// still to be rendered), and the folder of the pages kept on disk (an empty page kept there is
/// read from it).
struct DocumentPages
{
    QList<QByteArray> pages;
    QString name;
    std::shared_ptr<PdfRenderer> renderer;
    std::shared_ptr<PageFolder> folder;
};

/// The events of `DocumentEditorBloc`, made by the factories of `DocumentEditorEvent`.
namespace editor_event {

struct SaveImageListEvent
{
    QList<QByteArray> pages;
    /// The document's name, the title of its print jobs.
    QString name;
    /// Renders the pages that are empty in `pages`, when they are needed.
    std::shared_ptr<PdfRenderer> renderer;
    /// Holds the pages that are empty in `pages` and kept on disk, read when they are needed.
    std::shared_ptr<PageFolder> folder;
};
struct PageIndexChangeEvent
{
    int index = 0;
};
struct PaperSizeTypeChangeEvent
{
    PaperSizeType type = PaperSizeType::Custom;
};
struct SetPaperWidthEvent
{
    double width = 0;
};
struct SetPaperHeightEvent
{
    double height = 0;
};
struct PrintEffectTypeChangeEvent
{
    PrintEffectType type = PrintEffectType::DocumentMode;
};
/// The threshold slider moves: the value is kept, the preview waits for the release.
struct ImageQualityChangeEvent
{
    double value = 128;
};
/// The threshold slider is released: the value is kept and the preview redrawn.
struct ImageBuildChangeEvent
{
    double value = 128;
};
struct PrintArrangeTypeChangeEvent
{
    PrintArrangeType type = PrintArrangeType::Fill;
};
struct PrintPageTypeEvent
{
    PageType type = PageType::All;
};
struct PrintPageRangeStrChangeEvent
{
    QString text;
};
/// Prints the chosen pages; `context` is the sending screen, which must still be shown for a
/// Bluetooth job to be sent.
struct PrintEvent
{
    QPointer<QWidget> context;
};
/// Renders the preview of the current page on the paper.
struct ShowImageChangeEvent
{};
/// The "Cancel" of the progress overlay: the print being prepared is dropped.
struct CancelEvent
{};
/// A click on the page shown where it could not be made: it is made again.
struct RetryPageEvent
{};

} // namespace editor_event

struct DocumentEditorEvent
    : std::variant<editor_event::SaveImageListEvent,
                   editor_event::PageIndexChangeEvent,
                   editor_event::PaperSizeTypeChangeEvent,
                   editor_event::SetPaperWidthEvent,
                   editor_event::SetPaperHeightEvent,
                   editor_event::PrintEffectTypeChangeEvent,
                   editor_event::ImageQualityChangeEvent,
                   editor_event::ImageBuildChangeEvent,
                   editor_event::PrintArrangeTypeChangeEvent,
                   editor_event::PrintPageTypeEvent,
                   editor_event::PrintPageRangeStrChangeEvent,
                   editor_event::PrintEvent,
                   editor_event::ShowImageChangeEvent,
                   editor_event::CancelEvent,
                   editor_event::RetryPageEvent>
    , BaseBlocEvent<DocumentEditorBloc, DocumentEditorEvent>
{
    using variant::variant;

    static DocumentEditorEvent saveImageList(QList<QByteArray> pages,
                                             QString name = {},
                                             std::shared_ptr<PdfRenderer> renderer = {},
                                             std::shared_ptr<PageFolder> folder = {})
    {
        return editor_event::SaveImageListEvent{std::move(pages), std::move(name), std::move(renderer),
                                                std::move(folder)};
    }
    static DocumentEditorEvent pageIndexChange(int index) { return editor_event::PageIndexChangeEvent{index}; }
    static DocumentEditorEvent paperSizeTypeChange(PaperSizeType type)
    {
        return editor_event::PaperSizeTypeChangeEvent{type};
    }
    static DocumentEditorEvent setPaperWidth(double width) { return editor_event::SetPaperWidthEvent{width}; }
    static DocumentEditorEvent setPaperHeight(double height) { return editor_event::SetPaperHeightEvent{height}; }
    static DocumentEditorEvent printEffectTypeChange(PrintEffectType type)
    {
        return editor_event::PrintEffectTypeChangeEvent{type};
    }
    static DocumentEditorEvent imageQualityChange(double value) { return editor_event::ImageQualityChangeEvent{value}; }
    static DocumentEditorEvent imageBuildChange(double value) { return editor_event::ImageBuildChangeEvent{value}; }
    static DocumentEditorEvent printArrangeTypeChange(PrintArrangeType type)
    {
        return editor_event::PrintArrangeTypeChangeEvent{type};
    }
    static DocumentEditorEvent printPageType(PageType type) { return editor_event::PrintPageTypeEvent{type}; }
    static DocumentEditorEvent printPageRangeStrChange(QString text)
    {
        return editor_event::PrintPageRangeStrChangeEvent{std::move(text)};
    }
    static DocumentEditorEvent print(QWidget *context) { return editor_event::PrintEvent{context}; }
    static DocumentEditorEvent cancel() { return editor_event::CancelEvent{}; }
    static DocumentEditorEvent retryPage() { return editor_event::RetryPageEvent{}; }
};

} // namespace tessivane::document
