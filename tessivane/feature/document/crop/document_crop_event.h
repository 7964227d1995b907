/*
 * Declares the crop state machine's events as plain structs and gathers them into
 * DocumentCropEvent, a std::variant that also derives from BaseBlocEvent with the bloc and itself
 * as arguments. Inheriting the variant's constructors lets each static factory return one struct
 * and have it converted to the variant.
 */
#pragma once

#include "common/base_bloc_event.h"
#include "feature/document/page_folder.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <variant>

namespace tessivane::document {

// Declared ahead only: BaseBlocEvent needs the bloc type, and the bloc's header includes this one.
class DocumentCropBloc;

/// The events of `DocumentCropBloc`, made by the factories of `DocumentCropEvent`.
namespace crop_event {

struct SaveImageListEvent
{
    // The page data, one entry per page, in page order.
    QList<QByteArray> imageList;
    /// The pages that are empty in `imageList`, kept on disk.
    std::shared_ptr<PageFolder> folder;
};
struct IsAllDocumentChangeEvent
{
    // True crops every page, false only the page shown.
    bool isAllDocument = true;
};
struct CropRectChangeEvent
{
    // The crop frame in fractions of the page, as the crop view reports it.
    QRectF cropRect;
};
struct PageIndexChangeEvent
{
    int pageIndex = 0;
};
struct CropShowChangeEvent
{};
struct ConfirmCropEvent
{};

} // namespace crop_event

struct DocumentCropEvent
    : std::variant<crop_event::SaveImageListEvent,
                   crop_event::IsAllDocumentChangeEvent,
                   crop_event::CropRectChangeEvent,
                   crop_event::PageIndexChangeEvent,
                   crop_event::CropShowChangeEvent,
                   crop_event::ConfirmCropEvent>
    , BaseBlocEvent<DocumentCropBloc, DocumentCropEvent>
{
    using variant::variant;

    static DocumentCropEvent saveImageList(QList<QByteArray> imageList, std::shared_ptr<PageFolder> folder = {})
    {
        return crop_event::SaveImageListEvent{std::move(imageList), std::move(folder)};
    }
    static DocumentCropEvent isAllDocumentChange(bool isAllDocument)
    {
        return crop_event::IsAllDocumentChangeEvent{isAllDocument};
    }
    static DocumentCropEvent cropRectChange(QRectF cropRect)
    {
        return crop_event::CropRectChangeEvent{cropRect};
    }
    static DocumentCropEvent pageIndexChange(int pageIndex)
    {
        return crop_event::PageIndexChangeEvent{pageIndex};
    }
    static DocumentCropEvent cropShowChange() { return crop_event::CropShowChangeEvent{}; }
    static DocumentCropEvent confirmCrop() { return crop_event::ConfirmCropEvent{}; }
};

} // namespace tessivane::document
