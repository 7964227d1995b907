#pragma once

#include "exception/app_exception.h"
#include "feature/document/page_image_util.h"
#include "generated/l10n.h"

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

/// The error being reported as the user sees it: a page that cannot be read
/// (`PageImageError`) becomes the text of `pdf_open_fail`, any other error stays as raised.
inline std::exception_ptr pageWorkError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PageImageError &) {
        return std::make_exception_ptr(AppException(S::current().pdf_open_fail()));
    } catch (...) {
        return error;
    }
}

/// Runs `work` (page rendering, decoding, cutting) on the thread pool, so the window keeps
/// answering; ends with its result on the calling thread. A page that cannot be read
/// (`PageImageError`) fails with the user text of `pdf_open_fail`; any other error as it was
/// raised.
template<typename T>
QCoro::Task<T> runPageWork(std::function<T()> work)
{
    QFuture<detail::WorkResult<T>> future = QtConcurrent::run([work = std::move(work)] {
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
        } catch (const PageImageError &) {
            throw AppException(S::current().pdf_open_fail());
        }
    }
    co_return std::move(*result.value);
}

} // namespace tessivane::document
