#pragma once

#include "feature/document/page_folder.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <optional>

namespace tessivane::document {

/// The custom crop: the pages handed to the dialog, the page shown, whether every page or only
/// that one is cut, the crop rectangle as fractions of a page's width and height (so one
/// rectangle fits pages of any size), whether the crop view shows (it goes for a moment while
/// the page changes) and the result of the last confirm. Lives with the document page, so the
/// choices outlive the dialog.
struct DocumentCropState
{
    int pageIndex = 0;
    bool isAllDocument = true;
    QList<QByteArray> imageList;
    QList<QByteArray> cropImageList;
    /// The pages that are empty in `imageList`, kept on disk.
    std::shared_ptr<PageFolder> folder;
    /// The pages that are empty in `cropImageList`, kept on disk.
    std::shared_ptr<PageFolder> cropFolder;
    /// Left, top, right and bottom as fractions.
    QRectF cropRect = defaultCropRect();
    bool isShowCrop = true;

    /// The middle 80 % of a page in each direction.
    static QRectF defaultCropRect() { return QRectF(QPointF(0.1, 0.1), QPointF(0.9, 0.9)); }

    struct Patch
    {
        std::optional<int> pageIndex;
        std::optional<bool> isAllDocument;
        std::optional<QList<QByteArray>> imageList;
        std::optional<QList<QByteArray>> cropImageList;
        std::optional<std::shared_ptr<PageFolder>> folder;
        std::optional<std::shared_ptr<PageFolder>> cropFolder;
        std::optional<QRectF> cropRect;
        std::optional<bool> isShowCrop;
    };
    DocumentCropState copyWith(const Patch &patch) const
    {
        DocumentCropState next = *this;
        next.pageIndex = patch.pageIndex.value_or(pageIndex);
        next.isAllDocument = patch.isAllDocument.value_or(isAllDocument);
        next.imageList = patch.imageList.value_or(imageList);
        next.cropImageList = patch.cropImageList.value_or(cropImageList);
        next.folder = patch.folder.value_or(folder);
        next.cropFolder = patch.cropFolder.value_or(cropFolder);
        next.cropRect = patch.cropRect.value_or(cropRect);
        next.isShowCrop = patch.isShowCrop.value_or(isShowCrop);
        return next;
    }

    friend bool operator==(const DocumentCropState &, const DocumentCropState &) = default;
};

} // namespace tessivane::document
