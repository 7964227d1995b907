#pragma once

#include "common/bloc.h"
#include "feature/account/account_hooks.h"
#include "feature/account/feedback/feedback_event.h"
#include "feature/account/feedback/feedback_state.h"
#include "model/entity/client_entity.h"
#include "tessivane_export.h"

#include <memory>

namespace tessivane {

class ClientRepository;
class ResourceRepository;

/// The state machine of the feedback dialog: the type, description and contact typed, the
/// screenshots picked and uploaded one at a time (pick, grant, upload, append), and the
/// submission. It keeps the user who was signed in when it was made.
class TESSIVANE_EXPORT FeedbackBloc final : public Bloc<FeedbackBloc, FeedbackEvent, FeedbackState>
{
public:
    FeedbackBloc(std::shared_ptr<const ClientEntity> user,
                 std::shared_ptr<ClientRepository> clientRepository,
                 std::shared_ptr<ResourceRepository> resourceRepository,
                 AccountHooks hooks = {});

    /// The contact a user starts with: the phone number, else the e-mail address, else none.
    static std::optional<QString> contactOf(const ClientEntity *user);
    /// The description as the dialog keeps it: at most `FeedbackState::maxContent` code units,
    /// never ending in half a character.
    static QString limitedContent(const QString &text);

    QCoro::Task<> on(const feedback::StateInitEvent &event);
    QCoro::Task<> on(const feedback::ChangeDialogStateEvent &event);
    QCoro::Task<> on(const feedback::SelectFeedbackTypeEvent &event);
    QCoro::Task<> on(const feedback::InputContentEvent &event);
    QCoro::Task<> on(const feedback::InputContactEvent &event);
    QCoro::Task<> on(const feedback::SelectImageEvent &event);
    QCoro::Task<> on(const feedback::DeleteImageEvent &event);
    QCoro::Task<> on(const feedback::GetQiNiuTokenEvent &event);
    QCoro::Task<> on(const feedback::UploadQiNiuImageEvent &event);
    QCoro::Task<> on(const feedback::SubmitEvent &event);

private:
    std::shared_ptr<const ClientEntity> m_user;
    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ResourceRepository> m_resourceRepository;
    AccountHooks m_hooks;
};

} // namespace tessivane
