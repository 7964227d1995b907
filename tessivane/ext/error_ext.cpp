/*
 * Turns an exception into user-facing text by rethrowing it and catching it by type. HTTP client
 * errors map to localized network texts, service errors give the service's message, and a missing
 * service gets its own text. Anything else gives its description. An expired sign-in gives no text
 * and calls a replaceable process-wide handler instead.
 */
#include "ext/error_ext.h"

#include "common/error_hooks.h"
#include "exception/api_response_exception.h"
#include "exception/app_exception.h"
#include "model/remote/http_client_exception.h"
#include "generated/l10n.h"

#include <log_util/log_util.h>

namespace tessivane::ErrorExt {

namespace {

constexpr int loginExpiredCode = 501;

QString httpErrorText(const HttpClientException &error)
{
    const S &s = S::current();
    switch (error.kind()) {
    case HttpErrorKind::ConnectionTimeout:
        return s.error_net_connection_timeout();
    case HttpErrorKind::SendTimeout:
        return s.error_net_send_timeout();
    case HttpErrorKind::ReceiveTimeout:
        return s.error_net_receive_timeout();
    case HttpErrorKind::BadCertificate:
        return s.error_net_bad_certificate();
    case HttpErrorKind::BadResponse:
        // A bad response that carries no status code is shown with -1.
        return s.error_net_bad_response(error.statusCode().value_or(-1));
    case HttpErrorKind::Cancel:
        return s.error_net_cancel();
    case HttpErrorKind::ConnectionError:
        return s.error_net_connection_error();
    case HttpErrorKind::Other:
        break;
    }
    // The Other kind, and any kind the switch does not list, ends here: the unknown-error text,
    // with the client's message added when it has one.
    return error.message().isEmpty() ? s.error_un_known() : s.error_un_known_with_msg(error.message());
}

LoginExpiredHandler &loginExpiredHandler()
{
    static LoginExpiredHandler handler;
    return handler;
}

void reportLoginExpired()
{
    // An empty handler is skipped, so expired sign-ins go unreported until a handler is set.
    if (const LoginExpiredHandler &handler = loginExpiredHandler()) {
        handler();
    }
}

} // namespace

LoginExpiredHandler setLoginExpiredHandler(LoginExpiredHandler handler)
{
    // Returns the previous handler so the caller can put it back later.
    return std::exchange(loginExpiredHandler(), std::move(handler));
}

std::optional<QString> dispatchExceptionMsg(const std::exception_ptr &error)
{
    // Every error is logged at debug level, including the expired sign-ins that show nothing.
    LogUtil::d(lcApp(), QStringLiteral("dispatchExceptionMsg -> ") + ErrorHooks::describe(error));
    try {
        // The first catch clause that matches wins, so the order of the clauses below decides
        // which text an error gets.
        std::rethrow_exception(error);
    } catch (const HttpClientException &e) {
        return httpErrorText(e);
    } catch (const ApiResponseException &e) {
        if (e.statusCode() == loginExpiredCode) {
            reportLoginExpired();
            return std::nullopt;
        }
        return e.message();
    } catch (const NoServiceException &) {
        return S::current().error_no_service();
    } catch (...) {
        // Only the error's own text: internal traces are no use to the user and may carry
        // addresses or tokens.
        return ErrorHooks::describe(error);
    }
}

} // namespace tessivane::ErrorExt
