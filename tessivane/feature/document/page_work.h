#pragma once

#include "exception/app_exception.h"
#include "zuno_editor/utils/work_pool.h"
#include "feature/document/page_image_util.h"
#include "generated/l10n.h"

#include <QDir>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tessivane::document {

namespace detail {
template<typename T>
struct WorkResult
{
    std::optional<T> value;
    std::exception_ptr error;
};
} // namespace detail

/// The user's text for a page or document that failed: a page that took too long, a missing
/// renderer, a password, a path that is no ordinary file and a full disk are told as such;
/// anything else as a file that cannot be opened.
inline QString pageErrorText(const PageImageError &error)
{
    switch (error.reason()) {
    case PageImageError::Reason::TimedOut:
        return S::current().pdf_page_timeout();
    case PageImageError::Reason::RendererMissing:
        return S::current().pdf_renderer_missing();
    case PageImageError::Reason::NeedsPassword:
        return S::current().pdf_needs_password();
    case PageImageError::Reason::NotAFile:
        return S::current().pdf_not_a_file();
    case PageImageError::Reason::NoSpace:
        return S::current().no_space_left(QDir::toNativeSeparators(error.where()));
    case PageImageError::Reason::Unreadable:
    case PageImageError::Reason::Interrupted:
        break;
    }
    return S::current().pdf_open_fail();
}

/// The error being reported as the user sees it: a page that cannot be read
/// (`PageImageError`) becomes its text (`pageErrorText`), any other error stays as raised.
inline std::exception_ptr pageWorkError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PageImageError &failure) {
        return std::make_exception_ptr(AppException(pageErrorText(failure)));
    } catch (...) {
        return error;
    }
}

/// Runs `work` (page rendering, decoding, cutting) on the thread pool, so the window keeps
/// answering; ends with its result on the calling thread. A page that cannot be read
/// (`PageImageError`) fails with its user text (`pageErrorText`); any other error as it was
/// raised.
template<typename T>
QCoro::Task<T> runPageWork(std::function<T()> work)
{
    QFuture<detail::WorkResult<T>> future = QtConcurrent::run(zuno::editor::workPool(), [work = std::move(work)] {
        detail::WorkResult<T> result;
        try {
            result.value = work();
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
    detail::WorkResult<T> result = co_await future;
    if (result.error) {
        try {
            std::rethrow_exception(result.error);
        } catch (const PageImageError &failure) {
            throw AppException(pageErrorText(failure));
        }
    }
    co_return std::move(*result.value);
}

} // namespace tessivane::document
