#pragma once

#include "model/data/print_size_model.h"
#include "widget/page_type.h"

#include <zuno_optional/optional.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tessivane::document {

/// Document mode turns a page into pure black and white at the threshold; image mode keeps it.
enum class PrintEffectType { DocumentMode, ImageMode };
/// How a page is laid on the paper (see `DocumentEditorImageCustomPainter`).
enum class PrintArrangeType { Stretch, Fill, AspectRatio };

/// One decoded page, and the millimetre size it came with: a rendered PDF page carries its
/// resolution, so its paper is the page's own size; an unmarked picture has none (0 × 0).
struct ImageModel
{
    QImage image;
    QSizeF markedMm;

    friend bool operator==(const ImageModel &, const ImageModel &) = default;
};

/// The fixed paper of `type` in millimetres; none for `Custom`.
std::optional<QSizeF> fixedPaperSize(PaperSizeType type);

/// The print settings screen: the pages, the paper, the effect and arrangement, the page choice,
/// the rendered preview of the current page, and the transient loading and error texts.
struct DocumentEditorState
{
    QList<ImageModel> imageList;
    QSizeF paperSize{0, 0};
    double customWidth = 0;
    double customHeight = 0;
    PaperSizeType paperSizeType = PaperSizeType::Custom;
    int pageIndex = 0;
    /// The preview of the current page on the paper, as PNG.
    std::optional<QByteArray> currentImageData;
    PrintEffectType printEffectType = PrintEffectType::DocumentMode;
    double imageQuality = 128;
    PrintArrangeType printArrangeType = PrintArrangeType::Fill;
    PageType pageType = PageType::All;
    QString printPageRangeStr;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    /// Why the page shown could not be made, said in its place with a click to try again;
    /// none while it is made or once it was.
    std::optional<QString> pageError;

    struct Patch
    {
        std::optional<QList<ImageModel>> imageList;
        std::optional<QSizeF> paperSize;
        std::optional<double> customWidth;
        std::optional<double> customHeight;
        std::optional<PaperSizeType> paperSizeType;
        std::optional<int> pageIndex;
        std::optional<QByteArray> currentImageData;
        std::optional<PrintEffectType> printEffectType;
        std::optional<double> imageQuality;
        std::optional<PrintArrangeType> printArrangeType;
        std::optional<PageType> pageType;
        std::optional<QString> printPageRangeStr;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        zuno::OptionalArg<QString> pageError;
    };
    DocumentEditorState copyWith(const Patch &patch) const
    {
        DocumentEditorState next = *this;
        next.imageList = zuno::applyValue(imageList, patch.imageList);
        next.paperSize = zuno::applyValue(paperSize, patch.paperSize);
        next.customWidth = zuno::applyValue(customWidth, patch.customWidth);
        next.customHeight = zuno::applyValue(customHeight, patch.customHeight);
        next.paperSizeType = zuno::applyValue(paperSizeType, patch.paperSizeType);
        next.pageIndex = zuno::applyValue(pageIndex, patch.pageIndex);
        if (patch.currentImageData) {
            next.currentImageData = patch.currentImageData;
        }
        next.printEffectType = zuno::applyValue(printEffectType, patch.printEffectType);
        next.imageQuality = zuno::applyValue(imageQuality, patch.imageQuality);
        next.printArrangeType = zuno::applyValue(printArrangeType, patch.printArrangeType);
        next.pageType = zuno::applyValue(pageType, patch.pageType);
        next.printPageRangeStr = zuno::applyValue(printPageRangeStr, patch.printPageRangeStr);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        next.pageError = zuno::applyOptional(pageError, patch.pageError);
        return next;
    }

    /// The progress overlay with `text` (none closes it); no tip dialog.
    DocumentEditorState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    /// The tip dialog with `text`; no progress overlay.
    DocumentEditorState errorMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> error;
        error.value = text;
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
    }

    friend bool operator==(const DocumentEditorState &, const DocumentEditorState &) = default;
};

} // namespace tessivane::document
