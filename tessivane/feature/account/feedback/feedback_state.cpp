/*
 * Builds new feedback states from old ones: copyWith copies the state and replaces what a Patch
 * carries, and the two message helpers set one of loadMsg and errorMsg while clearing the other,
 * so the dialog never holds a progress text and an error tip at once.
 */
#include "feature/account/feedback/feedback_state.h"

namespace tessivane {

int feedbackTypeValue(FeedbackType type)
{
    // ProductSuggestion is sent as 0; FunctionAbnormal, the only other type, is sent as 1.
    return type == FeedbackType::ProductSuggestion ? 0 : 1;
}

FeedbackState FeedbackState::copyWith(const Patch &patch) const
{
    using zuno::applyOptional;
    using zuno::applyValue;
    FeedbackState next = *this;
    next.feedbackType = applyValue(feedbackType, patch.feedbackType);
    next.content = applyValue(content, patch.content);
    next.contact = applyValue(contact, patch.contact);
    // The std::optional fields go through applyOptional with a zuno::OptionalArg, whose empty
    // Optional is what the two helpers below pass to clear a message.
    next.imageFile = applyOptional(imageFile, patch.imageFile);
    next.qiNiuUrl = applyOptional(qiNiuUrl, patch.qiNiuUrl);
    next.qiNiuToken = applyOptional(qiNiuToken, patch.qiNiuToken);
    next.imageList = applyValue(imageList, patch.imageList);
    next.isShowDialog = applyValue(isShowDialog, patch.isShowDialog);
    next.loadMsg = applyOptional(loadMsg, patch.loadMsg);
    next.errorMsg = applyOptional(errorMsg, patch.errorMsg);
    return next;
}

FeedbackState FeedbackState::loadingMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> load;
    load.value = text;
    return copyWith({.loadMsg = load, .errorMsg = zuno::Optional<QString>()});
}

FeedbackState FeedbackState::errorMsgState(const std::optional<QString> &text) const
{
    zuno::Optional<QString> error;
    error.value = text;
    return copyWith({.loadMsg = zuno::Optional<QString>(), .errorMsg = error});
}

} // namespace tessivane
