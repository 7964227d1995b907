#pragma once

class QThreadPool;

namespace zuno::editor {

/// The pool that picture and page work runs on (decoding, rendering, trimming, cutting, encoding).
///
/// Qt's raster engine hands parts of a large paint to `QThreadPool::globalInstance()` and waits
/// for them on the painting thread: work queued there can starve the window's painting. Nothing
/// of ours that may take long runs on the global pool, only here.
///
/// The pool is never destroyed: a decode still running when the application ends must not keep
/// the process alive waiting for it.
QThreadPool *workPool();

} // namespace zuno::editor
