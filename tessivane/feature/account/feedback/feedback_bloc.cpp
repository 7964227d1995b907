/*
 * Handles the feedback dialog's events; each handler reads the current state and emits a changed
 * copy. A screenshot passes through three queued events. Picking stores the file and queues a
 * grant request. The grant stores the upload address and token and queues the upload. The upload
 * appends the file and its full address to the list. Loading and error messages are emitted around
 * each network call. Submission sends the collected fields and image addresses through the client
 * repository, then asks the dialog to close.
 */
#include "feature/account/feedback/feedback_bloc.h"

#include "ext/error_ext.h"
#include "generated/l10n.h"
#include "model/repository/client_repository.h"
#include "model/repository/resource_repository.h"
#include "util/file_utils.h"
#include "util/string_util.h"

#include <QFileInfo>

namespace tessivane {

// The starting contact comes from the user, or is empty when there is no user or no contact;
// `withDefaults` supplies any hook left unset.
FeedbackBloc::FeedbackBloc(std::shared_ptr<const ClientEntity> user,
                           std::shared_ptr<ClientRepository> clientRepository,
                           std::shared_ptr<ResourceRepository> resourceRepository,
                           AccountHooks hooks)
    : Bloc(FeedbackState{.contact = contactOf(user.get()).value_or(QString())})
    , m_user(std::move(user))
    , m_clientRepository(std::move(clientRepository))
    , m_resourceRepository(std::move(resourceRepository))
    , m_hooks(hooks.withDefaults())
{}

std::optional<QString> FeedbackBloc::contactOf(const ClientEntity *user)
{
    if (user == nullptr) {
        return std::nullopt;
    }
    // An empty phone counts as none: a user with phone "" and e-mail "a@b" gets "a@b".
    if (user->phone && !user->phone->isEmpty()) {
        return *user->phone;
    }
    if (user->email && !user->email->isEmpty()) {
        return *user->email;
    }
    return std::nullopt;
}

QString FeedbackBloc::limitedContent(const QString &text)
{
    if (text.size() <= FeedbackState::maxContent) {
        return text;
    }
    // Example with a limit of N: if the unit at index N−1 is the first half of a surrogate pair,
    // the first N−1 units are kept, so the pair is dropped whole.
    qsizetype end = FeedbackState::maxContent;
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end);
}

QCoro::Task<> FeedbackBloc::on(const feedback::StateInitEvent &)
{
    // Opening the dialog clears the type, description and screenshot list.
    emitState(state().copyWith({.feedbackType = FeedbackType::FunctionAbnormal,
                                .content = QString(),
                                .contact = contactOf(m_user.get()),
                                .imageList = QList<UploadImageModel>()}));
    co_return;
}

QCoro::Task<> FeedbackBloc::on(const feedback::ChangeDialogStateEvent &event)
{
    emitState(state().copyWith({.isShowDialog = event.show}));
    co_return;
}

QCoro::Task<> FeedbackBloc::on(const feedback::SelectFeedbackTypeEvent &event)
{
    emitState(state().copyWith({.feedbackType = event.type}));
    co_return;
}

QCoro::Task<> FeedbackBloc::on(const feedback::InputContentEvent &event)
{
    emitState(state().copyWith({.content = limitedContent(event.content)}));
    co_return;
}

QCoro::Task<> FeedbackBloc::on(const feedback::InputContactEvent &event)
{
    emitState(state().copyWith({.contact = event.contact}));
    co_return;
}

QCoro::Task<> FeedbackBloc::on(const feedback::SelectImageEvent &)
{
    // With the list already full, the picker is not even opened.
    if (state().imageList.size() >= FeedbackState::maxImages) {
        co_return;
    }
    const std::optional<QString> file = m_hooks.pickImage();
    if (!file) {
        co_return;
    }
    if (FileUtils::isSpecialFile(*file)) {
        emitState(state().errorMsgState(S::current().pdf_not_a_file()));
        co_return;
    }
    // Only the path is kept here; the queued grant request leads to the upload, which appends the
    // image once it succeeds.
    emitState(state().copyWith({.imageFile = zuno::Optional(*file)}));
    add(feedback::GetQiNiuTokenEvent{});
}

QCoro::Task<> FeedbackBloc::on(const feedback::DeleteImageEvent &event)
{
    QList<UploadImageModel> images = state().imageList;
    // A negative or past-the-end index leaves the list untouched.
    if (event.index < 0 || event.index >= images.size()) {
        co_return;
    }
    images.removeAt(event.index);
    emitState(state().copyWith({.imageList = images}));
}

QCoro::Task<> FeedbackBloc::on(const feedback::GetQiNiuTokenEvent &)
{
    emitState(state().loadingMsgState(S::current().upload()));
    try {
        auto granting = m_resourceRepository->getQiNiuToken();
        const QiNiuData grant = co_await granting;
        // The grant's address is kept as the prefix of every uploaded image's address, and its
        // token is kept for the upload that is queued next.
        emitState(state().copyWith({.qiNiuUrl = zuno::Optional(grant.url), .qiNiuToken = zuno::Optional(grant.data)}));
        add(feedback::UploadQiNiuImageEvent{});
    } catch (...) {
        // The message is derived from whatever exception the grant request threw.
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

QCoro::Task<> FeedbackBloc::on(const feedback::UploadQiNiuImageEvent &)
{
    const FeedbackState current = state();
    emitState(current.loadingMsgState(S::current().upload()));
    // Without a picked file, the loading message just set is replaced by the upload failure.
    if (!current.imageFile) {
        emitState(state().errorMsgState(S::current().upload_fail()));
        co_return;
    }
    const QString file = *current.imageFile;
    const QString suffix = QFileInfo(file).suffix();
    // For "shot.png" the name is asked for with ".png"; for a file without a suffix, with an empty
    // string.
    const QString key = StringUtil::getImageName(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // The token serves this one upload and is not kept past it.
    const QString token = current.qiNiuToken.value_or(QString());
    emitState(state().copyWith({.qiNiuToken = zuno::Optional<QString>()}));
    try {
        auto putting = m_hooks.putObject(file, key, token);
        const QString stored = co_await putting;
        emitState(state().loadingMsgState(std::nullopt));
        QList<UploadImageModel> images = state().imageList;
        // The full address is the grant's prefix followed by the key the upload returned.
        images.append(UploadImageModel{file, current.qiNiuUrl.value_or(QString()) + stored});
        emitState(state().copyWith({.imageList = images}));
    } catch (...) {
        emitState(state().errorMsgState(S::current().upload_fail()));
    }
}

QCoro::Task<> FeedbackBloc::on(const feedback::SubmitEvent &)
{
    const FeedbackState current = state();
    const S &s = S::current();
    // A new attempt clears the last error, so that the same text shows again.
    emitState(current.copyWith({.errorMsg = zuno::Optional<QString>()}));
    // The checks run in order, so only the first failing one is shown: empty description, then a
    // description under 5 UTF-16 units (e.g. "abcd"), then an empty contact.
    std::optional<QString> refusal;
    if (current.content.isEmpty()) {
        refusal = s.feedback_description_hint();
    } else if (current.content.size() < 5) {
        refusal = s.feedback_description_error();
    } else if (current.contact.isEmpty()) {
        refusal = s.feedback_contact_hint();
    }
    if (refusal) {
        emitState(state().errorMsgState(refusal));
        co_return;
    }
    QStringList urls;
    for (const UploadImageModel &image : current.imageList) {
        urls.append(image.url);
    }
    emitState(state().loadingMsgState(s.processing()));
    try {
        // Without a user, the name and the user id are sent empty.
        auto sending = m_clientRepository->feedback(m_user ? m_user->username : QString(),
                                                    current.contact,
                                                    current.content,
                                                    urls,
                                                    feedbackTypeValue(current.feedbackType),
                                                    m_user ? m_user->userId : QString());
        co_await sending;
        emitState(state().loadingMsgState(std::nullopt));
        m_hooks.notice(NoticeKind::Plain, s.feedback_submit_success());
        // The dialog flag turning false is what makes the form close itself.
        add(feedback::ChangeDialogStateEvent{false});
    } catch (...) {
        emitState(state().errorMsgState(ErrorExt::dispatchExceptionMsg(std::current_exception())));
    }
}

} // namespace tessivane
