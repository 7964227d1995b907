#pragma once

#include "feature/document/page_folder.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tessivane::document {

/// The label split: the pages handed to the dialog, the first page's pixel size (the preview
/// keeps its proportions), the page shown, the rows and columns of tiles (1 to 10 each), whether
/// every page or only the shown one is split, and the result of the last confirm. Lives with the
/// document page.
struct DocumentPdfSplitState
{
    QList<QByteArray> imageList;
    int pdfWidth = 0;
    int pdfHeight = 0;
    int pageIndex = 0;
    int row = 1;
    int column = 1;
    QList<QByteArray> cropImageList;
    bool isAllDocument = true;
    /// The pages that are empty in `imageList`, kept on disk.
    std::shared_ptr<PageFolder> folder;
    /// The pages that are empty in `cropImageList`, kept on disk.
    std::shared_ptr<PageFolder> cropFolder;

    struct Patch
    {
        std::optional<QList<QByteArray>> imageList;
        std::optional<int> pdfWidth;
        std::optional<int> pdfHeight;
        std::optional<int> pageIndex;
        std::optional<int> row;
        std::optional<int> column;
        std::optional<QList<QByteArray>> cropImageList;
        std::optional<bool> isAllDocument;
        std::optional<std::shared_ptr<PageFolder>> folder;
        std::optional<std::shared_ptr<PageFolder>> cropFolder;
    };
    DocumentPdfSplitState copyWith(const Patch &patch) const
    {
        DocumentPdfSplitState next = *this;
        next.imageList = patch.imageList.value_or(imageList);
        next.pdfWidth = patch.pdfWidth.value_or(pdfWidth);
        next.pdfHeight = patch.pdfHeight.value_or(pdfHeight);
        next.pageIndex = patch.pageIndex.value_or(pageIndex);
        next.row = patch.row.value_or(row);
        next.column = patch.column.value_or(column);
        next.cropImageList = patch.cropImageList.value_or(cropImageList);
        next.isAllDocument = patch.isAllDocument.value_or(isAllDocument);
        next.folder = patch.folder.value_or(folder);
        next.cropFolder = patch.cropFolder.value_or(cropFolder);
        return next;
    }

    friend bool operator==(const DocumentPdfSplitState &, const DocumentPdfSplitState &) = default;
};

} // namespace tessivane::document
