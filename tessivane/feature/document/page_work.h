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

/// What a page shown in place of its picture says when it could not be made: a page that took
/// too long and a missing renderer as such, anything else as a page that could not be shown.
/// Each offers a click to try again.
inline QString shownPageErrorText(const PageImageError &error)
{
    return error.reason() == PageImageError::Reason::TimedOut
                   || error.reason() == PageImageError::Reason::RendererMissing
               ? pageErrorText(error)
               : S::current().pdf_page_render_fail();
}

/// One page of a document that could not be made (rendered, read back from disk or decoded):
/// which page (from 0) and why. The other pages may well be made.
class PageFailure : public PageImageError
{
public:
    PageFailure(int index, const PageImageError &cause)
        : PageImageError(cause.what(), cause.reason(), cause.where())
        , m_index(index)
    {}

    int index() const { return m_index; }
    /// Whether the failure is the page's own (too large, too slow, damaged), not the whole
    /// document's (a missing renderer, a password, a full disk), so other pages may be made.
    bool ofThisPageAlone() const
    {
        return reason() == Reason::Unreadable || reason() == Reason::Interrupted || reason() == Reason::TimedOut;
    }

private:
    int m_index;
};

/// The user's text for a page that failed where the work needs every page (printing, cutting):
/// which page, and why it could not be made; a failure of the whole document (a missing
/// renderer, a password, a full disk) as `pageErrorText` says it.
inline QString pageFailureText(const PageFailure &failure)
{
    switch (failure.reason()) {
    case PageImageError::Reason::Unreadable:
    case PageImageError::Reason::Interrupted:
        return S::current().pdf_page_cannot_render(failure.index() + 1);
    case PageImageError::Reason::TimedOut:
        return S::current().pdf_page_too_slow(failure.index() + 1);
    case PageImageError::Reason::RendererMissing:
    case PageImageError::Reason::NeedsPassword:
    case PageImageError::Reason::NotAFile:
    case PageImageError::Reason::NoSpace:
        break;
    }
    return pageErrorText(failure);
}

/// The error being reported as the user sees it: a page that failed (`PageFailure`) becomes its
/// text (`pageFailureText`), a page or document that cannot be read (`PageImageError`) its
/// text (`pageErrorText`); any other error stays as raised.
inline std::exception_ptr pageWorkError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PageFailure &failure) {
        return std::make_exception_ptr(AppException(pageFailureText(failure)));
    } catch (const PageImageError &failure) {
        return std::make_exception_ptr(AppException(pageErrorText(failure)));
    } catch (...) {
        return error;
    }
}

/// Runs `work` (page rendering, decoding, cutting) on the thread pool, so the window keeps
/// answering; ends with its result on the calling thread. A page that cannot be read
/// (`PageImageError`) fails with its user text (`pageErrorText`); a page that failed
/// (`PageFailure`) and any other error as it was raised.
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
        } catch (const PageFailure &) {
            // Which page failed is told where the page is waited for.
            throw;
        } catch (const PageImageError &failure) {
            throw AppException(pageErrorText(failure));
        }
    }
    co_return std::move(*result.value);
}

} // namespace tessivane::document
