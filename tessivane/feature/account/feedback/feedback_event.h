#pragma once

#include "common/base_bloc_event.h"
#include "feature/account/feedback/feedback_state.h"

#include <QString>

#include <variant>

namespace tessivane {

class FeedbackBloc;

/// The events of `FeedbackBloc`, made by the factories of `FeedbackEvent`.
namespace feedback {

/// The dialog opened: type, description, contact and screenshots start again.
struct StateInitEvent
{};
struct ChangeDialogStateEvent
{
    bool show = false;
};
struct SelectFeedbackTypeEvent
{
    FeedbackType type = FeedbackType::FunctionAbnormal;
};
struct InputContentEvent
{
    QString content;
};
struct InputContactEvent
{
    QString contact;
};
/// Picks a screenshot and uploads it.
struct SelectImageEvent
{};
struct DeleteImageEvent
{
    int index = 0;
};
/// Fetches an upload grant for the picked screenshot.
struct GetQiNiuTokenEvent
{};
/// Uploads the picked screenshot with the grant.
struct UploadQiNiuImageEvent
{};
struct SubmitEvent
{};

} // namespace feedback

struct FeedbackEvent : std::variant<feedback::StateInitEvent,
                                    feedback::ChangeDialogStateEvent,
                                    feedback::SelectFeedbackTypeEvent,
                                    feedback::InputContentEvent,
                                    feedback::InputContactEvent,
                                    feedback::SelectImageEvent,
                                    feedback::DeleteImageEvent,
                                    feedback::GetQiNiuTokenEvent,
                                    feedback::UploadQiNiuImageEvent,
                                    feedback::SubmitEvent>
    , BaseBlocEvent<FeedbackBloc, FeedbackEvent>
{
    using variant::variant;

    static FeedbackEvent stateInit() { return feedback::StateInitEvent{}; }
    static FeedbackEvent changeDialogState(bool show) { return feedback::ChangeDialogStateEvent{show}; }
    static FeedbackEvent selectFeedbackType(FeedbackType type) { return feedback::SelectFeedbackTypeEvent{type}; }
    static FeedbackEvent inputContent(QString text) { return feedback::InputContentEvent{std::move(text)}; }
    static FeedbackEvent inputContact(QString text) { return feedback::InputContactEvent{std::move(text)}; }
    static FeedbackEvent selectImage() { return feedback::SelectImageEvent{}; }
    static FeedbackEvent deleteImage(int index) { return feedback::DeleteImageEvent{index}; }
    static FeedbackEvent submit() { return feedback::SubmitEvent{}; }
};

} // namespace tessivane
