#pragma once

#include "feature/document/page_folder.h"
#include "feature/document/pdf/document_pdf_controller.h"
#include "feature/document/pdf_renderer.h"

#include <zuno_optional/optional.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tessivane::document {

/// How a document arrived: picked in the open dialog, or dropped on the document page (or handed
/// back by the page editor, which counts as dropped).
enum class SelectDocumentType { Select, Drag };

/// The processing modes of the document page.
enum class DocumentMode : int { AutoCrop = 1, Split = 2, CustomCrop = 3, DirectPrint = 4 };

/// What the document page shows and hands on: the open document, its page images (encoded
/// images in page order: PNGs of the rendered pages, or an image document's own bytes), the
/// result of the last trim, the chosen mode and the transient loading and error texts.
///
/// A PDF's pages are rendered as they are needed: when it opens none is (the viewer renders
/// the page it shows at the screen's size); an empty element of `imageDataList` is a page kept
/// on disk in `pageFolder`, or still to be rendered by `pageRenderer`. An empty element of
/// `cropImageList` is a trimmed page kept on disk in `cropFolder`.
struct DocumentPdfState
{
    /// The page viewer's controller, made with the first PDF and kept.
    std::shared_ptr<DocumentPdfController> pdfController;
    /// The open document's path; for a converted office file, the downloaded PDF.
    std::optional<QString> file;
    bool isImage = true;
    QList<QByteArray> imageDataList;
    /// One PNG per page, in page order.
    QList<QByteArray> cropImageList;
    /// The open PDF's pages rendered at their printing resolution for a trim; none for an image.
    std::shared_ptr<PageFolder> pageFolder;
    /// The pages of the last trim that are not held in `cropImageList`.
    std::shared_ptr<PageFolder> cropFolder;
    /// 1 automatic trim, 2 label split, 3 custom crop, 4 direct print.
    int selectIndex = 1;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;
    /// The renderer of the open PDF, which renders the pages not yet rendered; none for an image.
    std::shared_ptr<PdfRenderer> pageRenderer;
    /// An image document's picture as the document area shows it, decoded with its bytes off
    /// the window's thread (at most `PageImageUtil::kPreviewSide` a side).
    QImage imagePreview;

    struct Patch
    {
        std::optional<std::shared_ptr<DocumentPdfController>> pdfController;
        std::optional<QString> file;
        std::optional<bool> isImage;
        std::optional<QList<QByteArray>> imageDataList;
        std::optional<QList<QByteArray>> cropImageList;
        std::optional<std::shared_ptr<PageFolder>> pageFolder;
        std::optional<std::shared_ptr<PageFolder>> cropFolder;
        std::optional<int> selectIndex;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
        std::optional<std::shared_ptr<PdfRenderer>> pageRenderer;
        std::optional<QImage> imagePreview;
    };
    DocumentPdfState copyWith(const Patch &patch) const
    {
        DocumentPdfState next = *this;
        next.pdfController = zuno::applyValue(pdfController, patch.pdfController);
        if (patch.file) {
            next.file = patch.file;
        }
        next.isImage = zuno::applyValue(isImage, patch.isImage);
        next.imageDataList = zuno::applyValue(imageDataList, patch.imageDataList);
        next.cropImageList = zuno::applyValue(cropImageList, patch.cropImageList);
        next.pageFolder = zuno::applyValue(pageFolder, patch.pageFolder);
        next.cropFolder = zuno::applyValue(cropFolder, patch.cropFolder);
        next.selectIndex = zuno::applyValue(selectIndex, patch.selectIndex);
        next.loadMsg = zuno::applyOptional(loadMsg, patch.loadMsg);
        next.errorMsg = zuno::applyOptional(errorMsg, patch.errorMsg);
        next.pageRenderer = zuno::applyValue(pageRenderer, patch.pageRenderer);
        next.imagePreview = zuno::applyValue(imagePreview, patch.imagePreview);
        return next;
    }

    /// The progress overlay with `text` (none closes it); no tip dialog.
    DocumentPdfState loadingMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> load;
        load.value = text;
        return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
    }
    /// The tip dialog with `text` (none: no tip dialog); no progress overlay.
    DocumentPdfState errorMsgState(const std::optional<QString> &text) const
    {
        zuno::Optional<QString> error;
        error.value = text;
        return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
    }

    friend bool operator==(const DocumentPdfState &, const DocumentPdfState &) = default;
};

/// Whether two page lists are the same list, not merely equal: every trim, crop or split makes
/// a new list, and each new one is handed on, even when it holds the same pages as the last.
inline bool isSameList(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace tessivane::document
