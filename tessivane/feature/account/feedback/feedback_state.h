#pragma once

#include "tessivane_export.h"

#include <zuno_optional/optional.h>

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

/// What a feedback is about; its number is sent as `feedbackType`.
enum class FeedbackType { ProductSuggestion, FunctionAbnormal };
TESSIVANE_EXPORT int feedbackTypeValue(FeedbackType type);

/// One uploaded screenshot: the picked file (the thumbnail) and the public address of its copy.
struct UploadImageModel
{
    QString file;
    QString url;

    friend bool operator==(const UploadImageModel &, const UploadImageModel &) = default;
};

/// What the feedback dialog shows and what a submission sends.
struct TESSIVANE_EXPORT FeedbackState
{
    /// Screenshots a feedback takes at most.
    static constexpr int maxImages = 3;
    /// Code units the description takes at most (its counter shows the limit).
    static constexpr int maxContent = 150;

    FeedbackType feedbackType = FeedbackType::FunctionAbnormal;
    QString content;
    QString contact;
    /// The picked file being uploaded now (kept after the upload until the next pick).
    std::optional<QString> imageFile;
    /// The public address prefix of the current upload grant.
    std::optional<QString> qiNiuUrl;
    /// The upload token of the current grant, only until its upload ends.
    std::optional<QString> qiNiuToken;
    QList<UploadImageModel> imageList;
    /// False asks the dialog to close.
    bool isShowDialog = true;
    std::optional<QString> loadMsg;
    std::optional<QString> errorMsg;

    struct Patch
    {
        std::optional<FeedbackType> feedbackType;
        std::optional<QString> content;
        std::optional<QString> contact;
        zuno::OptionalArg<QString> imageFile;
        zuno::OptionalArg<QString> qiNiuUrl;
        zuno::OptionalArg<QString> qiNiuToken;
        std::optional<QList<UploadImageModel>> imageList;
        std::optional<bool> isShowDialog;
        zuno::OptionalArg<QString> loadMsg;
        zuno::OptionalArg<QString> errorMsg;
    };
    FeedbackState copyWith(const Patch &patch) const;

    /// `loadMsg` = `text` (none closes the overlay), `errorMsg` cleared.
    FeedbackState loadingMsgState(const std::optional<QString> &text) const;
    /// `errorMsg` = `text` (none: no tip), `loadMsg` cleared.
    FeedbackState errorMsgState(const std::optional<QString> &text) const;

    friend bool operator==(const FeedbackState &, const FeedbackState &) = default;
};

} // namespace tessivane
